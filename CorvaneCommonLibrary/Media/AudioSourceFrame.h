#pragma once

#include "Media/MediaSourceFrameBase.h"

namespace Corvane::Media {

enum class AudioCodecType : int32_t {
    Unknown = 0,
    G711U = 1,
    G711A = 2,
    Reserved3 = 3, // carried through files, accepted by no decoder
    G726 = 4,
    AAC = 5,
};

struct AudioSourceFrame : MediaSourceFrameBase
{
    AudioSourceFrame(const uint8_t* payload, size_t length);
    ~AudioSourceFrame() override;
    int32_t getMediaType() const override;

    int32_t audioCodec = 0; // AudioCodecType
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    int32_t bitrate = 0;
};

} // namespace Corvane::Media
