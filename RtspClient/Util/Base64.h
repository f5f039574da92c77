#pragma once

#include <string>
#include <string_view>

namespace Corvane::Rtsp {

// RFC 4648 base64, standard alphabet with "=" padding. Throws
// std::length_error("Converting too large a string to base64.") when the
// encoded length would not fit in size_t.
std::string Base64Encode(std::string_view input);

// RFC 4648 decoding for values that arrive from devices (SDP parameter sets):
// white space and "=" are skipped wherever they stand, decoding stops at the
// first character outside the alphabet and returns what was decoded so far.
// Never fails; damaged input yields a shorter output.
std::string Base64Decode(std::string_view input);

} // namespace Corvane::Rtsp
