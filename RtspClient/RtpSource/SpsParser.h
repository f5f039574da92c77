#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane::Rtsp {

struct PictureSize
{
    int width = 0;
    int height = 0;
};

// Displayed picture size from a sequence parameter set NAL unit (with its NAL
// header, as received: emulation-prevention bytes are removed here). False
// for another unit type, a truncated unit or an implausible size; out is
// then untouched.
bool ParseH264Sps(const uint8_t* unit, size_t size, PictureSize& out);
bool ParseH265Sps(const uint8_t* unit, size_t size, PictureSize& out);

} // namespace Corvane::Rtsp
