#include "Media/VideoSourceFrame.h"

namespace Corvane::Media {

VideoSourceFrame::VideoSourceFrame(const uint8_t* payload, size_t length)
    : MediaSourceFrameBase(payload, length)
{
}

VideoSourceFrame::~VideoSourceFrame() = default;

int32_t VideoSourceFrame::getMediaType() const { return static_cast<int32_t>(MediaType::Video); }

} // namespace Corvane::Media
