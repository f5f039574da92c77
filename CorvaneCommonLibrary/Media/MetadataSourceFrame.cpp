#include "Media/MetadataSourceFrame.h"

namespace Corvane::Media {

MetadataSourceFrame::MetadataSourceFrame(const uint8_t* payload, size_t length)
    : MediaSourceFrameBase(payload, length)
{
}

MetadataSourceFrame::~MetadataSourceFrame() = default;

int32_t MetadataSourceFrame::getMediaType() const { return static_cast<int32_t>(MediaType::Metadata); }

} // namespace Corvane::Media
