#pragma once

// Table of a name=value CGI reply: one "key=value" pair per line. Command
// parsers read it through the getters or walk m_valueList (text order) or
// m_valueMap (no meaningful order) themselves.

#include <optional>
#include <string>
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
