/*
 * Checks AudioDecoder against the ffmpeg command line: decodeAll runs a fixture's packets through
 * the decoder, ffmpegPcm has ffmpeg turn the same file into raw PCM, and the two results are
 * compared. The sample format asked of ffmpeg has to match the one the decoder reports, s16le for
 * G.711 and G.726, s32le for AAC. One test does without a fixture and feeds hand-made frames to
 * check a refusal and a re-open.
 */
#include "Decoder/AudioDecoder.h"

#include "../Support/MediaFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace Corvane::Media;
using namespace CorvaneMediaTest;

namespace {
// A packet that fails or gives no output adds nothing and stops nothing, so a loss shows later as
// a length that differs from ffmpeg's.
std::string decodeAll(AudioDecoder& decoder, const std::vector<std::shared_ptr<AudioSourceFrame>>& packets)
{
    std::string pcm;
    for (const auto& packet : packets) {
        // Starts empty for each packet, so output left from an earlier one cannot be appended
        // twice.
        std::shared_ptr<AudioOutputFrame> out;
        if (decoder.decodeStart(packet, out) == 0 && out)
            pcm.append(reinterpret_cast<const char*>(out->buffer), static_cast<size_t>(out->size));
    }
    return pcm;
}

// The input text goes into the command line as it is, so the caller supplies -i and the quotes;
// the lone dash sends the PCM to standard output.
std::string ffmpegPcm(const std::string& input, const std::string& format)
{
    std::string out;
    CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error " + input + " -f " + format + " -", &out);
    return out;
}
} // namespace

TEST(AudioDecoder, G711MuLawBecomes16BitMonoPcm)
{
    const std::string path = Fixture("g711u.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=2 "
                                                   "-ac 1 -c:a pcm_mulaw");
    ASSERT_FALSE(path.empty());
    const std::string raw = CorvaneTest::ReadFile(path).substr(58); // skip the WAVE header of this muxer
    const std::string expected = ffmpegPcm("-i '" + path + "'", "s16le");
    // Device frames: 160 bytes (20 ms) each, with the SDP's parameters.
    std::vector<std::shared_ptr<AudioSourceFrame>> packets;
    // Two seconds of 8000 one-byte samples make 16000 bytes; counting back from the end of the
    // file finds them whatever the header's length.
    const size_t start = CorvaneTest::ReadFile(path).size() - 16000;
    const std::string payload = CorvaneTest::ReadFile(path).substr(start);
    for (size_t offset = 0; offset < payload.size(); offset += 160) {
        auto frame = std::make_shared<AudioSourceFrame>(reinterpret_cast<const uint8_t*>(payload.data()) + offset,
                                                        std::min<size_t>(160, payload.size() - offset));
        frame->audioCodec = 1;
        frame->channels = 1;
        frame->sampleRate = 8000;
        frame->bitsPerSample = 8;
        frame->bitrate = 64000;
        packets.push_back(frame);
    }
    AudioDecoder decoder;
    const std::string pcm = decodeAll(decoder, packets);
    EXPECT_EQ(decoder.audioFormat().sampleSize(), 16);
    EXPECT_EQ(decoder.audioFormat().sampleRate(), 8000);
    EXPECT_EQ(decoder.audioFormat().channelCount(), 1);
    EXPECT_EQ(decoder.audioFormat().sampleType(), QAudioFormat::SignedInt);
    // 16000 samples of two bytes: 32000 bytes on both sides.
    ASSERT_EQ(pcm.size(), expected.size());
    EXPECT_TRUE(pcm == expected);
    (void)raw;
}

TEST(AudioDecoder, AacPlanarFloatBecomes32BitInterleavedPcm)
{
    const std::string path = Fixture("aac.aac", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                                                "-ac 2 -c:a aac -b:a 128k");
    ASSERT_FALSE(path.empty());
    AudioDecoder decoder;
    const std::string pcm = decodeAll(decoder, AudioPackets(path, 5));
    const std::string expected = ffmpegPcm("-i '" + path + "'", "s32le");
    EXPECT_EQ(decoder.audioFormat().sampleSize(), 32);
    EXPECT_EQ(decoder.audioFormat().channelCount(), 2);
    EXPECT_EQ(decoder.audioFormat().sampleRate(), 48000);
    ASSERT_FALSE(pcm.empty());
    // The loop below reads both buffers up to the length of pcm, so unequal lengths have to stop
    // the test here.
    ASSERT_EQ(pcm.size(), expected.size());
    // Same float decoder and the same float -> s32 conversion as the tool:
    // allow one LSB of rounding, which in practice is not needed.
    const auto* ours = reinterpret_cast<const int32_t*>(pcm.data());
    const auto* theirs = reinterpret_cast<const int32_t*>(expected.data());
    size_t mismatches = 0;
    // Four bytes a sample, both channels in turn. The 64-bit subtraction holds differences an
    // int32_t cannot, such as 2147483647 against -2147483648.
    for (size_t i = 0; i < pcm.size() / 4; ++i)
        mismatches += std::llabs(int64_t(ours[i]) - int64_t(theirs[i])) > 1;
    EXPECT_EQ(mismatches, 0u);
}

TEST(AudioDecoder, Codec3IsRefusedAndParameterChangesReopen)
{
    const uint8_t bytes[160] = {};
    auto refused = std::make_shared<AudioSourceFrame>(bytes, sizeof(bytes));
    refused->audioCodec = 3;
    refused->channels = 1;
    refused->sampleRate = 8000;
    AudioDecoder decoder;
    std::shared_ptr<AudioOutputFrame> out;
    EXPECT_EQ(decoder.decodeStart(refused, out), 2);
    // The same answer again: a refused frame does not leave the decoder looking open for the next
    // one.
    EXPECT_EQ(decoder.decodeStart(refused, out), 2);
    EXPECT_FALSE(out);

    auto g711 = std::make_shared<AudioSourceFrame>(bytes, sizeof(bytes));
    g711->audioCodec = 2;
    g711->channels = 1;
    g711->sampleRate = 8000;
    g711->bitrate = 64000;
    EXPECT_EQ(decoder.decodeStart(g711, out), 0);
    ASSERT_TRUE(out);
    // 160 one-byte codes become 160 samples of two bytes.
    EXPECT_EQ(out->size, 320);
    g711->bitrate = 32000; // a bitrate change alone re-opens, and decoding goes on
    EXPECT_EQ(decoder.decodeStart(g711, out), 0);
}

TEST(AudioDecoder, G726DecodesAtItsBitRate)
{
    // 32000 bits a second over 8000 samples are 4 bits a sample, so one payload byte becomes two
    // samples, four bytes of PCM.
    const std::string path = Fixture("g726.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=2 "
                                                 "-ac 1 -c:a g726 -b:a 32k");
    ASSERT_FALSE(path.empty());
    AudioDecoder decoder;
    const std::string pcm = decodeAll(decoder, AudioPackets(path, 4));
    const std::string expected = ffmpegPcm("-i '" + path + "'", "s16le");
    EXPECT_EQ(decoder.audioFormat().sampleSize(), 16);
    EXPECT_TRUE(pcm == expected) << pcm.size() << " vs " << expected.size();
}
