/*
 * Splits reply text into trimmed name and value pairs and offers typed lookups on them.
 * NameValueLines walks the text one line at a time, and parse stores each pair twice: in a map for
 * lookup by name and in a list that keeps order and duplicates. The getters read only the map.
 * parse does not empty the table, so call clear() before reusing it for another reply.
 */
#include "cgis/NameValueText.h"

#include "Log.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Corvane::Device {
namespace {

// Comment lines are reply content: log only a short prefix.
constexpr std::size_t kLoggedPrefix = 64;

} // namespace

// Accepts leading blanks, a sign and trailing text: "12abc" gives 12 and true, "abc" gives
// defaultValue and false.
bool tryStoi(const std::string& text, int& value, int defaultValue)
{
    const auto firstNonBlank = std::find_if_not(text.begin(), text.end(), boost::algorithm::is_space());
    auto i = static_cast<std::size_t>(firstNonBlank - text.begin());
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t firstDigit = i;
    int64_t magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (!overflow) {
            magnitude = magnitude * 10 + (text[i] - '0');
            // One more than INT_MAX is let through so that "-2147483648" can be read; the positive
            // 2147483648 is rejected by the range check below. Once overflow is set the sum stops
            // growing, so the 64-bit value cannot overflow.
            if (magnitude > int64_t(INT_MAX) + 1)
                overflow = true;
        }
    }
    const int64_t number = negative ? -magnitude : magnitude;
    if (i == firstDigit || overflow || number > INT_MAX || number < INT_MIN) {
        value = defaultValue;
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// Strict variant: blanks or trailing text make it fail, so " 12" and "12abc" are both refused. The
// range check is left to tryStoi.
bool tryStoiWhole(const std::string& text, int& value, int defaultValue)
{
    const std::size_t first = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const bool digitsOnly = first < text.size()
        && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly) {
        value = defaultValue;
        return false;
    }
    return tryStoi(text, value, defaultValue);
}

namespace {

// The blanks std::isspace knows in the "C" locale.
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns a view into the same characters, so it lives no longer than the text passed in.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Each call resumes at m_at and skips comment lines and lines without '='. The outputs are views
// into the text being walked, and are left untouched when it returns false.
bool NameValueLines::next(std::string_view& key, std::string_view& value)
{
    while (m_at < m_text.size()) {
        const std::size_t begin = m_at;
        std::size_t end = m_text.find('\n', begin);
        if (end == std::string_view::npos)
            end = m_text.size();
        // Advanced before any continue, or a skipped line would be read again forever.
        m_at = end + 1;
        const std::string_view line = m_text.substr(begin, end - begin);
        if (!line.empty() && line.front() == '"') {
            CLOG_DEBUG(LogTag::Device, "Comment line : {}", line.substr(0, kLoggedPrefix));
            continue;
        }
        // Only the first '=' separates, so "a=b=c" gives key "a" and value "b=c". Trimming also
        // removes the carriage return of CRLF line ends.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        key = Trimmed(line.substr(0, eq));
        value = Trimmed(line.substr(eq + 1));
        return true;
    }
    return false;
}

bool NameValueText::parse(const std::string& text)
{
    NameValueLines lines(text);
    std::string_view key;
    std::string_view value;
    while (lines.next(key, value)) {
        m_valueMap.emplace(key, value); // the first line of a key wins
        m_valueList.emplace_back(key, value);
    }
    return true;
}

void NameValueText::clear()
{
    m_valueMap.clear();
    m_valueList.clear();
}

bool NameValueText::getBool(const std::string& key, bool defaultValue) const
{
    return getBoolOptional(key).value_or(defaultValue);
}

std::optional<bool> NameValueText::getBoolOptional(const std::string& key) const
{
    auto it = m_valueMap.find(key);
    if (it == m_valueMap.end())
        return std::nullopt;
    // A present key with any text other than "true", in any case, is false rather than absent; "1"
    // is false too.
    return boost::iequals(it->second, "true");
}

int NameValueText::getInt(const std::string& key) const
{
    return getIntOptional(key).value_or(0);
}

std::optional<int> NameValueText::getIntOptional(const std::string& key) const
{
    auto it = m_valueMap.find(key);
    if (it == m_valueMap.end())
        return std::nullopt;
    int value = 0;
    // An unreadable value is reported as -1, while a missing key gives no value here and 0 from
    // getInt.
    tryStoi(it->second, value, -1);
    return value;
}

// A missing key and an empty value look the same here; use getStringOptional to tell them apart.
std::string NameValueText::getString(const std::string& key) const
{
    return getStringOptional(key).value_or(std::string());
}

std::optional<std::string> NameValueText::getStringOptional(const std::string& key) const
{
    auto it = m_valueMap.find(key);
    if (it == m_valueMap.end())
        return std::nullopt;
    return it->second;
}

} // namespace Corvane::Device
