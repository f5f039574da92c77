#include "Media/AudioSourceFrame.h"

namespace Corvane::Media {

AudioSourceFrame::AudioSourceFrame(const uint8_t* payload, size_t length)
    : MediaSourceFrameBase(payload, length)
{
}

AudioSourceFrame::~AudioSourceFrame() = default;

int32_t AudioSourceFrame::getMediaType() const { return static_cast<int32_t>(MediaType::Audio); }

} // namespace Corvane::Media
