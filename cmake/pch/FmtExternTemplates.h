#pragma once

// fmt 9 instantiates its whole formatting engine (integer, float and
// Dragonbox writers) in every unit that formats through spdlog, although the
// shared libfmt already holds that instantiation: with the sanitizers that
// is several seconds of compile time per unit. Declaring the instantiation
// extern makes the units use the library's copy (fmt 10 declares it itself).

#include <fmt/format.h>

#if FMT_VERSION >= 90000 && FMT_VERSION < 100000 && !defined(FMT_HEADER_ONLY)
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
} // namespace detail
FMT_END_NAMESPACE
#endif
