#include "Media/MediaSourceFrameBase.h"

#include <cstring>

namespace Corvane::Media {

MediaSourceFrameBase::MediaSourceFrameBase(const uint8_t* payload, size_t length)
{
    if (payload && length > 0) {
        data.reset(new uint8_t[length]);
        std::memcpy(data.get(), payload, length);
        dataSize = length;
    }
}

MediaSourceFrameBase::~MediaSourceFrameBase() = default;

} // namespace Corvane::Media
