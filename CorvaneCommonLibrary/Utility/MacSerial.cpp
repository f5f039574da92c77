/*
 * Converts between a MAC address and its serial, using a table-driven CRC for the check
 * characters. The way back recovers the MAC from the letters alone, then runs the forward
 * conversion and compares, so the layout and the check characters are defined in one place. Each
 * failure gives an empty string.
 */
#include "Utility/MacSerial.h"

#include "Log.h"

#include <array>

namespace Corvane {
namespace {

// Entry n is the CRC step for one whole byte. For n = 1, seven shifts bring 0x0100 to 0x8000, and
// the eighth drops the top bit and leaves 0x1021.
std::array<std::uint16_t, 256> MakeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        std::uint16_t crc = static_cast<std::uint16_t>(n << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[n] = crc;
    }
    return table;
}

} // namespace

std::uint16_t Crc16CcittFalse(const std::string& bytes)
{
    static const std::array<std::uint16_t, 256> table = MakeCrcTable();
    std::uint16_t crc = 0xFFFF;
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // The top byte of the CRC and the next input byte pick the entry; the cast drops the bits
        // shifted past 16.
        crc = static_cast<std::uint16_t>((crc << 8) ^ table[(b ^ (crc >> 8)) & 0xFF]);
    }
    return crc;
}

std::string ConvertMacToSerial(const std::string& mac)
{
    if (mac.size() != 12)
        return {};
    std::string letters;
    letters.reserve(12);
    for (const char c : mac) {
        // In ASCII '0' is 48 and becomes 65, "A"; 'a' is 97 and 'A' is 65, and both become 82,
        // "R". Either case of the MAC thus gives the same serial.
        if (c >= '0' && c <= '9')
            letters.push_back(static_cast<char>(c + 17)); // "A".."J"
        else if (c >= 'a' && c <= 'f')
            letters.push_back(static_cast<char>(c - 15)); // "R".."W"
        else if (c >= 'A' && c <= 'F')
            letters.push_back(static_cast<char>(c + 17)); // "R".."W"
        else
            return {};
    }
    static const char hex[] = "0123456789ABCDEF";
    // The CRC covers the mapped letters, not the hex digits typed.
    const std::uint16_t crc = Crc16CcittFalse(letters);
    const char digits[4] = {hex[(crc >> 12) & 0xF], hex[(crc >> 8) & 0xF], hex[(crc >> 4) & 0xF],
                            hex[crc & 0xF]};
    std::string serial;
    serial.reserve(16);
    for (int group = 0; group < 4; ++group) {
        serial.append(letters, static_cast<std::size_t>(group * 3), 3);
        serial.push_back(digits[group]);
    }
    return serial;
}

QString ConvertMacToSerial(const QString& mac)
{
    return QString::fromStdString(ConvertMacToSerial(mac.toStdString()));
}

std::string ConvertSerialToMAC(const std::string& serial)
{
    if (serial.size() != 16)
        return {};
    std::string mac;
    mac.reserve(12);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i % 4 == 3)
            continue; // check characters, verified by the round trip below
        char c = serial[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // The letters "K" to "Q" stand for no digit: "K" less 17 would be ':'.
        if ((c >= 'A' && c <= 'J') || (c >= 'R' && c <= 'W')) {
            mac.push_back(static_cast<char>(c - 17));
        } else {
            CLOG_DEBUG(LogTag::None, "ConvertSerialToMAC() not a convertible char to mac");
            return {};
        }
    }
    // Compared with the serial as given, so one wrong check character is enough to refuse it.
    if (ConvertMacToSerial(mac) != serial) {
        CLOG_DEBUG(LogTag::None, "ConvertSerialToMAC() failed. input and result are different");
        return {};
    }
    return mac;
}

QString ConvertSerialToMAC(const QString& serial)
{
    return QString::fromStdString(ConvertSerialToMAC(serial.toStdString()));
}

} // namespace Corvane
