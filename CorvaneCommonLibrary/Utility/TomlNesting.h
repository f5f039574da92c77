#pragma once

// Bounding how deeply a TOML text nests before it reaches the parser. The
// TOML reader descends once per array and inline table, and builds (and
// later frees) one table per part of a dotted key, each time on the stack:
// a settings file of a few kilobytes of "[" exhausts it. Our settings files
// nest two levels at most.

#include <cstddef>
#include <string_view>

namespace Corvane {

inline constexpr std::size_t kTomlMaxNesting = 32;

// Offset of the first byte at which the text nests deeper than `limit`
// levels, counting each open array or inline table and each dot of a
// dotted key (a dot of a number counts too, which only errs on the safe
// side); std::string_view::npos when it never does. Strings and comments
// are skipped as TOML defines them.
std::size_t FirstTooDeepTomlByte(std::string_view text, std::size_t limit = kTomlMaxNesting);

} // namespace Corvane
