#include "SerialNumber.h"

#include <array>
#include <cstdint>

namespace Corvane::Viewer {

namespace {

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, no reflection, no
// final XOR.
const std::array<std::uint16_t, 256>& CrcTable()
{
    static const auto table = [] {
        std::array<std::uint16_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
            t[static_cast<std::size_t>(i)] = crc;
        }
        return t;
    }();
    return table;
}

} // namespace

QString ConvertMacToSerial(const QString& mac)
{
    if (mac.isNull() || mac.size() != 12)
        return {};
    QString letters;
    for (const QChar c : mac) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            letters += QChar(u + 17);
        else if (u >= 'a' && u <= 'f')
            letters += QChar(u - 15);
        else if (u >= 'A' && u <= 'F')
            letters += QChar(u + 17);
        else
            return {};
    }
    std::uint16_t crc = 0xFFFF;
    for (const QChar c : letters) {
        const auto b = static_cast<std::uint8_t>(c.unicode());
        crc = static_cast<std::uint16_t>((crc << 8) ^ CrcTable()[(b ^ (crc >> 8)) & 0xFF]);
    }
    const QString digits = QStringLiteral("%1").arg(crc, 4, 16, QChar('0')).toUpper();
    QString serial;
    for (int group = 0; group < 4; ++group)
        serial += letters.mid(group * 3, 3) + digits.at(group);
    return serial;
}

} // namespace Corvane::Viewer
