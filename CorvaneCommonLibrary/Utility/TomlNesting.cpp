#include "Utility/TomlNesting.h"

#include <string_view>
#include <vector>

namespace Corvane {

namespace {

// Index just past a string that starts at `at` with `quote` (one quote or
// three); basic strings honour backslash escapes. A one-line string also
// ends at a line break, where the parser stops with an error.
std::size_t SkipString(std::string_view text, std::size_t at, char quote)
{
    const bool basic = quote == '"';
    const char triple[] = {quote, quote, quote};
    const std::string_view delimiter(triple, 3);
    const bool multiLine = text.compare(at, 3, delimiter) == 0;
    std::size_t i = at + (multiLine ? 3 : 1);
    while (i < text.size()) {
        const char c = text[i];
        if (basic && c == '\\') {
            i += 2;
            continue;
        }
        if (!multiLine && c == '\n')
            return i;
        if (c == quote) {
            if (!multiLine)
                return i + 1;
            if (text.compare(i, 3, delimiter) == 0) {
                // A closing delimiter may carry up to two quotes of the
                // content before it.
                i += 3;
                for (int extra = 0; extra < 2 && i < text.size() && text[i] == quote; ++extra)
                    ++i;
                return i;
            }
        }
        ++i;
    }
    return text.size();
}

} // namespace

std::size_t FirstTooDeepTomlByte(std::string_view text, std::size_t limit)
{
    // The depth of the enclosing arrays and tables, and the dots of the key
    // (or value) being read at this level.
    std::vector<std::size_t> enclosing;
    std::size_t base = 0;
    std::size_t dots = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        switch (c) {
        case '"':
        case '\'':
            i = SkipString(text, i, c);
            continue;
        case '#':
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        case '[':
        case '{':
            enclosing.push_back(base);
            base += dots + 1;
            dots = 0;
            if (base > limit)
                return i;
            break;
        case ']':
        case '}':
            if (!enclosing.empty()) {
                base = enclosing.back();
                enclosing.pop_back();
            }
            dots = 0;
            break;
        case '.':
            ++dots;
            if (base + dots > limit)
                return i;
            break;
        case '\n':
        case ',':
            dots = 0;
            break;
        default:
            break;
        }
        ++i;
    }
    return std::string_view::npos;
}

} // namespace Corvane
