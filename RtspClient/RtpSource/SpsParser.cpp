/*
 * Reads the picture size out of H.264 and H.265 sequence parameter sets. Both parsers strip the
 * emulation prevention bytes, walk the bit fields in their fixed order up to the cropping offsets,
 * and subtract the crop from the coded size. Fields of no interest must still be read, since their
 * variable length decides where the next one starts. The output is written only on success, so a
 * caller's earlier size survives a damaged unit.
 */
#include "RtpSource/SpsParser.h"

#include "RtpSource/BitReader.h"

#include <string>

namespace Corvane::Rtsp {

namespace {

constexpr uint64_t kMaxDimension = 16384;

bool Plausible(int64_t width, int64_t height)
{
    // The signs are tested first, because a negative size cast to unsigned would turn into a huge
    // number.
    return width > 0 && height > 0 && uint64_t(width) <= kMaxDimension && uint64_t(height) <= kMaxDimension;
}

// False for a delta outside the range the standard allows (-128..127): a
// unit that carries one is damaged, and summing it could overflow.
bool SkipScalingList(BitReader& reader, int size)
{
    int lastScale = 8;
    int nextScale = 8;
    for (int j = 0; j < size && !reader.Overrun(); ++j) {
        // Once nextScale reaches 0 the list carries no more deltas and the rest repeats lastScale,
        // so reading on would eat bits of the next field.
        if (nextScale != 0) {
            const int32_t delta = reader.ReadSe();
            if (delta < -128 || delta > 127)
                return false;
            // Adding 256 keeps the sum from going negative: 8 - 20 + 256 gives 244.
            nextScale = (lastScale + delta + 256) % 256;
        }
        lastScale = nextScale == 0 ? lastScale : nextScale;
    }
    return true;
}

bool HighProfile(uint32_t profile)
{
    // For these profile_idc values the SPS has the chroma format, bit depth and scaling matrix
    // fields. Missing one would shift every later field.
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139:
    case 134: case 135:
        return true;
    default:
        return false;
    }
}

} // namespace

