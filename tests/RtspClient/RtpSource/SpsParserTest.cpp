#include "RtpSource/BitReader.h"
#include "RtpSource/SpsParser.h"
#include "Util/Base64.h"

#include <gtest/gtest.h>

using namespace Corvane::Rtsp;

namespace {

class BitWriter
{
public:
    void Bits(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            Bit((value >> i) & 1);
    }
    void Bit(uint32_t bit)
    {
        if (m_bits % 8 == 0)
            m_bytes.push_back(0);
        if (bit)
            m_bytes.back() |= uint8_t(0x80 >> (m_bits % 8));
        ++m_bits;
    }
    void Ue(uint32_t value)
    {
        const uint64_t code = uint64_t(value) + 1;
        int length = 0;
        while ((code >> length) > 1)
            ++length;
        Bits(0, length);
        Bits(uint32_t(code), length + 1);
    }
    std::vector<uint8_t> bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_bits = 0;
};

// A high-profile SPS whose first scaling list holds one delta.
std::vector<uint8_t> HighSpsWithScalingDelta(uint32_t deltaCode)
{
    BitWriter w;
    w.Bits(0x67, 8);
    w.Bits(100, 8);
    w.Bits(0, 8);
    w.Bits(40, 8);
    w.Ue(0); // sps id
    w.Ue(1); // chroma_format_idc
    w.Ue(0);
    w.Ue(0);
    w.Bit(0);
    w.Bit(1); // seq_scaling_matrix_present
    w.Bit(1); // list 0 present
    w.Ue(deltaCode);
    for (int i = 0; i < 15; ++i)
        w.Ue(0);
    for (int list = 1; list < 8; ++list)
        w.Bit(0);
    w.Ue(0);
    w.Ue(2);
    w.Ue(1);
    w.Bit(0);
    w.Ue(19); // 320
    w.Ue(14); // 240
    w.Bit(1);
    w.Bit(1);
    w.Bit(0);
    w.Bit(0);
    w.Bit(1);
    return w.bytes();
}

// A baseline SPS with the given macroblock counts and bottom crop.
std::vector<uint8_t> BaselineSps(uint32_t widthMbsMinus1, uint32_t heightUnitsMinus1, bool frameMbsOnly,
                                 uint32_t bottomCrop)
{
    BitWriter w;
    w.Bits(0x67, 8);
    w.Bits(66, 8); // profile
    w.Bits(0, 8);
    w.Bits(40, 8);
    w.Ue(0); // sps id
    w.Ue(0); // log2_max_frame_num_minus4
    w.Ue(2); // pic_order_cnt_type
    w.Ue(1); // max_num_ref_frames
    w.Bit(0);
    w.Ue(widthMbsMinus1);
    w.Ue(heightUnitsMinus1);
    w.Bit(frameMbsOnly);
    if (!frameMbsOnly)
        w.Bit(0);
    w.Bit(1);
    w.Bit(bottomCrop != 0);
    if (bottomCrop) {
        w.Ue(0);
        w.Ue(0);
        w.Ue(0);
        w.Ue(bottomCrop);
    }
    w.Bit(0); // vui
    w.Bit(1); // stop bit
    return w.bytes();
}

std::vector<uint8_t> Decode(const char* base64)
{
    const std::string bytes = Base64Decode(base64);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

TEST(SpsParser, PictureSizes)
{
    struct Case {
        const char* name;
        bool h265;
        std::vector<uint8_t> sps;
        int width, height;
    };
    const Case cases[] = {
        {"1080p cropped by 4 lines", false, BaselineSps(119, 67, true, 4), 1920, 1080},
        {"interlaced crop counts field pairs", false, BaselineSps(119, 33, false, 2), 1920, 1080},
        {"x264 high profile with scaling lists absent", false, Decode("Z2QADKzZQUH7ARAAAAMAEAAAAwFA8UKZYA=="), 320,
         240},
        // Emulation-prevention bytes in the profile-tier-level must go first.
        {"x265 main profile", true, Decode("QgEBAWAAAAMAkAAAAwAAAwA8oAoIDxZZWaSTK8BaAgAAAwACAAADABQQ"), 320, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureSize size;
        ASSERT_TRUE(c.h265 ? ParseH265Sps(c.sps.data(), c.sps.size(), size)
                           : ParseH264Sps(c.sps.data(), c.sps.size(), size));
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(SpsParser, RefusesOtherUnitsTruncationsAndImplausibleSizes)
{
    PictureSize size{7, 7};
    const auto h264 = BaselineSps(119, 67, true, 4);
    const auto h265 = Decode("QgEBAWAAAAMAkAAAAwAAAwA8oAoIDxZZWaSTK8BaAgAAAwACAAADABQQ");
    // Every truncation stays inside the unit (the sanitizer checks) and
    // never yields a size when the size fields were cut off.
    for (size_t n = 0; n + 2 < h264.size(); ++n)
        EXPECT_FALSE(ParseH264Sps(h264.data(), n, size)) << n;
    for (size_t n = 0; n < 20; ++n)
        EXPECT_FALSE(ParseH265Sps(h265.data(), n, size)) << n;
    EXPECT_FALSE(ParseH264Sps(h265.data(), h265.size(), size)); // not NAL type 7
    EXPECT_FALSE(ParseH265Sps(h264.data(), h264.size(), size)); // not NAL type 33
    const auto huge = BaselineSps(5000, 5000, true, 0);
    EXPECT_FALSE(ParseH264Sps(huge.data(), huge.size(), size));
    const auto negative = BaselineSps(0, 0, true, 100); // crop larger than the picture
    EXPECT_FALSE(ParseH264Sps(negative.data(), negative.size(), size));
    EXPECT_EQ(size.width, 7); // untouched on failure
    // Found by fuzzing: a scaling-list delta of 2^31 - 1 overflowed the sum.
    const auto hugeDelta = HighSpsWithScalingDelta(0xFFFFFFFDu);
    EXPECT_FALSE(ParseH264Sps(hugeDelta.data(), hugeDelta.size(), size));
    const auto fineDelta = HighSpsWithScalingDelta(3); // +2
    ASSERT_TRUE(ParseH264Sps(fineDelta.data(), fineDelta.size(), size));
    EXPECT_EQ(size.width, 320);
    size.width = 7;
    const std::vector<uint8_t> zeros(64, 0);
    EXPECT_FALSE(ParseH264Sps(zeros.data(), zeros.size(), size));
}

TEST(BitReader, ReadsWithinItsBytes)
{
    const uint8_t data[] = {0xA5, 0x40};
    BitReader reader(data, 2);
    EXPECT_EQ(reader.ReadBits(4), 0xAu);
    EXPECT_EQ(reader.ReadBits(0), 0u);
    EXPECT_EQ(reader.ReadUe(), 1u);  // "010"
    EXPECT_EQ(reader.ReadUe(), 0u);  // "1"
    EXPECT_EQ(reader.ReadSe(), 1);   // "010" -> 1 -> +1
    EXPECT_FALSE(reader.Overrun());
    EXPECT_EQ(reader.ReadUe(), 0u);  // only zeros left
    EXPECT_TRUE(reader.Overrun());
    EXPECT_EQ(RemoveEmulationPrevention(reinterpret_cast<const uint8_t*>("\x00\x00\x03\x00\x00\x03\x01"), 7, 0),
              std::string("\x00\x00\x00\x00\x01", 5));
}
