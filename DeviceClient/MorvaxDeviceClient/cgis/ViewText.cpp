/*
 * Turns the pieces of a reply's name=value lines into strings, flags and numbers; SplitIndexedKey
 * builds on SplitKey and ReadIndex, and no state is kept between calls.
 */
#include "cgis/ViewText.h"

#include "cgis/NameValueText.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>

namespace Corvane::Device::ViewText {

std::vector<std::string> SplitKey(const std::string& key, char separator)
{
    std::vector<std::string> parts;
    boost::algorithm::split(parts, key, [separator](char c) { return c == separator; });
    return parts;
}

bool IsTrue(const std::string& text)
{
    return boost::algorithm::iequals(text, "true");
}

std::int32_t NumberOr(const std::string& text, std::int32_t fallback)
{
    int value = fallback;
    tryStoi(text, value, fallback);
    return value;
}

bool ReadIndex(const std::string& text, std::int32_t& index)
{
    int value = 0;
    // Read into a local first, so index keeps its old value when this fails.
    if (!tryStoi(text, value, 0))
        return false;
    index = value;
    return true;
}

bool SplitIndexedKey(const std::string& key, const char* prefix, std::int32_t& index,
                     std::string& field)
{
    const std::vector<std::string> parts = SplitKey(key);
    if (parts.size() != 3 || parts[0] != prefix)
        return false;
    // Both outputs are written past this check: "A.2.B" with prefix "A" gives index 2 and field
    // "B".
    if (!ReadIndex(parts[1], index))
        return false;
    field = parts[2];
    return true;
}

} // namespace Corvane::Device::ViewText
