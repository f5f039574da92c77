#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Corvane::Rtsp {

// Reads a NAL unit's bits, most significant first. Reads past the end yield
// zero bits and set Overrun(), so a parser never leaves the unit's bytes and
// can tell a truncated unit from a real value.
class BitReader
{
public:
    BitReader(const uint8_t* data, size_t size);

    uint32_t ReadBit();
    uint32_t ReadBits(int count); // 0 when count <= 0; at most 32
    void SkipBits(size_t count);
    uint32_t ReadUe();            // Exp-Golomb; a code longer than 32 bits sets Overrun
    int32_t ReadSe();
    bool Overrun() const { return m_overrun; }
    size_t BitPosition() const { return m_bitPosition; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_bitPosition = 0;
    bool m_overrun = false;
};

// The unit without emulation-prevention bytes (each 00 00 03 becomes 00 00),
// starting after headerBytes bytes that are copied as they are.
std::string RemoveEmulationPrevention(const uint8_t* data, size_t size, size_t headerBytes);

} // namespace Corvane::Rtsp
