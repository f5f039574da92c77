#pragma once

// Small readers shared by the name=value view parsers: most view replies are
// lines "Prefix.N.Key=Value", one entry per index N.

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Device::ViewText {

// Pieces between every '.', empty pieces kept ("a..b" gives "a", "", "b").
std::vector<std::string> SplitKey(const std::string& key, char separator = '.');

// True exactly when text is "True" in any letter case.
bool IsTrue(const std::string& text);

// The number at the start of text as strtol reads it (white space, sign,
// digits), or fallback when no digit was read or it is out of int32 range.
std::int32_t NumberOr(const std::string& text, std::int32_t fallback);

// Reads an index part of a key; false when no number can be read from it.
bool ReadIndex(const std::string& text, std::int32_t& index);

// Splits "Prefix.N.Field" when it has exactly three parts, the first equals
// prefix and N reads as a number.
bool SplitIndexedKey(const std::string& key, const char* prefix, std::int32_t& index,
                     std::string& field);

} // namespace Corvane::Device::ViewText
