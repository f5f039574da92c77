#include "cgis/ViewText.h"

#include "cgis/NameValueText.h"

namespace Corvane::Device::ViewText {

std::vector<std::string> SplitKey(const std::string& key, char separator)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = key.find(separator, begin);
        if (end == std::string::npos) {
            parts.push_back(key.substr(begin));
            return parts;
        }
        parts.push_back(key.substr(begin, end - begin));
        begin = end + 1;
    }
}

bool IsTrue(const std::string& text)
{
    static const char word[] = "true";
    if (text.size() != 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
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
    if (!ReadIndex(parts[1], index))
        return false;
    field = parts[2];
    return true;
}

} // namespace Corvane::Device::ViewText
