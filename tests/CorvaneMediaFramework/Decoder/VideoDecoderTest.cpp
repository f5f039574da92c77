#include "Decoder/VideoDecoder.h"
#include "Decoder/VideoScaler.h"
#include "DecoderManager/DecoderManager.h"

#include "../Support/FakeHardware.h"
#include "../Support/MediaFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <atomic>

using namespace Corvane::Media;
using namespace CorvaneMediaTest;

namespace {

const std::string kSource = "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -pix_fmt yuv420p ";

std::string h264Fixture()
{
    return Fixture("h264.h264", kSource + "-c:v libx264 -bf 0 -g 25");
}

std::unique_ptr<DecoderManager> softwareManager()
{
    return std::make_unique<DecoderManager>(std::make_shared<FakeProbe>(std::set<int>{}), nullptr);
}

// A stand-in "hardware" decoder: FFmpeg's software decoder underneath, but
// it counts the packets each path sees and fails with AVERROR_EXTERNAL on
// demand, as a lost device does.
class FakeHardwareBackend : public FFmpegVideoDecoderBackend
{
public:
    int createDevice(int, AVBufferRef** device) override
    {
        *device = nullptr; // no device: pictures arrive in system memory
        return 0;
    }
    const AVCodec* findDecoder(int, int codecId) override
    {
        return avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    }
    int sendPacket(int method, AVCodecContext* context, const AVPacket* packet) override
    {
        if (method != DecodeSW) {
            ++hardwarePackets;
            if (failHardware)
                return AVERROR_EXTERNAL;
        } else {
            ++softwarePackets;
        }
        // A decoder with pictures waiting refuses a packet until they are
        // taken out: every other send here.
        if (refuseEveryOtherSend && packet && (refused = !refused))
            return AVERROR(EAGAIN);
        const int ret = avcodec_send_packet(context, packet);
        if (ret >= 0 && packet)
            ++acceptedPackets;
        return ret;
    }
    std::atomic<bool> failHardware{false};
    int hardwarePackets = 0;
    int softwarePackets = 0;
    int acceptedPackets = 0; // sends FFmpeg took, each a decoded packet
    bool refuseEveryOtherSend = false;
    bool refused = false;
};

struct Decoded
{
    std::vector<std::string> sums;
    std::vector<int> results;
};

// The picture's bytes as a raw video file holds them (planes one after the
// other, rows without padding), whether it owns its planes or shares the
// decoder's.
std::string rawMd5(const VideoOutputFrame& picture)
{
    const auto format = static_cast<AVPixelFormat>(picture.pixelFormat);
    std::vector<uint8_t> raw(static_cast<size_t>(av_image_get_buffer_size(format, picture.width, picture.height, 1)));
    av_image_copy_to_buffer(raw.data(), static_cast<int>(raw.size()), picture.planes, picture.lineSizes, format,
                            picture.width, picture.height, 1);
    return Md5Hex(raw.data(), raw.size());
}

Decoded decodeAll(VideoDecoder& decoder, const std::vector<std::shared_ptr<VideoSourceFrame>>& packets,
                  bool keep = true, int width = 0, int height = 0)
{
    Decoded decoded;
    for (const auto& packet : packets) {
        std::shared_ptr<VideoOutputFrame> out;
        std::string error;
        decoded.results.push_back(decoder.decodeStart(packet, out, keep, width, height, false, error));
        if (out)
            decoded.sums.push_back(rawMd5(*out));
    }
    return decoded;
}

} // namespace

