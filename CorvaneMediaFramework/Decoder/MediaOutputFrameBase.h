#pragma once

#include <cstdint>

namespace Corvane::Media {

// A decoded frame leaving a decoder or metadata parser.
class MediaOutputFrameBase
{
public:
    virtual ~MediaOutputFrameBase() = default;
    virtual uint8_t* data(int plane) const = 0;
    virtual int64_t dataSize() const = 0;

    int64_t timestamp = 0; // ms; 0 until the producer sets it
};

} // namespace Corvane::Media
