#pragma once

#include "Media/MediaSourceFrameBase.h"

#include <vector>

namespace Corvane::Media {

enum class VideoFrameType : int32_t { Unknown = 0, KeyFrame = 1, NonKeyFrame = 2, MaskRecord = 3 };

// The system's own codec numbering; it is also the one stored in files.
enum class VideoCodecType : int32_t {
    Unknown = 0,
    H265 = 1,
    H264 = 2,
    MJPEG = 3,
    MPEG4 = 4,
    VP8 = 5,
    VP9 = 6,
    AV1 = 7,
};

// A privacy mask painted on one picture (24 bytes in files).
struct VideoMaskEntry
{
    int32_t flag = 0;
    int32_t type = 0;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct VideoSourceFrame : MediaSourceFrameBase
{
    VideoSourceFrame(const uint8_t* payload, size_t length);
    ~VideoSourceFrame() override;
    int32_t getMediaType() const override;

    int32_t frameType = 0;  // VideoFrameType
    int32_t videoCodec = 0; // VideoCodecType
    int32_t width = 0;
    int32_t height = 0;
    float frameRate = 0;
    int64_t playbackTimeMsec = -1; // -1: timestampMsec applies
    bool discontinuity = false;
    std::vector<VideoMaskEntry> masks;
};

} // namespace Corvane::Media
