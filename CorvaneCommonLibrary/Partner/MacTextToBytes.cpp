#include "MacTextToBytes.h"

#include <stdexcept>

namespace Corvane::Library {

namespace {

uint8_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    throw std::invalid_argument("Invalid input string");
}

} // namespace

void MacTextToBytes(const std::string& mac, std::array<uint8_t, 6>& bytes)
{
    bytes.fill(0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (2 * i + 1 >= mac.size())
            break;
        bytes[i] = static_cast<uint8_t>(HexDigit(mac[2 * i]) << 4 | HexDigit(mac[2 * i + 1]));
    }
}

} // namespace Corvane::Library
