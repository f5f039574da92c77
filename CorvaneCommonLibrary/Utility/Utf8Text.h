#pragma once

// Checking that bytes are UTF-8 text before they reach a parser that needs
// it. The TOML reader of our settings files reads past the end of its
// buffer on some malformed sequences (a lone lead byte before a closing
// quote), so a settings file is checked whole before it is parsed.

#include <cstddef>
#include <string_view>

namespace Corvane {

// Offset of the first byte that does not start or continue a well-formed
// UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, nothing past
// U+10FFFF); std::string_view::npos when the whole text is UTF-8.
std::size_t FirstNonUtf8Byte(std::string_view text);

} // namespace Corvane
