// Name=value replies come from the device: any bytes must parse into a
// consistent table, and tryStoi must agree with strtol.
#include "cgis/NameValueText.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void CheckTryStoi(const std::string& text)
{
    int value = 0;
    const bool ok = Corvane::Device::tryStoi(text, value, -7);
    // strtol reads up to the first NUL; tryStoi sees the whole text, and a NUL
    // only ends the digits, so compare on the text before any NUL.
    const std::string c(text.c_str());
    char* end = nullptr;
    errno = 0;
    const long expected = std::strtol(c.c_str(), &end, 10);
    const bool expectedOk = end != c.c_str() && errno != ERANGE && expected >= INT_MIN && expected <= INT_MAX;
    if (c.size() == text.size()) {
        if (ok != expectedOk || (ok && value != expected) || (!ok && value != -7))
            std::abort();
    }
}

// The strict form accepts exactly what the lenient one reads in full.
void CheckTryStoiWhole(const std::string& text)
{
    int whole = 0;
    int lenient = 0;
    const bool ok = Corvane::Device::tryStoiWhole(text, whole, -7);
    const bool lenientOk = Corvane::Device::tryStoi(text, lenient, -7);
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    const bool shaped = i > first && i == text.size();
    if (ok != (shaped && lenientOk) || (ok && whole != lenient) || (!ok && whole != -7))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Corvane::Device::NameValueText table;
    if (!table.parse(text))
        std::abort();
    if (table.m_valueMap.size() > table.m_valueList.size())
        std::abort();
    for (const auto& [key, value] : table.m_valueList) {
        if (!key.empty() && (IsCSpace(key.front()) || IsCSpace(key.back())))
            std::abort();
        if (!value.empty() && (IsCSpace(value.front()) || IsCSpace(value.back())))
            std::abort();
        if (key.find('=') != std::string::npos || key.find('\n') != std::string::npos)
            std::abort();
        if (!table.getStringOptional(key))
            std::abort();
        table.getInt(key);
        table.getBool(key, false);
    }
    // The first line of a key wins.
    for (const auto& [key, value] : table.m_valueMap) {
        for (const auto& pair : table.m_valueList) {
            if (pair.first == key) {
                if (pair.second != value)
                    std::abort();
                break;
            }
        }
    }
    CheckTryStoi(text.substr(0, 64));
    CheckTryStoiWhole(text.substr(0, 64));
    return 0;
}
