#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Corvane::Media {

// Media type numbers returned by MediaSourceFrameBase::getMediaType. Values 4,
// 5 and 6 are also used by codec-parameter frames of the file reader.
enum class MediaType : int32_t {
    Video = 1,
    Audio = 2,
    Metadata = 3,
    VideoParam = 4,
    AudioParam = 5,
    Subtitle = 6,
};

// One encoded access unit (or codec-parameter record) travelling from a
// producer (RTSP client, file reader, encoder) to its consumers. Frames are
// shared through std::shared_ptr and treated as immutable once queued; the
// payload is copied exactly once, here.
struct MediaSourceFrameBase
{
    MediaSourceFrameBase(const uint8_t* payload, size_t length);
    virtual ~MediaSourceFrameBase();
    virtual int32_t getMediaType() const = 0;

    MediaSourceFrameBase(const MediaSourceFrameBase&) = delete;
    MediaSourceFrameBase& operator=(const MediaSourceFrameBase&) = delete;

    int32_t sourceType = 0;        // 1 on frames built by the RTSP client
    int64_t timestampMsec = 0;     // presentation time (device frames: ms since 1970 UTC)
    uint32_t rtpTimestampMsec = 0; // RTP timestamp in ms (device video only)
    int32_t frameSequence = 0;     // producer's running frame number
    uint8_t cseq = 0;              // command stamp; frames of a superseded command are dropped
    size_t dataSize = 0;
    std::unique_ptr<uint8_t[]> data;
};

using MediaSourceFrameHandler = std::function<void(const std::shared_ptr<MediaSourceFrameBase>&)>;

} // namespace Corvane::Media
