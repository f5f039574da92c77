// The speaker, played into a private PulseAudio daemon whose null sink is
// recorded with parec: what the sink received is compared with ffmpeg's own
// decoding of the same PCMU.

#include "AudioOutputManager.h"
#include "Decoder/AudioDecoder.h"

#include "PulseAudioServer.h"
#include "Support/MediaFixtures.h"
#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

using namespace Corvane::Media;
using CorvaneTest::PulseAudioServer;

namespace {

constexpr int kFrameBytes = 160; // 20 ms of PCMU, as a device's RTP packets carry it
constexpr size_t kFrameSamples = 160;
constexpr int kFadeSamples = 400; // 50 ms: the start of a new stream may be faded in

// Two seconds of distinct noise (no two stretches alike, so the position of a
// piece in the recording is unambiguous).
std::string PcmuFixture(int seed, double seconds)
{
    const std::string name = "noise" + std::to_string(seed) + "_" + std::to_string(int(seconds * 10)) + ".ulaw";
    const std::string path = CorvaneMediaTest::Fixture(
        name, "-f lavfi -i anoisesrc=color=pink:sample_rate=8000:amplitude=0.4:seed=" + std::to_string(seed) +
                  ":duration=" + std::to_string(seconds) + " -ac 1 -c:a pcm_mulaw -f mulaw");
    return path.empty() ? std::string() : CorvaneTest::ReadFile(path);
}

std::vector<int16_t> Samples(const std::string& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The oracle: ffmpeg's decoding of the same PCMU bytes.
std::vector<int16_t> FfmpegDecode(const std::string& pcmu)
{
    CorvaneTest::TempDir dir;
    CorvaneTest::WriteFile(dir.file("in.ulaw"), pcmu);
    std::string pcm;
    CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error -f mulaw -ar 8000 -ac 1 -i '" + dir.file("in.ulaw") +
                                "' -f s16le -",
                            &pcm);
    return Samples(pcm);
}

// What a frame source hands the speaker: our decoder's output per packet.
std::vector<AudioOutputFrameSharedPtr> Decode(const std::string& pcmu, const QString& sourceId)
{
    AudioDecoder decoder;
    std::vector<AudioOutputFrameSharedPtr> frames;
    for (size_t offset = 0; offset + kFrameBytes <= pcmu.size(); offset += kFrameBytes) {
        auto packet =
            std::make_shared<AudioSourceFrame>(reinterpret_cast<const uint8_t*>(pcmu.data()) + offset, kFrameBytes);
        packet->audioCodec = 1;
        packet->channels = 1;
        packet->sampleRate = 8000;
        packet->bitsPerSample = 8;
        std::shared_ptr<AudioOutputFrame> out;
        if (decoder.decodeStart(packet, out) == 0 && out) {
            out->sourceId = sourceId;
            frames.push_back(out);
        }
    }
    return frames;
}

// Hands the frames over at the pace a live stream delivers them, as one
// unbroken stream (the output holds only 16 frames, as in the viewer, so a
// frame handed over early finds it full). `before(i)` runs before frame i.
void Play(AudioOutputManager& speaker, const std::vector<AudioOutputFrameSharedPtr>& frames,
          const std::function<void(size_t)>& before = {})
{
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < frames.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * i));
        if (before)
            before(i);
        speaker.onNewAudioFrame(frames[i]);
    }
}

std::vector<AudioOutputFrameSharedPtr> Joined(std::vector<AudioOutputFrameSharedPtr> first,
                                              const std::vector<AudioOutputFrameSharedPtr>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Where `piece` lies in `recording` at or after `from` (every sample within
// one step of the oracle, as two decoders may round differently); -1 if not.
long Find(const std::vector<int16_t>& recording, const std::vector<int16_t>& piece, size_t from = 0)
{
    if (piece.empty() || recording.size() < piece.size())
        return -1;
    for (size_t at = from; at + piece.size() <= recording.size(); ++at) {
        size_t i = 0;
        while (i < piece.size() && std::abs(recording[at + i] - piece[i]) <= 1)
            ++i;
        if (i == piece.size())
            return static_cast<long>(at);
    }
    return -1;
}

class AudioOutputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_server.ok())
            GTEST_SKIP() << m_server.error();
        m_recorder = m_server.recordSpeaker(m_dir.file("speaker.raw"));
        // The monitor delivers silence from the moment parec is connected.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (CorvaneTest::ReadFile(m_dir.file("speaker.raw")).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(CorvaneTest::ReadFile(m_dir.file("speaker.raw")).empty()) << "parec did not start recording";
    }

    std::vector<int16_t> Recording() const { return Samples(CorvaneTest::ReadFile(m_dir.file("speaker.raw"))); }

    // Waits until the speaker's recording holds every piece, in order; where
    // each piece's first found 20 ms chunk lies (empty on time-out). A piece
    // counts as played when at least three quarters of its chunks are found
    // in order: a frame handed over late on a loaded machine finds the output
    // full and is dropped, as it would be in the viewer, and a starved sound
    // server or recorder breaks the chunks its gaps fall into.
    std::vector<long> WaitForPieces(const std::vector<std::vector<int16_t>>& pieces)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto recording = Recording();
            std::vector<long> at;
            size_t from = 0;
            for (const auto& piece : pieces) {
                const size_t chunks = piece.size() / kFrameSamples;
                size_t found = 0;
                long first = -1;
                for (size_t c = 0; c < chunks; ++c) {
                    const std::vector<int16_t> chunk(piece.begin() + c * kFrameSamples,
                                                     piece.begin() + (c + 1) * kFrameSamples);
                    const long where = Find(recording, chunk, from);
                    if (where < 0)
                        continue;
                    if (first < 0)
                        first = where;
                    ++found;
                    from = static_cast<size_t>(where) + chunk.size();
                }
                if (chunks == 0 || found * 4 < chunks * 3)
                    break;
                at.push_back(first);
            }
            if (at.size() == pieces.size())
                return at;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }

    PulseAudioServer& m_server = PulseAudioServer::shared();
    CorvaneTest::TempDir m_dir;
    std::unique_ptr<CorvaneTest::ChildProcess> m_recorder;
};

} // namespace

