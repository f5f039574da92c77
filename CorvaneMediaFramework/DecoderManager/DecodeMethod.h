#pragma once

namespace Corvane::Media {

// Decoding paths; the numbers are shared by the decoder manager and the
// decoders.
enum DecodeMethod : int { DecodeSW = 0, DecodeQSV = 1, DecodeCUVID = 2, DecodeToolbox = 3 };

inline const char* decodeMethodName(int method)
{
    switch (method) {
    case DecodeSW: return "SW";
    case DecodeQSV: return "QSV";
    case DecodeCUVID: return "CUDA";
    case DecodeToolbox: return "TBX";
    default: return "Unknown";
    }
}

} // namespace Corvane::Media
