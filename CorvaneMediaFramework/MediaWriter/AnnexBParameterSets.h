#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Corvane::Media {

// The parameter sets (H.264 SPS/PPS, H.265 VPS/SPS/PPS) an Annex B key frame
// carries before its first picture slice, each behind a four-byte start
// code: what a muxer turns into the track's codec data. Access unit
// delimiters and SEI there are passed over. Empty when there are none.
// `videoCodec` uses the system's numbering (2 H.264, 1 H.265).
std::string AnnexBParameterSets(const uint8_t* data, size_t size, int32_t videoCodec);

} // namespace Corvane::Media
