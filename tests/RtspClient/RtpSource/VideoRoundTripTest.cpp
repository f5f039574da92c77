// Elementary streams made by ffmpeg, packetised here as a camera would send
// them, depacketised, written out again and decoded by ffmpeg: the frames
// must decode to the same pictures as the source.

#include "Media/VideoSourceFrame.h"
#include "RtpSource/H264RtpSource.h"
#include "RtpSource/H265RtpSource.h"
#include "RtpSource/MjpegRtpSource.h"
#include "RtpTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Corvane::Rtsp;
using Corvane::Media::VideoSourceFrame;
using namespace RtpTest;

namespace {

struct Stream
{
    std::string path;
    std::vector<std::vector<Bytes>> accessUnits;
};

Stream MakeH26x(const CorvaneTest::TempDir& dir, bool h265, const std::string& size, int frames,
                const std::string& extra)
{
    Stream stream;
    stream.path = dir.file(h265 ? "source.h265" : "source.h264");
    // pools=1: x265's CPU-topology probe fails where /sys is not readable.
    const std::string codec = h265 ? "-c:v libx265 -x265-params pools=1:log-level=error:keyint=3:min-keyint=3" + extra +
                                         " -bsf:v hevc_metadata=aud=insert -f hevc"
                                   : "-c:v libx264 -g 3 -x264-params " + extra +
                                         " -bsf:v h264_metadata=aud=insert -f h264";
    const std::string data = MakeMedia("-f lavfi -i testsrc=size=" + size + ":rate=10 -frames:v " +
                                           std::to_string(frames) + " -pix_fmt yuv420p -preset ultrafast " + codec,
                                       stream.path);
    stream.accessUnits = GroupAccessUnits(SplitAnnexB(data), h265);
    return stream;
}

bool HasKeyUnit(const std::vector<Bytes>& units, bool h265)
{
    for (const Bytes& unit : units) {
        const int type = h265 ? (unit[0] >> 1) & 0x3F : unit[0] & 0x1F;
        if (h265 ? (type >= 16 && type <= 23) : type == 5)
            return true;
    }
    return false;
}

std::string Concatenate(const std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>>& frames)
{
    std::string out;
    for (const auto& frame : frames)
        out.append(reinterpret_cast<const char*>(frame->data.get()), frame->dataSize);
    return out;
}

template <typename Source>
std::shared_ptr<Source> MakeSource(const char* codec)
{
    auto source = std::make_shared<Source>();
    source->Initialize("rtsp://test/video", 0, nullptr, RtpSource::kVideoBufferCapacity);
    SdpMedia media;
    media.codecName = codec;
    media.clockRate = 90000;
    source->Setup(media);
    return source;
}

struct CodecCase
{
    bool h265;
    const char* codec;
};

void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.codec; }

class H26xRoundTrip : public testing::TestWithParam<CodecCase>
{
};

// 1080p with several slices per picture, fragmented into 1200-byte packets
// and across an RTP timestamp wrap: every access unit comes out as one
// frame, key frames exactly on IDR/IRAP pictures, the cropped picture size,
// times stepping 100 ms through the wrap, and the same decoded pictures.
TEST_P(H26xRoundTrip, MultiSliceFullHdFramesDecodeAsTheSource)
{
    const CodecCase& c = GetParam();
    CorvaneTest::TempDir dir;
    const Stream stream = MakeH26x(dir, c.h265, "1920x1080", 5, c.h265 ? ":slices=3" : "slices=4");
    ASSERT_EQ(stream.accessUnits.size(), 5u);
    const auto packets = c.h265 ? PacketizeH265(stream.accessUnits, 1200) : PacketizeH264(stream.accessUnits, 1200);

    std::shared_ptr<RtpSource> source = c.h265 ? std::shared_ptr<RtpSource>(MakeSource<H265RtpSource>(c.codec))
                                               : std::shared_ptr<RtpSource>(MakeSource<H264RtpSource>(c.codec));
    source->SetStartTime(1700000000000);
    const uint32_t nearWrap = 0xFFFFFFFFu - 3 * 9000;
    const auto frames = Feed(*source, packets, nearWrap, 9000);
    ASSERT_EQ(frames.size(), stream.accessUnits.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& video = static_cast<const VideoSourceFrame&>(*frames[i]);
        SCOPED_TRACE(i);
        EXPECT_EQ(video.videoCodec, c.h265 ? 1 : 2);
        EXPECT_EQ(video.frameType, HasKeyUnit(stream.accessUnits[i], c.h265) ? 1 : 2);
        EXPECT_EQ(video.width, 1920);
        EXPECT_EQ(video.height, 1080);
        EXPECT_EQ(video.sourceType, 1);
        EXPECT_EQ(video.timestampMsec, 1700000000000 + int64_t(i) * 100);
    }
    const std::string out = dir.file(c.h265 ? "out.h265" : "out.h264");
    CorvaneTest::WriteFile(out, Concatenate(frames));
    const char* format = c.h265 ? "hevc" : "h264";
    const auto expected = FrameMd5(stream.path, format);
    EXPECT_EQ(expected.size(), stream.accessUnits.size());
    EXPECT_EQ(FrameMd5(out, format), expected);
}

