/*
 * Feeds synthetic pictures to VideoEncoder and checks the packets that come back. picture() draws
 * the input, softwareOnlyManager() supplies a DecoderManager whose probe is given an empty
 * hardware set, and probeField() reads ffprobe's answer. When encode() returns true, out holds a
 * packet; when it returns false, no packet came with that call, so the tests count packets apart
 * from pictures. The round trip needs ffprobe to be runnable from the shell.
 */
#include "Decoder/VideoEncoder.h"

#include "../Support/FakeHardware.h"
#include "DecoderManager/DecoderManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>
#include <sstream>

using namespace Corvane::Media;
using namespace CorvaneMediaTest;

namespace {
// A moving diagonal ramp, so that consecutive pictures differ.
std::shared_ptr<VideoOutputFrame> picture(int width, int height, int index)
{
    auto frame = VideoOutputFrame::allocate(width, height, AV_PIX_FMT_YUV420P);
    // The sum is cut to a byte, so the ramp wraps: x = 200, y = 100 at index 0 gives 300 - 256 =
    // 44.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->planes[0][y * frame->lineSizes[0] + x] = static_cast<uint8_t>(x + y + 3 * index);
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x)
                frame->planes[plane][y * frame->lineSizes[plane] + x] = static_cast<uint8_t>(128 + plane * index);
    // Milliseconds at 30 pictures a second. Multiplying first keeps the rounding from adding up:
    // index 59 gives 1966, while 59 * (1000 / 30) would give 1947.
    frame->timestamp = index * 1000 / 30;
    return frame;
}

// The static manager is built on first use and outlives the encoders in the tests, which are given
// only its address.
DecoderManager& softwareOnlyManager()
{
    static DecoderManager manager(std::make_shared<FakeProbe>(std::set<int>{}), nullptr);
    return manager;
}

// Returns the value of the first "key=value" line, or an empty string if there is none. The match
// must start at the beginning of the line, so "width" does not pick up "coded_width=320".
std::string probeField(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}
} // namespace

TEST(VideoEncoder, TwoSecondsRoundTripAsH264OfThePictureSize)
{
    VideoEncoder encoder(&softwareOnlyManager());
    constexpr int kPictures = 60;
    std::string stream;
    int produced = 0;
    for (int i = 0; i < kPictures; ++i) {
        std::shared_ptr<VideoSourceFrame> out;
        if (!encoder.encode(picture(320, 240, i), out))
            continue;
        ASSERT_TRUE(out);
        if (produced == 0) {
            EXPECT_EQ(out->frameType, static_cast<int>(VideoFrameType::KeyFrame));
        }
        // Compared with produced, not i: the sequence counts packets, so a call that yields none
        // must leave no gap in it.
        EXPECT_EQ(out->frameSequence, produced);
        EXPECT_EQ(out->videoCodec, static_cast<int>(VideoCodecType::H264));
        EXPECT_EQ(out->width, 320);
        EXPECT_EQ(out->height, 240);
        // The packets are joined with nothing between them, so ffprobe can only split the stream
        // by the framing the packets carry themselves.
        stream.append(reinterpret_cast<const char*>(out->data.get()), out->dataSize);
        ++produced;
    }
    EXPECT_TRUE(encoder.encoderName() == "libopenh264" || encoder.encoderName() == "libx264") << encoder.encoderName();
    EXPECT_EQ(encoder.openedBitRate(), VideoEncoder::kDefaultBitRate);
    ASSERT_GT(produced, 0);

    CorvaneTest::TempDir dir;
    const std::string path = dir.file("encoded.h264");
    CorvaneTest::WriteFile(path, stream);
    std::string probe;
    ASSERT_EQ(CorvaneTest::RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                      "stream=codec_name,width,height,nb_read_frames -of default=nw=1 '"
                                          + path + "'",
                                      &probe),
              0);
    EXPECT_EQ(probeField(probe, "codec_name"), "h264");
    EXPECT_EQ(probeField(probe, "width"), "320");
    EXPECT_EQ(probeField(probe, "height"), "240");
    // The leading "0" keeps std::stoi from throwing when the field is missing; "060" still reads
    // as 60, because the default base is ten.
    const int frames = std::stoi("0" + probeField(probe, "nb_read_frames"));
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, kPictures);
    EXPECT_EQ(frames, produced);
}