bool ParseH264Sps(const uint8_t* unit, size_t size, PictureSize& out)
{
    // The low five bits of the NAL header are the unit type; 7 is an SPS.
    if (!unit || size < 4 || (unit[0] & 0x1F) != 7)
        return false;
    const std::string rbsp = RemoveEmulationPrevention(unit, size, 1);
    BitReader reader(reinterpret_cast<const uint8_t*>(rbsp.data()), rbsp.size());
    reader.SkipBits(8); // NAL header
    const uint32_t profile = reader.ReadBits(8);
    reader.SkipBits(16); // constraint flags, level
    reader.ReadUe();     // seq_parameter_set_id
    // Profiles without the field use 4:2:0, which is format 1.
    uint32_t chromaFormat = 1;
    bool separateColourPlanes = false;
    if (HighProfile(profile)) {
        chromaFormat = reader.ReadUe();
        if (chromaFormat > 3)
            return false;
        if (chromaFormat == 3)
            separateColourPlanes = reader.ReadBit() != 0;
        reader.ReadUe(); // bit_depth_luma_minus8
        reader.ReadUe(); // bit_depth_chroma_minus8
        reader.ReadBit(); // qpprime_y_zero_transform_bypass
        if (reader.ReadBit()) { // seq_scaling_matrix_present
            // Format 4:4:4 has four more 8x8 lists. The first six lists are 4x4 with 16 entries,
            // the others have 64.
            const int lists = chromaFormat != 3 ? 8 : 12;
            for (int i = 0; i < lists && !reader.Overrun(); ++i) {
                if (reader.ReadBit() && !SkipScalingList(reader, i < 6 ? 16 : 64))
                    return false;
            }
        }
    }
    reader.ReadUe(); // log2_max_frame_num_minus4
    const uint32_t pocType = reader.ReadUe();
    if (pocType == 0) {
        reader.ReadUe();
    } else if (pocType == 1) {
        reader.ReadBit();
        reader.ReadSe();
        reader.ReadSe();
        const uint32_t cycle = reader.ReadUe();
        // The standard allows at most 255 entries, so a larger count means damage and would only
        // cost loop time.
        if (cycle > 255)
            return false;
        for (uint32_t i = 0; i < cycle && !reader.Overrun(); ++i)
            reader.ReadSe();
    } else if (pocType > 2) {
        return false;
    }
    reader.ReadUe(); // max_num_ref_frames
    reader.ReadBit(); // gaps_in_frame_num_allowed
    // Widened before adding one, so the largest 32-bit code does not wrap to 0.
    const uint64_t widthMbs = uint64_t(reader.ReadUe()) + 1;
    const uint64_t heightUnits = uint64_t(reader.ReadUe()) + 1;
    const uint32_t frameMbsOnly = reader.ReadBit();
    if (!frameMbsOnly)
        reader.ReadBit(); // mb_adaptive_frame_field
    reader.ReadBit();     // direct_8x8_inference
    uint64_t left = 0, right = 0, top = 0, bottom = 0;
    if (reader.ReadBit()) {
        left = reader.ReadUe();
        right = reader.ReadUe();
        top = reader.ReadUe();
        bottom = reader.ReadUe();
    }
    // Checked once before any size is used; a truncated unit ends here.
    if (reader.Overrun())
        return false;
    // Crop offsets count in chroma sample units (and field pairs when coded
    // as fields), not in a fixed two pixels.
    const uint64_t fieldFactor = 2 - frameMbsOnly;
    uint64_t cropX = 1, cropY = fieldFactor;
    if (!separateColourPlanes && chromaFormat != 0) {
        cropX = chromaFormat == 3 ? 1 : 2;
        cropY = (chromaFormat == 1 ? 2 : 1) * fieldFactor;
    }
    if (widthMbs > kMaxDimension || heightUnits > kMaxDimension)
        return false;
    // Example in 4:2:0, frames only: 120 macroblocks and 68 units give 1920x1088, and a bottom
    // offset of 4 times cropY 2 leaves 1080 lines.
    const int64_t width = int64_t(widthMbs * 16) - int64_t(cropX * (left + right));
    const int64_t height = int64_t(fieldFactor * heightUnits * 16) - int64_t(cropY * (top + bottom));
    // Offsets larger than the picture make the result zero or negative, which Plausible() rejects.
    if (left + right > kMaxDimension || top + bottom > kMaxDimension || !Plausible(width, height))
        return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

bool ParseH265Sps(const uint8_t* unit, size_t size, PictureSize& out)
{
    // The type sits in bits 1 to 6 of the first byte: an SPS is type 33, and 33 shifted left by
    // one is 0x42.
    if (!unit || size < 3 || (unit[0] & 0x7E) != 0x42)
        return false;
    const std::string rbsp = RemoveEmulationPrevention(unit, size, 2);
    BitReader reader(reinterpret_cast<const uint8_t*>(rbsp.data()), rbsp.size());
    reader.SkipBits(16); // NAL header
    reader.SkipBits(4);  // sps_video_parameter_set_id
    const uint32_t maxSubLayersMinus1 = reader.ReadBits(3);
    reader.SkipBits(1);       // temporal_id_nesting
    reader.SkipBits(88 + 8);  // general profile, tier, flags and level
    // The count is a 3-bit value of at most 7, so eight entries are enough.
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    if (maxSubLayersMinus1 > 0) {
        for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
            profilePresent[i] = reader.ReadBit() != 0;
            levelPresent[i] = reader.ReadBit() != 0;
        }
        // The flags are padded to eight pairs: with two sub-layers 4 bits are read and 12 skipped,
        // 16 in total.
        reader.SkipBits(2 * (8 - maxSubLayersMinus1));
    }
    // The flags for all sub-layers come first and their data after, hence a second loop.
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i])
            reader.SkipBits(88);
        if (levelPresent[i])
            reader.SkipBits(8);
    }
    reader.ReadUe(); // sps_seq_parameter_set_id
    const uint32_t chromaFormat = reader.ReadUe();
    if (chromaFormat > 3)
        return false;
    // Window offsets count in chroma samples: two luma samples both ways for 4:2:0, two across and
    // one down for 4:2:2.
    uint64_t subWidth = 1, subHeight = 1;
    if (chromaFormat == 3)
        reader.ReadBit(); // separate_colour_plane: 1x1 either way
    else if (chromaFormat == 2)
        subWidth = 2;
    else if (chromaFormat == 1)
        subWidth = subHeight = 2;
    // Unlike H.264, the size is coded directly in luma samples: 1920x1088 with a bottom offset of
    // 4 in 4:2:0 gives 1080 lines.
    const uint64_t codedWidth = reader.ReadUe();
    const uint64_t codedHeight = reader.ReadUe();
    uint64_t left = 0, right = 0, top = 0, bottom = 0;
    if (reader.ReadBit()) {
        left = reader.ReadUe();
        right = reader.ReadUe();
        top = reader.ReadUe();
        bottom = reader.ReadUe();
    }
    if (reader.Overrun() || codedWidth > kMaxDimension || codedHeight > kMaxDimension ||
        left + right > kMaxDimension || top + bottom > kMaxDimension)
        return false;
    const int64_t width = int64_t(codedWidth) - int64_t(subWidth * (left + right));
    const int64_t height = int64_t(codedHeight) - int64_t(subHeight * (top + bottom));
    if (!Plausible(width, height))
        return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

} // namespace Corvane::Rtsp
