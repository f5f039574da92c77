#pragma once

#include <string>

namespace Corvane::Rtsp {

// A fresh random text of 32 lowercase hexadecimal digits that ties the two
// connections of one HTTP tunnel together. Drawn from the operating system's
// cryptographic random source; throws the generator's entropy error when that
// source fails.
std::string MakeSessionCookie();

} // namespace Corvane::Rtsp
