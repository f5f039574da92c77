/*
 * Feeds hand-made RTP payloads to the H.264 and H.265 sources and compares the frames that come
 * out, byte for byte, with the expected Annex B data. Small builders make the aggregated and
 * fragmented payloads, Source creates the depacketizer through the factory as if from an SDP, and
 * Steps pushes the packets and collects the frames. The cases centre on two questions: where a
 * picture ends, and when parameter sets are put in front of a key frame.
 */
#include "Media/VideoSourceFrame.h"
#include "RtpSource/H264RtpSource.h"
#include "RtpSource/H265RtpSource.h"
#include "RtpSource/RtpSourceFactory.h"
#include "RtpTestSupport.h"
#include "Util/Base64.h"

#include <gtest/gtest.h>

using namespace Corvane::Rtsp;
using Corvane::Media::MediaSourceFrameBase;
using Corvane::Media::VideoSourceFrame;
using namespace RtpTest;

namespace {

// SPS and PPS in Base64, separated by a comma as the SDP attribute carries them. Tests that need
// the units alone decode the two halves separately.
const char* kH264Sprop = "Z2QADKzZQUH7ARAAAAMAEAAAAwFA8UKZYA==,aOvjyyLA"; // 320x240
const char* kH265Vps = "QAEMAf//AWAAAAMAkAAAAwAAAwA8lZgJ";
const char* kH265Sps = "QgEBAWAAAAMAkAAAAwAAAwA8oAoIDxZZWaSTK8BaAgAAAwACAAADABQQ";
const char* kH265Pps = "RAHBcrRiQA==";

Bytes Unit(const std::string& base64)
{
    const std::string bytes = Base64Decode(base64);
    return Bytes(bytes.begin(), bytes.end());
}

// The expected form of a frame: each unit behind a four-byte start code. The explicit length 4 is
// needed because the literal begins with zero bytes.
std::string AnnexB(std::initializer_list<Bytes> units)
{
    std::string out;
    for (const Bytes& unit : units) {
        out.append("\0\0\0\1", 4);
        out.append(unit.begin(), unit.end());
    }
    return out;
}

// Feeds raw payloads with explicit marker and timestamp; consecutive sequence
// numbers from 1. Returns the frames pulled along the way.
struct Step
{
    Bytes payload;
    bool marker;
    uint32_t timestamp;
};

std::vector<std::shared_ptr<MediaSourceFrameBase>> Steps(RtpSource& source, const std::vector<Step>& steps,
                                                       uint16_t firstSeq = 1)
{
    std::vector<std::shared_ptr<MediaSourceFrameBase>> frames;
    uint16_t seq = firstSeq;
    for (const Step& step : steps) {
        // Payload type 96 is the one Source puts into the SDP media.
        Bytes packet = MakeRtp({seq++, step.timestamp, step.marker, 96}, step.payload);
        source.Push(packet.data(), packet.size());
        EXPECT_TRUE(source.checkInvariants());
        // One packet can complete two frames: in the "missing marker" case the last packet's new
        // timestamp closes the picture before it, and its own marker closes the next. Hence a loop
        // and not a single Pull.
        while (auto frame = source.Pull())
            frames.push_back(frame);
    }
    return frames;
}

std::string Data(const MediaSourceFrameBase& frame)
{
    return std::string(reinterpret_cast<const char*>(frame.data.get()), frame.dataSize);
}

// The cast is unchecked, so pass only frames that came from a video source.
const VideoSourceFrame& Video(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    return static_cast<const VideoSourceFrame&>(*frame);
}

std::shared_ptr<RtpSource> Source(const char* codec, std::map<std::string, std::string> fmtp = {})
{
    SdpMedia media;
    media.codecName = codec;
    media.payloadType = 96;
    media.clockRate = 90000;
    media.fmtp = std::move(fmtp);
    return CreateRtpSource(media, "rtsp://t/v", 0, nullptr);
}

// Builds a STAP-A payload: type 24 in the header byte 0x78, then each unit behind its 16-bit
// big-endian size.
Bytes Stap(std::initializer_list<Bytes> units)
{
    Bytes out{0x78};
    for (const Bytes& unit : units) {
        out.push_back(uint8_t(unit.size() >> 8));
        out.push_back(uint8_t(unit.size()));
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

// Cuts bytes [from, to) of a unit into one FU-A fragment. The unit's header byte is not copied but
// split: its upper bits go into the first byte, its type into the second. So the first fragment
// starts at 1, and for kIdr1 (0x65) with the start bit the two bytes are 0x7C 0x85.
Bytes FuA(const Bytes& unit, size_t from, size_t to, bool start, bool end)
{
    Bytes out{uint8_t((unit[0] & 0xE0) | 28), uint8_t((start ? 0x80 : 0) | (end ? 0x40 : 0) | (unit[0] & 0x1F))};
    out.insert(out.end(), unit.begin() + from, unit.begin() + to);
    return out;
}

// The byte after the header tells the slices apart. Its top bit is set in kIdr1 and kSlice, which
// means first macroblock 0 and so a new picture; it is clear in kIdr2 and kSlice2, which continue
// one.
const Bytes kIdr1{0x65, 0x88, 0x80, 0x10, 0x01};
const Bytes kIdr2{0x65, 0x00, 0x44, 0x20, 0x02};
const Bytes kSlice{0x41, 0x9a, 0x02, 0x03};
const Bytes kSlice2{0x41, 0x00, 0x04, 0x05};

} // namespace

TEST(H264RtpSource, StapParameterSetsLeadTheKeyFrame)
{
    // Created without SDP parameter sets, so the 320x240 checked below can only come from the SPS
    // inside the STAP-A.
    auto source = Source("H264");
    const Bytes sps = Unit("Z2QADKzZQUH7ARAAAAMAEAAAAwFA8UKZYA==");
    const Bytes pps = Unit("aOvjyyLA");
    // The previous picture ended with an FU-A end fragment.
    const auto frames = Steps(*source, {{FuA(kSlice, 1, 3, true, false), false, 0},
                                      {FuA(kSlice, 3, 4, false, true), true, 0},
                                      {Stap({sps, pps}), false, 3000},
                                      {kIdr1, true, 3000}});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Data(*frames[0]), AnnexB({kSlice}));
    EXPECT_EQ(Video(frames[0]).frameType, 2);
    // The aggregate arrives without a marker after a finished picture, so its units must wait for
    // the IDR slice and form one frame with it. Frame type 1 is a key frame here, 2 is not.
    EXPECT_EQ(Data(*frames[1]), AnnexB({sps, pps, kIdr1}));
    EXPECT_EQ(Video(frames[1]).frameType, 1);
    EXPECT_EQ(Video(frames[1]).width, 320);
    EXPECT_EQ(Video(frames[1]).height, 240);
}

TEST(H264RtpSource, SdpParameterSetsUntilTheStreamSendsItsOwn)
{
    auto source = Source("H264", {{"sprop-parameter-sets", kH264Sprop}});
    const Bytes sps = Unit("Z2QADKzZQUH7ARAAAAMAEAAAAwFA8UKZYA==");
    const Bytes pps = Unit("aOvjyyLA");
    // The SPS and PPS sent in-band are the same as those from the SDP, so a needless insertion
    // would show up as a second copy in the third or fourth frame.
    const auto frames = Steps(*source, {{kIdr1, false, 0},
                                      {kIdr2, true, 0}, // two slices: one frame, parameter sets once
                                      {kSlice, true, 3000},
                                      {sps, false, 6000},
                                      {pps, false, 6000},
                                      {kIdr1, true, 6000},
                                      {kIdr1, true, 9000}}); // in-band SPS seen: nothing inserted
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(Data(*frames[0]), AnnexB({sps, pps, kIdr1, kIdr2}));
    EXPECT_EQ(Video(frames[0]).width, 320);
    EXPECT_EQ(Video(frames[0]).frameType, 1);
    EXPECT_EQ(Data(*frames[1]), AnnexB({kSlice}));
    EXPECT_EQ(Data(*frames[2]), AnnexB({sps, pps, kIdr1}));
    EXPECT_EQ(Data(*frames[3]), AnnexB({kIdr1}));
}

TEST(H264RtpSource, FrameBoundaries)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> frames;
    };
    // Each case starts with a fresh source. In the truncated STAP-A, the size field says 9 but two
    // bytes follow; those two are kept as a shortened unit and not thrown away.
    const Case cases[] = {
        {"FU-A without its start is dropped until a frame start",
         {{FuA(kIdr1, 2, 4, false, false), false, 0}, {FuA(kIdr1, 4, 5, false, true), true, 0}, {kSlice, true, 3000}},
         {AnnexB({kSlice})}},
        {"FU-A end without the marker does not complete the picture",
         {{FuA(kIdr1, 1, 3, true, false), false, 0}, {FuA(kIdr1, 3, 5, false, true), false, 0}, {kIdr2, true, 0}},
         {AnnexB({kIdr1, kIdr2})}},
        {"a marked SPS alone ends nothing",
         {{Unit("Z2QADKzZQUH7ARAAAAMAEAAAAwFA8UKZYA=="), true, 0}, {kIdr1, true, 0}},
         {AnnexB({Unit("Z2QADKzZQUH7ARAAAAMAEAAAAwFA8UKZYA=="), kIdr1})}},
        // Device quirk (MissingMarker): a sender that never marks the last
        // packet; a new timestamp ends the picture in progress.
        {"missing marker", {{kSlice, false, 0}, {kSlice2, false, 0}, {kSlice, false, 3000}, {kSlice, true, 6000}},
         {AnnexB({kSlice, kSlice2}), AnnexB({kSlice}), AnnexB({kSlice})}},
        {"empty payloads and short fragments are refused", {{{}, true, 0}, {{0x7C}, true, 0}, {kSlice, true, 0}},
         {AnnexB({kSlice})}},
        {"STAP-A with a truncated size", {{{0x78, 0x00, 0x09, 0x41, 0x01}, true, 0}}, {AnnexB({{0x41, 0x01}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = Source("H264");
        const auto frames = Steps(*source, c.steps);
        // Must stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(frames.size(), c.frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(Data(*frames[i]), c.frames[i]) << i;
    }
}

TEST(H265RtpSource, MarkerEndsTheFrameAndSdpParameterSetsLeadTheFirstKeyFrame)
{
    auto source = Source("H265", {{"sprop-vps", kH265Vps}, {"sprop-sps", kH265Sps}, {"sprop-pps", kH265Pps}});
    const Bytes idr{0x26, 0x01, 0xAF, 0x10};  // IDR_W_RADL
    const Bytes trail{0x02, 0x01, 0xD0, 0x20}; // TRAIL_R
    // The first packet's sequence number is not 1: the parameter sets stay.
    const auto frames = Steps(*source, {{idr, false, 0}, {idr, true, 0}, {trail, true, 3000}, {idr, true, 6000}}, 700);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Data(*frames[0]), AnnexB({Unit(kH265Vps), Unit(kH265Sps), Unit(kH265Pps), idr, idr}));
    EXPECT_EQ(Video(frames[0]).frameType, 1);
    EXPECT_EQ(Video(frames[0]).width, 320);
    EXPECT_EQ(Video(frames[0]).height, 240);
    EXPECT_EQ(Video(frames[0]).videoCodec, 1);
    EXPECT_EQ(Data(*frames[1]), AnnexB({trail}));
    EXPECT_EQ(Video(frames[1]).frameType, 2);
    EXPECT_EQ(Data(*frames[2]), AnnexB({Unit(kH265Vps), Unit(kH265Sps), Unit(kH265Pps), idr}));
}

TEST(H265RtpSource, DecodingOrderNumbersAreRemoved)
{
    // The blanks around the 2 are deliberate: the value must still be read as a number above zero,
    // which switches on the order-number fields.
    auto source = Source("H265", {{"sprop-max-don-diff", " 2 "}});
    ASSERT_TRUE(std::static_pointer_cast<H265RtpSource>(source)->DonlPresent());
    const Bytes vps{0x40, 0x01, 0x0C}, sps{0x42, 0x01, 0x01}, pps{0x44, 0x01, 0xC1};
    const Bytes idr{0x26, 0x01, 0xAF, 0x10, 0x11};
    const Bytes trail{0x02, 0x01, 0xD0};
    // AP: header, DONL, size+unit, DOND, size+unit, DOND, size+unit.
    Bytes ap{0x60, 0x01, 0x00, 0x05, 0x00, 0x03};
    ap.insert(ap.end(), vps.begin(), vps.end());
    ap.insert(ap.end(), {0x00, 0x00, 0x03});
    ap.insert(ap.end(), sps.begin(), sps.end());
    ap.insert(ap.end(), {0x00, 0x00, 0x03});
    ap.insert(ap.end(), pps.begin(), pps.end());
    // FU of the IDR: start with DONL, then the end.
    const Bytes fuStart{0x62, 0x01, 0x80 | 19, 0x00, 0x06, 0xAF, 0x10};
    const Bytes fuEnd{0x62, 0x01, 0x40 | 19, 0x00, 0x07, 0x11};
    // Single unit with DONL.
    const Bytes single{0x02, 0x01, 0x00, 0x08, 0xD0};
    const auto frames = Steps(*source, {{ap, false, 0}, {fuStart, false, 0}, {fuEnd, true, 0}, {single, true, 3000}});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Data(*frames[0]), AnnexB({vps, sps, pps, idr}));
    EXPECT_EQ(Video(frames[0]).frameType, 1);
    EXPECT_EQ(Data(*frames[1]), AnnexB({trail}));
}
