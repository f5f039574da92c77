#pragma once

// Table of a name=value CGI reply: one "key=value" pair per line. Command
// parsers read it through the getters or walk m_valueList (text order) or
// m_valueMap (no meaningful order) themselves.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Corvane::Device {

// Lenient decimal conversion with the rules of std::stoi (leading white
// space, optional sign, digits as far as they go, the rest ignored). On
// failure (no digit, out of int range) stores defaultValue and returns false.
// Never throws.
bool tryStoi(const std::string& text, int& value, int defaultValue);
// Strict decimal conversion for values that are numbers and nothing else
// (preset numbers, levels): an optional sign and digits, no blanks, no
// trailing characters ("3x" is not 3). Same failure contract as tryStoi.
bool tryStoiWhole(const std::string& text, int& value, int defaultValue);

// The accepted "key=value" lines of a text, one at a time, as views into
// the text (which must outlive the reader): the rules of
// NameValueText::parse without copying a key or value. Long replies (a
// recorder's timeline runs to 15,000 lines) are read this way.
class NameValueLines
{
public:
    explicit NameValueLines(std::string_view text)
        : m_text(text)
    {
    }
    // The next accepted line's trimmed key and value; false at the end.
    bool next(std::string_view& key, std::string_view& value);

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

class NameValueText
{
public:
    // Adds every "key=value" line of text (split at the first '=', key and
    // value trimmed; lines starting with '"' are comments; lines without '='
    // are skipped). Does not clear first. Always returns true.
    bool parse(const std::string& text);
    void clear();

    // true exactly when the value is "true" in any letter case.
    bool getBool(const std::string& key, bool defaultValue) const;
    std::optional<bool> getBoolOptional(const std::string& key) const;
    // 0 when the key is absent, -1 when the value is not a number.
    int getInt(const std::string& key) const;
    // Empty when the key is absent; -1 when the value is not a number.
    std::optional<int> getIntOptional(const std::string& key) const;
    std::string getString(const std::string& key) const;
    std::optional<std::string> getStringOptional(const std::string& key) const;

    // One entry per distinct key; the first line of a key wins.
    std::unordered_map<std::string, std::string> m_valueMap;
    // Every accepted line in text order, duplicates included.
    std::vector<std::pair<std::string, std::string>> m_valueList;
};

} // namespace Corvane::Device