// A fragment lost in the middle of a picture drops that picture (and only
// it): no partial picture reaches the decoder, and the frame sequence jumps.
TEST_P(H26xRoundTrip, LostFragmentDropsOnlyItsPicture)
{
    const CodecCase& c = GetParam();
    CorvaneTest::TempDir dir;
    const Stream stream = MakeH26x(dir, c.h265, "320x240", 6, c.h265 ? "" : "slices=1");
    const auto packets = c.h265 ? PacketizeH265(stream.accessUnits, 200) : PacketizeH264(stream.accessUnits, 200);
    // The middle packet of the inner access unit with the most fragments.
    std::vector<std::vector<size_t>> byAu(stream.accessUnits.size());
    for (size_t i = 0; i < packets.size(); ++i)
        byAu[packets[i].accessUnit].push_back(i);
    size_t damaged = 1;
    for (size_t au = 1; au + 1 < byAu.size(); ++au)
        if (byAu[au].size() > byAu[damaged].size())
            damaged = au;
    ASSERT_GE(byAu[damaged].size(), 3u);
    const size_t lost = byAu[damaged][byAu[damaged].size() / 2];

    std::shared_ptr<RtpSource> source = c.h265 ? std::shared_ptr<RtpSource>(MakeSource<H265RtpSource>(c.codec))
                                               : std::shared_ptr<RtpSource>(MakeSource<H264RtpSource>(c.codec));
    const auto frames = Feed(*source, packets, 1000, 9000, [&](size_t i) { return i == lost; });
    ASSERT_EQ(frames.size(), stream.accessUnits.size() - 1);
    std::vector<int32_t> sequences, expectedSequences;
    for (size_t i = 0; i < frames.size(); ++i) {
        const size_t au = i < damaged ? i : i + 1;
        expectedSequences.push_back(int32_t(au + 1));
        std::string expected;
        for (const Bytes& unit : stream.accessUnits[au]) {
            expected.append("\0\0\0\1", 4);
            expected.append(unit.begin(), unit.end());
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(frames[i]->data.get()), frames[i]->dataSize), expected)
            << "frame " << i;
        sequences.push_back(frames[i]->frameSequence);
    }
    EXPECT_EQ(sequences, expectedSequences);
}

INSTANTIATE_TEST_SUITE_P(Codecs, H26xRoundTrip, testing::Values(CodecCase{false, "H264"}, CodecCase{true, "H265"}),
                         [](const auto& info) { return std::string(info.param.codec); });

TEST(MjpegRoundTrip, FramesDecodeAsTheSource)
{
    CorvaneTest::TempDir dir;
    const std::string source = dir.file("source.mjpeg");
    const auto jpegs = SplitJpegs(MakeMedia("-f lavfi -i testsrc=size=320x240:rate=10 -frames:v 4 "
                                            "-pix_fmt yuvj420p -c:v mjpeg -huffman default -f mjpeg",
                                            source));
    ASSERT_EQ(jpegs.size(), 4u);
    auto mjpeg = MakeSource<MjpegRtpSource>("JPEG");
    const auto frames = Feed(*mjpeg, PacketizeJpeg(jpegs, 1000, true), 0, 9000);
    ASSERT_EQ(frames.size(), 4u);
    for (const auto& frame : frames) {
        const auto& video = static_cast<const VideoSourceFrame&>(*frame);
        EXPECT_EQ(video.videoCodec, 3);
        EXPECT_EQ(video.frameType, 1);
        EXPECT_EQ(video.width, 320);
        EXPECT_EQ(video.height, 240);
    }
    const std::string out = dir.file("out.mjpeg");
    CorvaneTest::WriteFile(out, Concatenate(frames));
    EXPECT_EQ(FrameMd5(out, "mjpeg"), FrameMd5(source, "mjpeg"));
}

} // namespace
