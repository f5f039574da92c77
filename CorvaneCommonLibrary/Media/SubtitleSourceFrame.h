#pragma once

#include "Media/MediaSourceFrameBase.h"

namespace Corvane::Media {

enum class SubtitleCodecType : int32_t { Other = 0, SubRip = 6 };

struct SubtitleSourceFrame : MediaSourceFrameBase
{
    SubtitleSourceFrame(const uint8_t* payload, size_t length);
    ~SubtitleSourceFrame() override;
    int32_t getMediaType() const override;

    int32_t subtitleCodec = 0; // SubtitleCodecType
    int64_t endTimestampMsec = 0;
};

} // namespace Corvane::Media