TEST_F(AudioOutputManagerTest, SinkReceivesTheDecodedAudioOfTheFocusedSourceAndRestartsOnASwitch)
{
    const std::string first = PcmuFixture(1, 1.2);
    const std::string second = PcmuFixture(2, 1.2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    AudioOutputManager speaker;
    speaker.setEnable(true);

    Play(speaker, Joined(Decode(first, "tile-1"), Decode(second, "tile-2")));

    // A switch may cut what the old output still held, and the sound server
    // fades a new stream in, so the pieces that must arrive whole are the
    // first source's first half second and all the second one's after its
    // first 50 ms.
    const auto firstOracle = FfmpegDecode(first);
    const auto secondOracle = FfmpegDecode(second);
    const std::vector<int16_t> firstPiece(firstOracle.begin() + kFadeSamples, firstOracle.begin() + 4000);
    const std::vector<int16_t> secondPiece(secondOracle.begin() + kFadeSamples, secondOracle.end());
    const auto at = WaitForPieces({firstPiece, secondPiece});
    ASSERT_EQ(at.size(), 2u) << "the sink did not receive both sources' audio in order; log:\n"
                             << m_server.logText();
    EXPECT_EQ(speaker.resetCount(), 2);
}

TEST_F(AudioOutputManagerTest, FramesOfAlternatingSourcesRestartTheOutputEachTime)
{
    const auto frames = Decode(PcmuFixture(3, 0.2), "tile-1");
    ASSERT_EQ(frames.size(), 10u);
    AudioOutputManager speaker;
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i]->sourceId = i % 2 ? "tile-2" : "tile-1";
        speaker.onNewAudioFrame(frames[i]);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (speaker.resetCount() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(speaker.resetCount(), 10);
}

TEST_F(AudioOutputManagerTest, DisabledSoundPlaysSilenceUntilTurnedOn)
{
    const std::string quiet = PcmuFixture(4, 0.6);
    const std::string loud = PcmuFixture(5, 1.0);
    AudioOutputManager speaker;
    ASSERT_FALSE(speaker.enable());
    const auto quietFrames = Decode(quiet, "tile-1");
    // Same source, same output: the volume follows on the next frame.
    Play(speaker, Joined(quietFrames, Decode(loud, "tile-1")), [&](size_t i) {
        if (i == quietFrames.size())
            speaker.setEnable(true);
    });

    const auto oracle = FfmpegDecode(loud);
    // The first frame after the switch may still leave at volume 0.
    const std::vector<int16_t> tail(oracle.begin() + kFadeSamples, oracle.end());
    const auto at = WaitForPieces({tail});
    ASSERT_EQ(at.size(), 1u) << m_server.logText();
    const auto recording = Recording();
    for (long i = 0; i < at[0] - kFadeSamples; ++i)
        ASSERT_EQ(recording[static_cast<size_t>(i)], 0) << "sound while disabled at sample " << i;
    EXPECT_EQ(speaker.resetCount(), 1);
}

TEST(AudioOutputManager, VolumeIsClampedAndChangesAreSignalled)
{
    AudioOutputManager speaker;
    int volumeSignals = 0;
    int enableSignals = 0;
    QObject::connect(&speaker, &AudioOutputManager::volumeChanged, [&] { ++volumeSignals; });
    QObject::connect(&speaker, &AudioOutputManager::enableChanged, [&] { ++enableSignals; });
    const struct {
        int given;
        int stored;
        int signalled;
    } cases[] = {{150, 100, 0}, {-5, 0, 1}, {40, 40, 2}, {40, 40, 2}};
    for (const auto& c : cases) {
        speaker.setVolume(c.given);
        EXPECT_EQ(speaker.volume(), c.stored) << c.given;
        EXPECT_EQ(volumeSignals, c.signalled) << c.given;
    }
    speaker.setEnable(true);
    speaker.setEnable(true);
    EXPECT_EQ(enableSignals, 1);
}
