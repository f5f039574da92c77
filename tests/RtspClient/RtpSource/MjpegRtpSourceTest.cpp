/*
 * Builds RTP/JPEG packets by hand, pushes each into a source and checks the JPEG frame rebuilt
 * from it: dimensions, header size, restart marker and quantisation tables. A test lets
 * JpegPayload lay out the payload, and PushOne wraps it in RTP, pushes it and drains the result.
 * The packets share one running sequence counter, and each is marked as the last of its frame.
 */
#include "Media/MetadataSourceFrame.h"
#include "Media/VideoSourceFrame.h"
#include "RtpSource/MjpegRtpSource.h"
#include "RtpSource/RtpSourceFactory.h"
#include "RtpTestSupport.h"

#include <gtest/gtest.h>

using namespace Corvane::Rtsp;
using namespace Corvane::Media;
using namespace RtpTest;

namespace {

// The four leading zeros are the type-specific byte and a 24-bit fragment offset of 0, so the
// payload reads as the start of a frame. Sizes are in units of 8 pixels: 40 by 30 means 320x240.
// The extra bytes sit between main header and scan, where a receiver looks for the restart header
// (types from 64) and then the table header (q from 128).
Bytes JpegPayload(uint8_t type, uint8_t q, uint8_t width8, uint8_t height8, const Bytes& extra, const Bytes& scan)
{
    Bytes payload{0, 0, 0, 0, type, q, width8, height8};
    payload.insert(payload.end(), extra.begin(), extra.end());
    payload.insert(payload.end(), scan.begin(), scan.end());
    return payload;
}

std::vector<std::shared_ptr<MediaSourceFrameBase>> PushOne(RtpSource& source, const Bytes& payload,
                                                          const Extension* extension = nullptr)
{
    // Outlives the call, so two pushes into one source carry consecutive numbers and show no gap.
    static uint16_t seq = 1;
    PacketFields fields{seq++, 0, true, 26};
    fields.extension = extension;
    Bytes packet = MakeRtp(fields, payload);
    source.Push(packet.data(), packet.size());
    EXPECT_TRUE(source.checkInvariants());
    std::vector<std::shared_ptr<MediaSourceFrameBase>> frames;
    while (auto frame = source.Pull())
        frames.push_back(frame);
    return frames;
}

std::shared_ptr<RtpSource> Jpeg(bool metaImage = false)
{
    SdpMedia media;
    media.payloadType = 26; // no rtpmap: the static JPEG payload type
    media.metaImage = metaImage;
    return CreateRtpSource(media, "rtsp://t/jpeg", 0, nullptr);
}

// std::search returns the end of the range when nothing matches, so any other result is a hit. The
// needle must not be empty, because an empty one matches at once.
bool Contains(const MediaSourceFrameBase& frame, const Bytes& needle)
{
    const uint8_t* begin = frame.data.get();
    return std::search(begin, begin + frame.dataSize, needle.begin(), needle.end()) != begin + frame.dataSize;
}

} // namespace

TEST(MjpegRtpSource, QualityFiftyYieldsTheReferenceTables)
{
    uint8_t tables[128];
    MjpegRtpSource::MakeTables(50, tables);
    EXPECT_EQ(tables[0], 16);
    EXPECT_EQ(tables[63], 99);
    EXPECT_EQ(tables[64], 17);
    EXPECT_EQ(tables[127], 99);
    uint8_t clamped[128];
    MjpegRtpSource::MakeTables(0, clamped); // below 1 taken as 1: every entry at its clamp
    // Quality 1 scales by 5000 percent: 16 would become 800, which an 8-bit entry cannot hold.
    EXPECT_EQ(clamped[0], 255);
    MjpegRtpSource::MakeTables(100, clamped); // above 99 taken as 99
    // Quality 99 scales by 2 percent, and (16 * 2 + 50) / 100 is 0 in whole numbers. JPEG does not
    // allow a quantiser step of 0, so the entry is raised to 1.
    EXPECT_EQ(clamped[0], 1);
}

