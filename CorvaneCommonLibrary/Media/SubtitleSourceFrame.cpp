#include "Media/SubtitleSourceFrame.h"

namespace Corvane::Media {

SubtitleSourceFrame::SubtitleSourceFrame(const uint8_t* payload, size_t length)
    : MediaSourceFrameBase(payload, length)
{
}

SubtitleSourceFrame::~SubtitleSourceFrame() = default;

int32_t SubtitleSourceFrame::getMediaType() const { return static_cast<int32_t>(MediaType::Subtitle); }

} // namespace Corvane::Media