TEST(VideoDecoder, SoftwareDecodeOfEveryCodecEqualsFfmpeg)
{
    struct Case
    {
        const char* file;
        std::string arguments;
    };
    const Case cases[] = {
        {"h264.h264", kSource + "-c:v libx264 -bf 0 -g 25"},
        {"h265.hevc", kSource + "-c:v libx265 -x265-params pools=1:bframes=0:log-level=error"},
        {"mjpeg.avi", kSource + "-c:v mjpeg -pix_fmt yuvj420p"},
        {"mpeg4.avi", kSource + "-c:v mpeg4 -bf 0"},
        {"vp8.webm", kSource + "-c:v libvpx -b:v 500k"},
        {"vp9.webm", kSource + "-c:v libvpx-vp9 -b:v 500k -deadline realtime -cpu-used 8"},
        {"av1.mkv", kSource + "-c:v libaom-av1 -cpu-used 8 -row-mt 1 -b:v 300k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Fixture(c.file, c.arguments);
        ASSERT_FALSE(path.empty());
        const auto expected = FrameMd5(path);
        ASSERT_EQ(expected.size(), 50u);
        auto manager = softwareManager();
        VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
        const Decoded decoded = decodeAll(decoder, VideoPackets(path));
        ASSERT_FALSE(decoded.sums.empty());
        // Pictures still inside a decoder with a delay stay there; every
        // picture handed out equals ffmpeg's, in order.
        EXPECT_GE(decoded.sums.size(), expected.size() - 2);
        for (size_t i = 0; i < decoded.sums.size(); ++i)
            ASSERT_EQ(decoded.sums[i], expected[i]) << "frame " << i;
    }
}

TEST(VideoDecoder, LeadingNonKeyFramesWaitForTheFirstKeyFrame)
{
    auto packets = VideoPackets(h264Fixture());
    ASSERT_GE(packets.size(), 30u);
    auto manager = softwareManager();
    VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
    // Start in the middle of the first group of pictures.
    std::vector<std::shared_ptr<VideoSourceFrame>> tail(packets.begin() + 5, packets.end());
    const Decoded decoded = decodeAll(decoder, tail);
    for (size_t i = 0; i < 20; ++i) // frames 5..24 precede the key frame 25
        EXPECT_EQ(decoded.results[i], DecodeFailed) << i;
    EXPECT_EQ(decoded.results[20], DecodeSuccess);
    EXPECT_EQ(decoded.sums.size(), 25u);
}

TEST(VideoDecoder, SizeChangeOnANonKeyFrameClosesUntilTheNextKeyFrame)
{
    auto packets = VideoPackets(h264Fixture());
    auto manager = softwareManager();
    VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
    std::shared_ptr<VideoOutputFrame> out;
    std::string error;
    ASSERT_EQ(decoder.decodeStart(packets[0], out, true, 0, 0, false, error), DecodeSuccess);
    ASSERT_TRUE(out);

    auto resized = std::make_shared<VideoSourceFrame>(packets[1]->data.get(), packets[1]->dataSize);
    resized->videoCodec = packets[1]->videoCodec;
    resized->frameType = 2;
    resized->width = 640;
    resized->height = 480;
    out.reset();
    EXPECT_EQ(decoder.decodeStart(resized, out, true, 0, 0, false, error), DecodeFailed);
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_FALSE(out);
    EXPECT_EQ(decoder.decodeStart(packets[2], out, true, 0, 0, false, error), DecodeFailed);
    EXPECT_EQ(decoder.decodeStart(packets[25], out, true, 0, 0, false, error), DecodeSuccess);
    EXPECT_TRUE(decoder.isOpen());
}

TEST(VideoDecoder, ScalesToTheWantedSize)
{
    auto packets = VideoPackets(h264Fixture());
    auto manager = softwareManager();
    VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
    std::shared_ptr<VideoOutputFrame> out;
    std::string error;
    ASSERT_EQ(decoder.decodeStart(packets[0], out, false, 160, 120, false, error), DecodeSuccess);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 160);
    EXPECT_EQ(out->height, 120);
    auto original = decoder.getLastOriginalVideoImage();
    ASSERT_TRUE(original);
    EXPECT_EQ(original->width, 320);
}

