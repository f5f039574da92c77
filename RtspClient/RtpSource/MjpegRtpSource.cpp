/*
 * Turns RTP/JPEG packets into complete JPEG images. The packets carry only scan data and a few
 * parameters, so on the first fragment ProcessSpecialHeader takes the size, picks quantisation
 * tables and has MakeJpegHeader build a full header in m_header. WritePayload then puts that
 * header in front of the scan data and appends the later fragments until the marker bit. RTP
 * header extensions can replace the size, frame header and scan header, and are therefore read
 * before the header is built.
 */
#include "RtpSource/MjpegRtpSource.h"

#include "Log.h"
#include "Media/VideoSourceFrame.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Corvane::Rtsp {

namespace {

// RFC 2435 Appendix A tables, zig-zag order.
constexpr uint8_t kLumaQuantizer[64] = {
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40, 26, 24, 22, 22, 24, 49,
    35, 37, 29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56,
    80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr uint8_t kChromaQuantizer[64] = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The standard Huffman tables (JPEG Annex K.3).
constexpr uint8_t kLumDcCodeLens[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kLumDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kLumAcCodeLens[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr uint8_t kLumAcSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr uint8_t kChmDcCodeLens[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr uint8_t kChmDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kChmAcCodeLens[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kChmAcSymbols[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
    0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
    0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

constexpr uint8_t kDefaultScanHeader[14] = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00,
                                            0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00};

// The quantisation table sizes that RTP/JPEG allows with 8-bit precision:
// one table (luminance only) or two.
bool AllowedTableBytes(size_t n) { return n == 64 || n == 128; }

// Sequential writer over a buffer it does not own. It checks no bounds, so the caller must know
// that the output fits.
class Writer
{
public:
    explicit Writer(uint8_t* out)
        : m_out(out)
    {
    }
    void Byte(uint8_t b) { m_out[m_pos++] = b; }
    void Bytes(const uint8_t* p, size_t n)
    {
        std::memcpy(m_out + m_pos, p, n);
        m_pos += n;
    }
    void List(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            Byte(b);
    }
    // JPEG stores numbers with the high byte first: 640 is written as 02 80.
    void Word(unsigned w)
    {
        Byte(static_cast<uint8_t>(w >> 8));
        Byte(static_cast<uint8_t>(w));
    }
    // Writes one Huffman table segment. Its length field counts itself (2), the class byte (1),
    // the 16 code counts and the symbols, so 12 symbols give 31 and 162 give 181. The counts in
    // lens must add up to count, or a decoder would misread what follows. In classId the high
    // digit is 0 for DC and 1 for AC, and the low digit is the table number.
    void Huffman(const uint8_t* lens, const uint8_t* symbols, size_t count, uint8_t classId)
    {
        List({0xFF, 0xC4});
        Word(static_cast<unsigned>(3 + 16 + count));
        Byte(classId);
        Bytes(lens, 16);
        Bytes(symbols, count);
    }
    size_t Position() const { return m_pos; }

private:
    uint8_t* m_out;
    size_t m_pos = 0;
};

} // namespace

MjpegRtpSource::MjpegRtpSource()
{
    m_codec = static_cast<int>(Media::VideoCodecType::MJPEG);
    m_frameType = static_cast<int>(Media::VideoFrameType::KeyFrame);
}

void MjpegRtpSource::Setup(const SdpMedia& media)
{
    RtpVideoSource::Setup(media);
    m_codec = static_cast<int>(Media::VideoCodecType::MJPEG);
    m_frameType = static_cast<int>(Media::VideoFrameType::KeyFrame);
}

// Scales the base tables by quality and writes 128 bytes, luminance first, so tables must have
// that much room. Q 50 keeps the base values (factor 100); Q 25 gives factor 200 and turns the
// first entry from 16 into 32.
void MjpegRtpSource::MakeTables(int q, uint8_t* tables)
{
    // Keeps 0 from dividing by zero below and caps higher values at 99, where the factor is 2.
    q = std::clamp(q, 1, 99);
    const int factor = q < 50 ? 5000 / q : 200 - 2 * q;
    for (int i = 0; i < 64; ++i) {
        // Adding 50 rounds to nearest. The lower bound matters at high quality, as a quantiser of
        // 0 is not valid: at Q 99 the first entry, 16, would come out as 0 and becomes 1. The
        // upper bound keeps the value within a byte.
        tables[i] = static_cast<uint8_t>(std::clamp((kLumaQuantizer[i] * factor + 50) / 100, 1, 255));
        tables[i + 64] = static_cast<uint8_t>(std::clamp((kChromaQuantizer[i] * factor + 50) / 100, 1, 255));
    }
}

// Takes what the packet's RTP header extension offers, depending on its profile. It must run after
// the size is read from the payload header, because a frame header found here overrides m_width
// and m_height.
void MjpegRtpSource::ReadExtensionSegments()
{
    if (m_extensionLength == 0 || !m_packet)
        return;
    const uint8_t* ext = m_packet + m_extensionOffset; // 4-byte extension header
    const size_t extEnd = 4 + m_extensionLength;        // offsets from ext
    // Copies a 19-byte frame header from sofAt and, if the extension is long enough, the 12 bytes
    // of scan header behind it. Nothing is taken unless the whole frame header fits in the
    // extension.
    auto takeSegments = [&](size_t sofAt, size_t minLengthForSos) {
        if (sofAt + m_sof.size() > extEnd)
            return;
        std::memcpy(m_sof.data(), ext + sofAt, m_sof.size());
        m_sofFromExtension = true;
        // Marker, length and precision fill bytes 0 to 4, so height is at 5 and width at 7.
        m_height = (m_sof[5] << 8) | m_sof[6];
        m_width = (m_sof[7] << 8) | m_sof[8];
        if (m_extensionLength >= minLengthForSos && sofAt + m_sof.size() + m_sos.size() <= extEnd) {
            std::memcpy(m_sos.data(), ext + sofAt + m_sof.size(), m_sos.size());
            m_sosFromExtension = true;
        }
    };
    switch (m_extensionProfile) {
    case 0xFFDD:
        if (m_extensionLength >= 4)
            m_imageId = (uint32_t(ext[4]) << 24) | (uint32_t(ext[5]) << 16) | (uint32_t(ext[6]) << 8) | ext[7];
        break;
    case 0xFFD8:
        takeSegments(4, 35);
        break;
    case 0xABAC:
    case 0xABAD:
        // A length above 16 puts the end past offset 20, so the two bytes tested here lie within
        // the extension.
        if (m_extensionLength > 16 && 20 <= extEnd && ext[16] == 0xFF && ext[17] == 0xD8)
            takeSegments(20, 51);
        break;
    default:
        break;
    }
}

bool MjpegRtpSource::ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip)
{
    auto invalid = [&] {
        CLOG_DEBUG("", "[MJPEG][{}] Invalid rtp data size={}", m_url, length);
        return false;
    };
    if (length < 8)
        return invalid();
    const uint32_t fragmentOffset = (uint32_t(payload[1]) << 16) | (uint32_t(payload[2]) << 8) | payload[3];
    const int type = payload[4];
    const int q = payload[5];
    // Only the first fragment has offset 0, and only it brings tables and gets a header.
    m_beginFlag = fragmentOffset == 0;
    if (m_beginFlag) {
        // The size comes in units of 8 pixels, so 80 means 640. One byte reaches only 2040, and 0
        // is taken as 2048.
        m_width = payload[6] ? payload[6] * 8 : 2048;
        m_height = payload[7] ? payload[7] * 8 : 2048;
    }
    ReadExtensionSegments();

    int restartInterval = 0;
    skip = 8;
    // Types from 64 up have a 4-byte restart header after the main one. Its first two bytes are
    // the interval; the other two are skipped.
    if (type > 63) {
        if (length < 12)
            return invalid();
        restartInterval = (payload[8] << 8) | payload[9];
        skip = 12;
    }
    m_headerLength = 0;
    if (m_beginFlag) {
        uint8_t computed[128];
        const uint8_t* tables = computed;
        size_t tableBytes = sizeof(computed);
        // From Q 128 on, the tables may travel in the packet behind a 4-byte header. Without room
        // for that header, or with a nonzero first byte, tables are computed instead.
        if (q >= 128 && length >= skip + 4 && payload[skip] == 0) {
            const uint8_t precision = payload[skip + 1];
            tableBytes = (size_t(payload[skip + 2]) << 8) | payload[skip + 3];
            // Only 8-bit tables of the sizes the format allows, wholly
            // inside the packet: anything else would make a broken header.
            if (precision != 0 || !AllowedTableBytes(tableBytes) || skip + 4 + tableBytes > length) {
                CLOG_DEBUG("", "[MJPEG][{}] Invalid quantization table, precision={}, length={}", m_url, precision,
                           tableBytes);
                return false;
            }
            // Points into the packet and is taken before skip moves on. MakeJpegHeader copies the
            // bytes, so the pointer is not needed after this call.
            tables = payload + skip + 4;
            skip += 4 + tableBytes;
        } else {
            MakeTables(q, computed);
        }
        // Built here because WritePayload no longer sees the parameters in the skipped bytes;
        // m_header holds the result until then.
        m_headerLength = MakeJpegHeader(type, restartInterval, tables, tableBytes);
    }
    m_endFlag = m_marker;
    return true;
}

bool MjpegRtpSource::WritePayload(const uint8_t* data, size_t length, size_t& remainBytes)
{
    remainBytes = 0;
    if (m_beginFlag) {
        // A start while an unfinished picture is buffered: that picture lost
        // its end and is not worth decoding.
        if (!BufferEmpty())
            ClearBuffer();
        Append(m_header.data(), m_headerLength);
    }
    Append(data, length);
    return m_endFlag;
}

// Writes the segments from the start-of-image marker to the scan header, so that scan data can
// follow directly. With tables limited to 128 bytes, a restart interval and every other segment
// present, the result is 629 bytes, which fits in m_header. Larger tables would need that sum
// checked again.
size_t MjpegRtpSource::MakeJpegHeader(int type, int restartInterval, const uint8_t* tables, size_t tableBytes)
{
    Writer w(m_header.data());
    w.List({0xFF, 0xD8});
    w.List({0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
                              0x00, 0x01, 0x00, 0x00});
    if (restartInterval != 0) {
        w.List({0xFF, 0xDD, 0x00, 0x04});
        w.Word(static_cast<unsigned>(restartInterval));
    }
    // 128 bytes are split into two tables of 64, each in its own segment with length 67: two
    // length bytes, one id byte and the table.
    const bool twoTables = tableBytes > 64;
    const size_t first = twoTables ? tableBytes / 2 : tableBytes;
    w.List({0xFF, 0xDB});
    w.Word(static_cast<unsigned>(first + 3));
    w.Byte(0);
    w.Bytes(tables, first);
    if (twoTables) {
        const size_t second = tableBytes - first;
        w.List({0xFF, 0xDB});
        w.Word(static_cast<unsigned>(second + 3));
        w.Byte(1);
        w.Bytes(tables + first, second);
    }
    if (m_sofFromExtension) {
        w.Bytes(m_sof.data(), m_sof.size());
    } else {
        // With a single table the colour components must share table 0, as no table 1 was written.
        const uint8_t chromaTable = twoTables ? 1 : 0;
        w.List({0xFF, 0xC0, 0x00, 0x11, 0x08});
        w.Word(static_cast<unsigned>(m_height));
        w.Word(static_cast<unsigned>(m_width));
        w.Byte(3);
        // The sampling factors of the luminance component: odd types halve the colour resolution
        // both ways (4:2:0), even types only horizontally (4:2:2).
        w.List({0x01, static_cast<uint8_t>((type & 1) ? 0x22 : 0x21), 0x00});
        w.List({0x02, 0x11, chromaTable});
        w.List({0x03, 0x11, chromaTable});
    }
    w.Huffman(kLumDcCodeLens, kLumDcSymbols, sizeof(kLumDcSymbols), 0x00);
    w.Huffman(kLumAcCodeLens, kLumAcSymbols, sizeof(kLumAcSymbols), 0x10);
    w.Huffman(kChmDcCodeLens, kChmDcSymbols, sizeof(kChmDcSymbols), 0x01);
    w.Huffman(kChmAcCodeLens, kChmAcSymbols, sizeof(kChmAcSymbols), 0x11);
    if (m_sosFromExtension) {
        w.Bytes(m_sos.data(), m_sos.size());
        // m_sos holds only the first 12 of the 14 scan header bytes, so the last two come from the
        // default.
        w.Bytes(kDefaultScanHeader + 12, 2);
    } else {
        w.Bytes(kDefaultScanHeader, sizeof(kDefaultScanHeader));
    }
    return w.Position();
}

} // namespace Corvane::Rtsp
