/*
 * Decodes bit fields and Exp-Golomb numbers from bytes the caller must keep alive. The read
 * methods all go through ReadBit and its bounds check. Escape bytes are not skipped here, so
 * RemoveEmulationPrevention has to run first.
 */
#include "RtpSource/BitReader.h"

#include <algorithm>

namespace Corvane::Rtsp {

BitReader::BitReader(const uint8_t* data, size_t size)
    : m_data(data)
    , m_size(size)
{
}

uint32_t BitReader::ReadBit()
{
    if (m_bitPosition >= m_size * 8) {
        m_overrun = true;
        return 0;
    }
    const uint32_t bit = (m_data[m_bitPosition / 8] >> (7 - m_bitPosition % 8)) & 1u;
    ++m_bitPosition;
    return bit;
}

uint32_t BitReader::ReadBits(int count)
{
    if (count <= 0)
        return 0;
    if (count > 32)
        count = 32;
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 1) | ReadBit();
    return value;
}

void BitReader::SkipBits(size_t count)
{
    // Compared with the bits left rather than added first, so a huge count cannot wrap around.
    if (count > m_size * 8 - std::min(m_bitPosition, m_size * 8)) {
        m_bitPosition = m_size * 8;
        m_overrun = true;
        return;
    }
    m_bitPosition += count;
}

uint32_t BitReader::ReadUe()
{
    int zeros = 0;
    while (ReadBit() == 0) {
        if (m_overrun)
            return 0;
        if (++zeros > 31) {
            m_overrun = true; // longer than any value a 32-bit field can hold
            return 0;
        }
    }
    if (zeros == 0)
        return 0;
    // Bits 00101: two zeros, the ending 1, then 01 give 3 + 1 = 4.
    return ((1u << zeros) - 1u) + ReadBits(zeros);
}

int32_t BitReader::ReadSe()
{
    const uint32_t k = ReadUe();
    // Odd codes are positive, even ones negative: 1, 2, 3, 4 become 1, -1, 2, -2.
    if (k & 1u)
        return static_cast<int32_t>((k + 1) / 2);
    return -static_cast<int32_t>(k / 2);
}

std::string RemoveEmulationPrevention(const uint8_t* data, size_t size, size_t headerBytes)
{
    std::string out;
    out.reserve(size);
    size_t zeros = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        if (i >= headerBytes && zeros >= 2 && byte == 0x03) {
            // Counting restarts, so 00 00 03 00 00 03 loses both 03 bytes.
            zeros = 0;
            continue;
        }
        out.push_back(static_cast<char>(byte));
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

} // namespace Corvane::Rtsp