TEST(VideoDecoder, ThreadCountsFollowPictureSize)
{
    struct Case
    {
        AVCodecID codec;
        int64_t pixels;
        bool lowDelay;
        int threads;
    };
    const Case cases[] = {
        {AV_CODEC_ID_HEVC, 3840 * 2160, false, 6}, {AV_CODEC_ID_H264, 3840 * 2160, false, 3},
        {AV_CODEC_ID_H264, 1920 * 1080, false, 2}, {AV_CODEC_ID_H264, 1280 * 720, false, 1}, {AV_CODEC_ID_HEVC, 2560 * 1440, false, 2},
        {AV_CODEC_ID_HEVC, 3840 * 2160, true, 1},  {AV_CODEC_ID_H264, 7680 * 4320, false, 6},
        {AV_CODEC_ID_HEVC, 7680 * 4320, false, 8}, {AV_CODEC_ID_H264, 4096 * 3000, false, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoDecoder::threadCountFor(c.codec, c.pixels, c.lowDelay), c.threads) << c.pixels;
}

// A 1080p H.264 stream decodes on two threads, yet each picture leaves the
// decoder with its own packet: no frame of delay for a live tile.
TEST(VideoDecoder, TwoThreadH264PicturesLeaveWithTheirPacket)
{
    auto packets = VideoPackets(Fixture(
        "h264-1080p.h264", "-f lavfi -i testsrc=size=1920x1080:rate=30:duration=0.3 -pix_fmt yuv420p -c:v libx264 "
                           "-preset ultrafast -bf 0 -g 30"));
    ASSERT_GE(packets.size(), 5u);
    auto manager = softwareManager();
    VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
    for (size_t i = 0; i < packets.size(); ++i) {
        packets[i]->timestampMsec = static_cast<int64_t>(i) * 33;
        std::shared_ptr<VideoOutputFrame> out;
        std::string error;
        ASSERT_EQ(decoder.decodeStart(packets[i], out, false, 480, 270, false, error), DecodeSuccess) << i;
        ASSERT_TRUE(out) << i;
        EXPECT_EQ(out->timestamp, packets[i]->timestampMsec);
        EXPECT_EQ(out->width, 480);
    }
    EXPECT_EQ(decoder.threadCount(), 2);
}

TEST(VideoDecoder, FailingHardwareFallsBackToSoftwareAndKeepsDecoding)
{
    const std::string path = h264Fixture();
    auto packets = VideoPackets(path);
    const auto expected = FrameMd5(path);
    DecoderManager manager(std::make_shared<FakeProbe>(std::set<int>{DecodeCUVID}), nullptr);
    manager.setUseHardwareDecoding(true);
    manager.setCudaChannelCount(16);
    auto backend = std::make_shared<FakeHardwareBackend>();
    VideoDecoder decoder(nullptr, false, false, &manager, backend);

    std::vector<std::string> sums;
    std::vector<int> methods;
    for (size_t i = 0; i < packets.size(); ++i) {
        if (i == 10)
            backend->failHardware = true;
        std::shared_ptr<VideoOutputFrame> out;
        std::string error;
        decoder.decodeStart(packets[i], out, true, 0, 0, false, error);
        methods.push_back(decoder.method());
        if (out)
            sums.push_back(rawMd5(*out));
    }
    EXPECT_EQ(methods[0], DecodeCUVID);
    EXPECT_EQ(methods[9], DecodeCUVID);
    EXPECT_EQ(methods[10], DecodeSW);
    EXPECT_EQ(backend->hardwarePackets, 11);
    EXPECT_GT(backend->softwarePackets, 0);
    // The CUVID budget shrank to two channels below its use (none left).
    EXPECT_LE(manager.totalPixels(DecodeCUVID), 0);
    // Hardware pictures before the failure, software pictures from the next
    // key frame on, all equal to ffmpeg's.
    ASSERT_EQ(sums.size(), 10u + 25u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(sums[i], expected[i]);
    for (size_t i = 0; i < 25; ++i)
        EXPECT_EQ(sums[10 + i], expected[25 + i]);
    decoder.release();
    EXPECT_EQ(manager.usedPixels(DecodeCUVID), 0);
    EXPECT_EQ(manager.totalPixel(), 0);
}

// Key frames alone (fast or reverse playback, snapshots) in low-delay
// mode: each key frame's packet goes into the decoder once and each picture
// comes out once, in order. Without reordering a key frame's picture leaves
// with its packet; with B-frames the decoder holds pictures back by the
// stream's reordering depth (two for x264's B-pyramid), never more.
TEST(VideoDecoder, LowDelayKeyFramesAreDecodedOnceAndShownOnce)
{
    struct Case
    {
        const char* file;
        const char* arguments;
        size_t heldBack;
    };
    const Case cases[] = {
        {"h264-keys-nob.h264", "-c:v libx264 -bf 0 -g 5 -sc_threshold 0", 0},
        {"h264-keys-bframe.h264", "-c:v libx264 -bf 1 -g 5 -sc_threshold 0", 1},
        {"h264-keys-bframes.h264", "-c:v libx264 -bf 2 -g 5 -sc_threshold 0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Fixture(c.file, kSource + c.arguments);
        ASSERT_FALSE(path.empty());
        const auto packets = VideoPackets(path);
        const auto expected = FrameMd5(path);
        ASSERT_EQ(expected.size(), packets.size());
        auto manager = softwareManager();
        auto backend = std::make_shared<FakeHardwareBackend>();
        VideoDecoder decoder(nullptr, true, false, manager.get(), backend);
        // Closed groups of pictures: a key frame is shown at its place in
        // the decoding order.
        std::vector<std::string> keySums;
        std::vector<std::string> shown;
        for (size_t i = 0; i < packets.size(); ++i) {
            if (packets[i]->frameType != static_cast<int>(VideoFrameType::KeyFrame))
                continue;
            keySums.push_back(expected[i]);
            std::shared_ptr<VideoOutputFrame> out;
            std::string error;
            ASSERT_EQ(decoder.decodeStart(packets[i], out, true, 0, 0, true, error), DecodeSuccess) << i;
            EXPECT_EQ(backend->acceptedPackets, static_cast<int>(keySums.size())) << i;
            EXPECT_EQ(out != nullptr, keySums.size() > c.heldBack) << i;
            if (out)
                shown.push_back(rawMd5(*out));
        }
        ASSERT_EQ(keySums.size(), 10u);
        ASSERT_EQ(shown.size(), keySums.size() - c.heldBack);
        for (size_t k = 0; k < shown.size(); ++k)
            EXPECT_EQ(shown[k], keySums[k]) << "key frame " << k;
    }
}

// A packet refused with EAGAIN goes in once more after the decoder was
// asked for its pictures: none is lost, none decoded twice.
TEST(VideoDecoder, APacketRefusedForNowIsSentOnceMore)
{
    const std::string path = h264Fixture();
    const auto packets = VideoPackets(path);
    const auto expected = FrameMd5(path);
    auto manager = softwareManager();
    auto backend = std::make_shared<FakeHardwareBackend>();
    backend->refuseEveryOtherSend = true;
    VideoDecoder decoder(nullptr, false, false, manager.get(), backend);
    const Decoded decoded = decodeAll(decoder, packets);
    EXPECT_EQ(backend->acceptedPackets, static_cast<int>(packets.size()));
    EXPECT_EQ(backend->softwarePackets, 2 * static_cast<int>(packets.size()));
    EXPECT_EQ(decoded.sums, expected);
}

TEST(VideoDecoder, IFrameModeDecodesKeyFramesOnly)
{
    auto packets = VideoPackets(h264Fixture());
    auto manager = softwareManager();
    VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
    std::shared_ptr<VideoOutputFrame> out;
    std::string error;
    ASSERT_EQ(decoder.decodeStart(packets[0], out, true, 0, 0, false, error), DecodeSuccess);
    for (int i = 0; i < 20; ++i)
        manager->checkCpuUsage(99, 0, 0, 50);
    ASSERT_TRUE(manager->isIFrameMode());
    out.reset();
    EXPECT_EQ(decoder.decodeStart(packets[1], out, true, 0, 0, false, error), DecodeFailed);
    EXPECT_FALSE(out);
    EXPECT_EQ(decoder.decodeStart(packets[25], out, true, 0, 0, false, error), DecodeSuccess);
    EXPECT_TRUE(out);
}

// Paused, a frame is decoded even for key frames only, while every frame
// since the key frame went in; once one was passed over, only the next key
// frame is.
TEST(VideoDecoder, PausedFramesWithTheirReferencesAreDecodedInIFrameMode)
{
    auto packets = VideoPackets(h264Fixture());
    ASSERT_GE(packets.size(), 27u);
    auto manager = softwareManager();
    VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
    std::shared_ptr<VideoOutputFrame> out;
    std::string error;
    ASSERT_EQ(decoder.decodeStart(packets[0], out, true, 0, 0, true, error), DecodeSuccess);
    for (int i = 0; i < 20; ++i)
        manager->checkCpuUsage(99, 0, 0, 50);
    ASSERT_TRUE(manager->isIFrameMode());
    decoder.setShownWhilePaused(true);
    EXPECT_EQ(decoder.decodeStart(packets[1], out, true, 0, 0, true, error), DecodeSuccess);
    EXPECT_EQ(decoder.lastSkip(), VideoDecoder::DecodeSkip::None);
    decoder.setShownWhilePaused(false);
    decoder.decodeStart(packets[2], out, true, 0, 0, true, error);
    EXPECT_EQ(decoder.lastSkip(), VideoDecoder::DecodeSkip::KeyFramesOnly);
    decoder.setShownWhilePaused(true);
    decoder.decodeStart(packets[3], out, true, 0, 0, true, error);
    EXPECT_EQ(decoder.lastSkip(), VideoDecoder::DecodeSkip::KeyFramesOnly);
    EXPECT_EQ(decoder.decodeStart(packets[25], out, true, 0, 0, true, error), DecodeSuccess);
    EXPECT_EQ(decoder.decodeStart(packets[26], out, true, 0, 0, true, error), DecodeSuccess);
    EXPECT_EQ(decoder.lastSkip(), VideoDecoder::DecodeSkip::None);
}

// A stream may declare any size (an MJPEG header up to 65535 x 65535):
// beyond the bound the decoder is not opened, the manager's budgets never
// see the size, and the failure says why (once per size in the log).
TEST(VideoDecoder, PicturesBeyondTheBoundAreRefused)
{
    auto packets = VideoPackets(h264Fixture());
    ASSERT_FALSE(packets.empty());
    struct Case
    {
        int width, height;
        bool opens;
    } const cases[] = {{65535, 65535, false}, {16000, 16000, false}, {8192, 8192, false}, {7681, 4320, false},
                       {320, 240, true}};
    for (const Case& c : cases) {
        auto manager = std::make_unique<DecoderManager>(std::make_shared<FakeProbe>(std::set<int>{DecodeCUVID}),
                                                        nullptr);
        manager->setUseHardwareDecoding(true);
        VideoDecoder decoder(nullptr, false, false, manager.get(), std::make_shared<FakeHardwareBackend>());
        auto declared = std::make_shared<VideoSourceFrame>(packets[0]->data.get(), packets[0]->dataSize);
        declared->videoCodec = packets[0]->videoCodec;
        declared->frameType = packets[0]->frameType;
        declared->width = c.width;
        declared->height = c.height;
        std::shared_ptr<VideoOutputFrame> out;
        std::string error;
        const int result = decoder.decodeStart(declared, out, true, 0, 0, false, error);
        EXPECT_EQ(result == DecodeSuccess, c.opens) << c.width << "x" << c.height;
        EXPECT_EQ(decoder.isOpen(), c.opens) << c.width << "x" << c.height;
        if (!c.opens) {
            EXPECT_EQ(error, "picture too large") << c.width << "x" << c.height;
            EXPECT_EQ(manager->totalPixel(), 0) << c.width << "x" << c.height;
            EXPECT_EQ(manager->usedPixels(DecodeCUVID), 0) << c.width << "x" << c.height;
        }
        decoder.release();
        EXPECT_EQ(manager->totalPixel(), 0) << c.width << "x" << c.height;
        EXPECT_EQ(manager->usedPixels(DecodeCUVID), 0) << c.width << "x" << c.height;
    }
}

// Frames passed over on purpose say so; a real failure carries FFmpeg's
// reason instead of an empty message.
TEST(VideoDecoder, EveryFrameWithoutAPictureSaysWhy)
{
    auto packets = VideoPackets(h264Fixture());
    ASSERT_GE(packets.size(), 30u);
    auto manager = softwareManager();
    VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
    std::shared_ptr<VideoOutputFrame> out;
    std::string error;
    EXPECT_EQ(decoder.decodeStart(packets[3], out, true, 0, 0, false, error), DecodeFailed);
    EXPECT_EQ(decoder.lastSkip(), VideoDecoder::DecodeSkip::WaitingForKeyFrame);
    EXPECT_EQ(error, "waiting for a key frame");
    error.clear();
    ASSERT_EQ(decoder.decodeStart(packets[0], out, true, 0, 0, false, error), DecodeSuccess);
    EXPECT_EQ(decoder.lastSkip(), VideoDecoder::DecodeSkip::None);
    for (int i = 0; i < 20; ++i)
        manager->checkCpuUsage(99, 0, 0, 50);
    ASSERT_TRUE(manager->isIFrameMode());
    EXPECT_EQ(decoder.decodeStart(packets[1], out, true, 0, 0, false, error), DecodeFailed);
    EXPECT_EQ(decoder.lastSkip(), VideoDecoder::DecodeSkip::KeyFramesOnly);
    EXPECT_EQ(error, "key frames only");
    manager->switchFullFrameMode();

    // Bytes that are no picture at all.
    const uint8_t garbage[64] = {0, 0, 1, 0x65, 0xff, 0xff, 0xff, 0xff};
    auto broken = std::make_shared<VideoSourceFrame>(garbage, sizeof garbage);
    broken->videoCodec = packets[2]->videoCodec;
    broken->frameType = packets[2]->frameType;
    broken->width = packets[2]->width;
    broken->height = packets[2]->height;
    error.clear();
    const int result = decoder.decodeStart(broken, out, true, 0, 0, false, error);
    if (result != DecodeSuccess) {
        EXPECT_EQ(decoder.lastSkip(), VideoDecoder::DecodeSkip::None);
        EXPECT_FALSE(error.empty());
    }
}

// A picture shown at half its width and height or less skips the deblocking
// filter; the choice follows the tile's size at key frames only, so a tile
// that grows keeps decoding its group of pictures as it began.
TEST(VideoDecoder, SmallTilesSkipTheLoopFilterFromAKeyFrameOn)
{
    auto packets = VideoPackets(h264Fixture()); // 320x240, a key frame every 25 frames
    ASSERT_GE(packets.size(), 30u);
    struct Case
    {
        bool keep;
        int width;
        int height;
        bool skips;
    };
    const Case cases[] = {
        {true, 0, 0, false}, {false, 320, 240, false}, {false, 200, 150, false},
        {false, 160, 120, true}, {false, 80, 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto manager = softwareManager();
        VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
        std::shared_ptr<VideoOutputFrame> out;
        std::string error;
        ASSERT_EQ(decoder.decodeStart(packets[0], out, c.keep, c.width, c.height, false, error), DecodeSuccess);
        EXPECT_EQ(decoder.skipsLoopFilter(), c.skips);
        // The other size from the next frame: applied at the next key frame.
        for (size_t i = 1; i <= 25; ++i) {
            ASSERT_EQ(decoder.decodeStart(packets[i], out, false, c.skips ? 320 : 160, c.skips ? 240 : 120, false,
                                          error),
                      DecodeSuccess);
            EXPECT_EQ(decoder.skipsLoopFilter(), i < 25 ? c.skips : !c.skips) << i;
        }
    }
}

// Pictures that shrink by 2x2 or 4x4 averaging alone are shrunk band by band
// while the decoder finishes their rows: every picture equals the whole
// decoded picture shrunk by the scaler, B-frames (pictures given out after
// later ones were decoded), interlaced pictures and slices decoded on two
// threads included.
TEST(VideoDecoder, ShrinkingByBandsEqualsShrinkingTheWholePicture)
{
    struct Case
    {
        const char* file;
        std::string arguments;
        int width;
        int height;
    };
    const std::string camera = "-c:v libx264 -preset veryfast -profile:v high -bf 2 -refs 3 -g 12 -pix_fmt yuv420p ";
    const std::string small = Fixture("bands-small.h264", "-f lavfi -i testsrc2=size=640x352:rate=25:duration=1 "
                                                              + camera);
    const std::string slices = Fixture("bands-slices.h264", "-f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 10 "
                                                                + camera + "-x264-params slices=4");
    const std::string interlaced = Fixture("bands-mbaff.h264", "-f lavfi -i testsrc2=size=640x352:rate=25:duration=1 "
                                                                  + camera + "-x264-params interlaced=1");
    const Case cases[] = {
        {"640x352, one thread, deblocked", small, 320, 176},
        {"640x352 interlaced (MBAFF), one thread, quarter", interlaced, 160, 88},
        {"640x352, one thread, quarter", small, 160, 88},
        {"1080p, four slices on two threads", slices, 960, 540},
        {"1080p, four slices on two threads, quarter", slices, 480, 270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_FALSE(c.arguments.empty());
        const auto packets = VideoPackets(c.arguments);
        ASSERT_GE(packets.size(), 10u);
        auto manager = softwareManager();
        VideoDecoder decoder(nullptr, false, false, manager.get(), nullptr);
        const Decoded decoded = decodeAll(decoder, packets, false, c.width, c.height);
        ASSERT_GE(decoded.sums.size(), packets.size() - 2);

        // The same packets through FFmpeg alone, with the decoder's loop
        // filter choice, each whole picture shrunk by the scaler.
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->thread_count = 1;
        context->skip_loop_filter = decoder.skipsLoopFilter() ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
        ASSERT_EQ(avcodec_open2(context, codec, nullptr), 0);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        VideoScaler scaler;
        std::vector<std::string> expected;
        for (const auto& source : packets) {
            packet->data = source->data.get();
            packet->size = static_cast<int>(source->dataSize);
            ASSERT_EQ(avcodec_send_packet(context, packet), 0);
            while (avcodec_receive_frame(context, frame) == 0) {
                const auto out = scaler.scale(frame, VideoOutputParam{false, c.width, c.height, 0,
                                                                      VideoOutputFormat::Auto});
                ASSERT_TRUE(out);
                ASSERT_EQ(out->width, c.width);
                expected.push_back(rawMd5(*out));
            }
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        ASSERT_GE(expected.size(), decoded.sums.size());
        for (size_t i = 0; i < decoded.sums.size(); ++i)
            ASSERT_EQ(decoded.sums[i], expected[i]) << "picture " << i;
    }
}