TEST(VideoEncoder, SizeChangeReopensWithTheNewBitRateAndRestartsTheSequence)
{
    // Hardware allowed and a new enough driver, but no NVIDIA encoder can
    // open here: the encoder falls back to software.
    DecoderManager manager(std::make_shared<FakeProbe>(std::set<int>{DecodeCUVID}, IHardwareProbe::DriverQuery::Ok,
                                                       DecoderManager::kCudaEncoderDriver),
                           nullptr);
    manager.setUseHardwareDecoding(true);
    // Without this precondition the test could pass without the hardware encoder ever being asked
    // for.
    ASSERT_TRUE(manager.useCudaEncoder());
    VideoEncoder encoder(&manager);
    std::shared_ptr<VideoSourceFrame> out;
    int produced = 0;
    for (int i = 0; i < 10; ++i)
        produced += encoder.encode(picture(320, 240, i), out) ? 1 : 0;
    ASSERT_GT(produced, 0);
    EXPECT_NE(encoder.encoderName(), "h264_nvenc");

    encoder.setBitRate(2048000);
    // Drops the last 320x240 packet, so that the check after the loop cannot pass on a stale one.
    out.reset();
    int i = 10;
    // Offers pictures 10 to 80 until a packet comes out. If the loop gives up, out is still empty
    // and the assertion below reports it.
    while (!encoder.encode(picture(176, 144, i), out) && i < 80)
        ++i;
    ASSERT_TRUE(out);
    EXPECT_EQ(out->frameSequence, 0);
    EXPECT_EQ(out->width, 176);
    EXPECT_EQ(out->frameType, static_cast<int>(VideoFrameType::KeyFrame));
    EXPECT_EQ(encoder.openedBitRate(), 2048000);
}

// The moving ramp under light noise, at a wall-clock time stamp: more detail
// than the bit rate carries, so the rate control decides the size. However
// many threads the encoder runs, each picture comes out with its call.
TEST(VideoEncoder, NoisyPicturesComeOutWithTheirCallAtTheBitRate)
{
    constexpr int kPictures = 60; // two seconds
    constexpr int64_t kBitRate = 256000;
    constexpr int64_t kT0 = 1709640000000;
    VideoEncoder encoder(&softwareOnlyManager());
    encoder.setBitRate(kBitRate);
    uint32_t seed = 1;
    int64_t bytes = 0;
    for (int i = 0; i < kPictures; ++i) {
        auto frame = picture(320, 240, i);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same noise on
                // each run. The shift by 28 keeps the top four bits, so 0 to 15 is added to a
                // sample.
                seed = seed * 1664525u + 1013904223u;
                frame->planes[0][y * frame->lineSizes[0] + x] += static_cast<uint8_t>(seed >> 28);
            }
        // The sum needs 64 bits; a time stamp cut to 32 bits on its way through the encoder would
        // fail the comparison below.
        frame->timestamp = kT0 + i * 1000 / 30;
        std::shared_ptr<VideoSourceFrame> out;
        ASSERT_TRUE(encoder.encode(frame, out)) << "picture " << i; // each comes out with its call
        ASSERT_TRUE(out);
        EXPECT_EQ(out->timestampMsec, frame->timestamp);
        bytes += static_cast<int64_t>(out->dataSize);
    }
    if (encoder.encoderName() == "libx264") {
        // Two seconds at the bit rate (libx264 runs on it, not on a
        // constant-quality factor), with room for the rate control's start.
        EXPECT_LT(bytes * 8, 2 * kBitRate * 3 / 2);
    }
}

// Covers a default-built frame and a null pointer; both calls must return false and leave out
// empty.
TEST(VideoEncoder, PictureWithoutPlanesIsRefused)
{
    VideoEncoder encoder(&softwareOnlyManager());
    std::shared_ptr<VideoSourceFrame> out;
    EXPECT_FALSE(encoder.encode(std::make_shared<VideoOutputFrame>(), out));
    EXPECT_FALSE(encoder.encode(nullptr, out));
    EXPECT_FALSE(out);
}
