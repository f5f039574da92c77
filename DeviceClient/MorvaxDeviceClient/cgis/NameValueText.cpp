#include "cgis/NameValueText.h"

#include "Log.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace Corvane::Device {
namespace {

// Comment lines are reply content: log only a short prefix.
constexpr std::size_t kLoggedPrefix = 64;

} // namespace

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

bool NameValueText::parse(const std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        if (text[begin] == '"') {
            CLOG_DEBUG(LogTag::Device, "Comment line : {}",
                       text.substr(begin, std::min(end - begin, kLoggedPrefix)));
        } else {
            const std::size_t eq = text.find('=', begin);
            if (eq != std::string::npos && eq < end) {
                std::string key = text.substr(begin, eq - begin);
                std::string value = text.substr(eq + 1, end - eq - 1);
                boost::trim(key);
                boost::trim(value);
                m_valueMap.emplace(key, value); // the first line of a key wins
                m_valueList.emplace_back(std::move(key), std::move(value));
            }
        }
        begin = end + 1;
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
    tryStoi(it->second, value, -1);
    return value;
}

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
