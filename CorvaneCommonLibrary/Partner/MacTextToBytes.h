#pragma once

// A device's MAC address as the partner services carry it: six bytes, one
// per pair of hexadecimal digits of the MAC text, in text order.

#include <array>
#include <cstdint>
#include <string>

namespace Corvane::Library {

// Pairs that reach past the end of the text leave their byte 0. Any other
// character than 0-9, A-F, a-f (a separator too) raises
// std::invalid_argument("Invalid input string").
void MacTextToBytes(const std::string& mac, std::array<uint8_t, 6>& bytes);

} // namespace Corvane::Library