TEST(MjpegRtpSource, HeaderFields)
{
    const Bytes scan{0x12, 0x34, 0xFF, 0xD9};
    struct Case {
        const char* name;
        Bytes payload;
        int width, height;
        bool dri;
        size_t headerBytes;
    };
    // Two tables give 495 + 128 header bytes. A restart interval adds a 6-byte DRI segment, and a
    // lone table saves 5 bytes of segment framing besides its 64 entries: 495 - 5 = 490. The scan
    // ends in its own FF D9, and the expected size leaves no room for another.
    const Case cases[] = {
        {"size bytes 0 mean 2048", JpegPayload(1, 50, 0, 0, {}, scan), 2048, 2048, false, 495 + 128},
        {"restart interval writes DRI", JpegPayload(65, 50, 40, 30, {0x00, 0x10, 0xFF, 0xFF}, scan), 320, 240, true,
         495 + 128 + 6},
        {"one in-band table", JpegPayload(1, 255, 40, 30, [] {
             Bytes t{0, 0, 0, 64};
             t.insert(t.end(), 64, 9);
             return t;
         }(), scan), 320, 240, false, 490 + 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = Jpeg();
        const auto frames = PushOne(*source, c.payload);
        ASSERT_EQ(frames.size(), 1u);
        const auto& video = static_cast<const VideoSourceFrame&>(*frames[0]);
        EXPECT_EQ(video.videoCodec, 3);
        EXPECT_EQ(video.frameType, 1);
        EXPECT_EQ(video.width, c.width);
        EXPECT_EQ(video.height, c.height);
        EXPECT_EQ(Contains(video, {0xFF, 0xDD, 0x00, 0x04}), c.dri);
        EXPECT_EQ(video.dataSize, c.headerBytes + scan.size());
    }
}

// Only 8-bit tables of 64 or 128 bytes wholly inside the packet are taken.
TEST(MjpegRtpSource, RefusesQuantisationTablesTheFormatDoesNotAllow)
{
    const Bytes scan{0x12, 0x34};
    // Q is 200 below, so these four bytes are read as the table header: a zero byte, the
    // precision, then a 16-bit length. 128 bytes follow each header, so the odd size, the zero
    // size and the 16-bit precision are refused for what they say, not for missing data.
    const Bytes headers[] = {
        {0, 0, 0, 100},  // odd size
        {0, 0, 0, 0},    // tables "sent before"
        {0, 0, 1, 0},    // 256 bytes
        {0, 1, 0, 128},  // 16-bit precision
        {0, 0, 0x40, 0}, // larger than the packet
    };
    for (const Bytes& header : headers) {
        auto source = Jpeg();
        Bytes extra = header;
        extra.insert(extra.end(), 128, 7);
        EXPECT_TRUE(PushOne(*source, JpegPayload(1, 200, 40, 30, extra, scan)).empty());
        EXPECT_TRUE(PushOne(*source, Bytes{1, 2, 3}).empty()); // shorter than the main header
    }
}

TEST(RtpMetaImageSource, ImageIdentifierFromTheExtension)
{
    auto source = Jpeg(true);
    // The identifier is big-endian: 0x0001E240 is 1 * 65536 + 226 * 256 + 64 = 123456.
    Extension id{0xFFDD, {0x00, 0x01, 0xE2, 0x40}};
    const auto frames = PushOne(*source, JpegPayload(1, 50, 40, 30, {}, {0x11}), &id);
    ASSERT_EQ(frames.size(), 1u);
    const auto& meta = static_cast<const MetadataSourceFrame&>(*frames[0]);
    EXPECT_EQ(meta.getMediaType(), 3);
    EXPECT_EQ(meta.metaDataType, 2);
    EXPECT_EQ(meta.imageId, 123456u);
    EXPECT_EQ(meta.data[0], 0xFF);
    EXPECT_EQ(meta.data[1], 0xD8);
}

TEST(MjpegRtpSource, StartOfFrameFromTheExtension)
{
    auto source = Jpeg();
    // Height comes before width in this segment: 0x02D0 is 720 and 0x0500 is 1280. The main header
    // of the packet says 320x240, so the expected size can only come from here.
    Bytes sof{0xFF, 0xC0, 0x00, 0x11, 0x08, 0x02, 0xD0, 0x05, 0x00, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03,
              0x11, 0x01};
    Extension ext{0xFFD8, sof};
    // The segment has 19 bytes, and MakeRtp divides by 4 to get the length in words. Unpadded, it
    // would announce 4 words, and the last 3 bytes would be taken for payload.
    ext.data.push_back(0); // pad to whole words
    const auto frames = PushOne(*source, JpegPayload(1, 50, 40, 30, {}, {0x11}), &ext);
    ASSERT_EQ(frames.size(), 1u);
    const auto& video = static_cast<const VideoSourceFrame&>(*frames[0]);
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_TRUE(Contains(video, sof));
}
