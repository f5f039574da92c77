#pragma once

// The partner edition registers a device under a 16-character serial number,
// a letter form of its MAC address with four CRC check characters:
// P1 P2 P3 D0 P4 P5 P6 D1 P7 P8 P9 D2 P10 P11 P12 D3, where Pn are the twelve
// hex digits mapped to letters ("0"-"9" -> "A"-"J", "A"-"F" -> "R"-"W") and
// D0..D3 the CRC-16/CCITT-FALSE of those letters in upper-case hex.

#include <QString>

#include <cstdint>
#include <string>

namespace Corvane {

// 12 hex digits (either case, no separators) -> serial; empty otherwise.
std::string ConvertMacToSerial(const std::string& mac);
QString ConvertMacToSerial(const QString& mac);

// Serial -> 12 upper-case hex digits; empty unless converting the result
// back gives the serial exactly (so a lower-case serial is refused).
std::string ConvertSerialToMAC(const std::string& serial);
QString ConvertSerialToMAC(const QString& serial);

// CRC-16/CCITT-FALSE (poly 0x1021, init 0xFFFF, no reflection, no final XOR).
std::uint16_t Crc16CcittFalse(const std::string& bytes);

} // namespace Corvane
