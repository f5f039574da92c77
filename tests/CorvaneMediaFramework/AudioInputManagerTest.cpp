// Microphone talk: a private PulseAudio daemon's pipe source is the
// microphone; a link that records what would go to the core stands in for
// the core.

#include "AudioInputManager.h"
#include "AudioOutputManager.h"
#include "CoreLink/IMediaCoreLink.h"
#include "Media/AudioSourceFrame.h"
#include "Requests/DeviceMediaRequests.h"

#include "PulseAudioServer.h"
#include "TestSupport.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <map>
#include <thread>

using namespace Corvane;
using namespace Corvane::Media;
using CorvaneTest::PulseAudioServer;

namespace {

// Records every talk block sent to the core.
class RecordingLink : public IMediaCoreLink
{
public:
    // The frame pointer is kept, not a copy of the bytes, so a test can read the PCMU afterwards
    // and tell whether two channels were given the very same block.
    struct Sent
    {
        std::string deviceId;
        std::string channelId;
        std::shared_ptr<AudioSourceFrame> frame;
    };

    QMetaObject::Connection SubscribeEvents(QObject*, EventHandler) override { return {}; }
    bool FindDevice(const std::string&, Core::Device&) const override { return false; }
    bool FindChannel(const std::string&, const std::string&, Core::DeviceChannel&) const override { return false; }
    bool FindChannelStatus(const std::string&, const std::string&, Core::ChannelStatus&) const override
    {
        return false;
    }
    // The permission is read afresh on each call, so a test can withdraw a right in the middle of
    // a talk by assigning to the field.
    UserPermission GetUserPermission() const override { return permission; }
    void AddMediaResponseTime(int) override {}
    QPointer<QLocalSettings> Settings() const override { return {}; }

    std::vector<Sent> sentTo(const std::string& channelId) const
    {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.channelId == channelId)
                out.push_back(s);
        return out;
    }

    UserPermission permission;
    std::vector<Sent> sent;
    int otherRequests = 0;

protected:
    // Talk requests are told from the rest by their dynamic type; the others are only counted, so
    // that a test can show there were none. The reply callback is not called, so a sender gets no
    // answer from this link.
    void SendRequest(QObject*, const std::shared_ptr<RequestBase>& request, CoreCall, Reply) override
    {
        if (auto talk = std::dynamic_pointer_cast<Device::DeviceSendTalkDataRequest>(request))
            sent.push_back({talk->deviceID, talk->channelID, talk->audioFrame});
        else
            ++otherRequests;
    }
};

UserPermission WithMic(bool mic)
{
    UserPermission permission;
    permission.audio = true;
    permission.mic = mic;
    return permission;
}

// Runs the Qt event loop while it waits, since work queued to this thread is delivered only then;
// a plain sleep would hold it back. The condition is tested before the clock, so one that already
// holds returns true without handling any event.
template <class Predicate>
bool WaitFor(Predicate done, std::chrono::seconds bound = std::chrono::seconds(15))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Pink noise, 8 kHz mono s16le: what the "microphone" hears.
std::string Voice(double seconds)
{
    // The fixed seed gives the same samples on each call with the same length. Sizes follow from
    // 8000 samples a second at 2 bytes each: 2.0 s is 32000 bytes and 0.5 s is 8000.
    std::string pcm;
    CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error -f lavfi -i anoisesrc=color=pink:sample_rate=8000:"
                            "amplitude=0.4:seed=11:duration=" +
                                std::to_string(seconds) + " -ac 1 -f s16le -",
                            &pcm);
    return pcm;
}

// The oracle: ffmpeg's own PCMU encoding of the same samples.
std::string FfmpegPcmu(const std::string& pcm)
{
    CorvaneTest::TempDir dir;
    CorvaneTest::WriteFile(dir.file("voice.raw"), pcm);
    std::string pcmu;
    CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error -f s16le -ar 8000 -ac 1 -i '" +
                                dir.file("voice.raw") + "' -f mulaw -",
                            &pcmu);
    return pcmu;
}

// The sound server is shared between tests, while each test gets its own link and manager. Without
// a server the tests are skipped, but a running server that lacks its microphone FIFO is a
// failure.
class AudioInputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_server.ok())
            GTEST_SKIP() << m_server.error();
        ASSERT_GE(m_server.micWriter(), 0) << "microphone FIFO";
        m_link->permission = WithMic(true);
        m_manager.setCoreLink(m_link);
    }

    PulseAudioServer& m_server = PulseAudioServer::shared();
    std::shared_ptr<RecordingLink> m_link = std::make_shared<RecordingLink>();
    AudioInputManager m_manager;
};

} // namespace

TEST_F(AudioInputManagerTest, EveryTalkingChannelGetsThePcmuOfEachHundredMilliseconds)
{
    const std::string voice = Voice(2.0);
    // 32000 bytes make 20 blocks of 1600, and the counts below rest on that; the check also
    // catches an ffmpeg run that gave no sound.
    ASSERT_EQ(voice.size(), 32000u);
    ASSERT_TRUE(m_manager.setStatus("cam", "1", true));
    ASSERT_TRUE(m_manager.setStatus("cam", "2", true));
    EXPECT_TRUE(m_manager.enable());

    // The microphone delivers in real time, one 100 ms block after another.
    std::atomic<bool> fed{false};
    std::thread speaker([&] {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < voice.size() / 1600; ++i) {
            // 100 ms is 800 samples, or 1600 bytes. Each block is due at a time counted from the
            // start, so a late one does not push back those after it.
            std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * i));
            m_server.writeMic(voice.substr(i * 1600, 1600));
        }
        fed = true;
    });
    // 20 blocks spoken; the last one waits until the capture moves past it.
    const bool allSent = WaitFor([&] { return fed && m_link->sent.size() >= 38 && m_manager.pendingBytes() == 1600; });
    // Joined before the assertion: a failed ASSERT returns, and destroying a thread that is still
    // joinable ends the process.
    speaker.join();
    ASSERT_TRUE(allSent) << "sent=" << m_link->sent.size() << " pending=" << m_manager.pendingBytes();
    // The wait accepts 38 or more; this demands 19 finished blocks times 2 channels and nothing
    // beyond.
    EXPECT_EQ(m_link->sent.size(), 38u);

    const std::string oracle = FfmpegPcmu(voice);
    const auto one = m_link->sentTo("1");
    const auto two = m_link->sentTo("2");
    ASSERT_EQ(one.size(), 19u);
    ASSERT_EQ(two.size(), 19u);
    std::string received;
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_TRUE(one[i].frame);
        EXPECT_EQ(one[i].deviceId, "cam");
        EXPECT_EQ(one[i].frame->dataSize, 800u) << "block " << i;
        EXPECT_EQ(one[i].frame, two[i].frame) << "both channels share one encoded block";
        received.append(reinterpret_cast<const char*>(one[i].frame->data.get()), one[i].frame->dataSize);
    }
    // 19 blocks of 800 bytes are 15200 of the oracle's 16000. Comparing a prefix works because
    // PCMU encodes each sample on its own, so the unsent last block has no effect on the earlier
    // ones.
    EXPECT_TRUE(received == oracle.substr(0, received.size())) << "the PCMU is not ffmpeg's encoding of the voice";

    // Talk off on both channels stops the capture and sends nothing more.
    EXPECT_TRUE(m_manager.setStatus("cam", "1", false));
    EXPECT_TRUE(m_manager.enable());
    EXPECT_TRUE(m_manager.setStatus("cam", "2", false));
    EXPECT_FALSE(m_manager.enable());
    EXPECT_EQ(m_link->otherRequests, 0);
}

TEST_F(AudioInputManagerTest, ChannelsRegisterOnlyForAUserWithTheMicrophoneRight)
{
    // The last two rows each lack just one of the two things needed, a core and the right, so each
    // refusal has a single cause.
    const struct {
        const char* what;
        bool link;
        bool mic;
        bool accepted;
    } cases[] = {
        {"microphone right", true, true, true},
        {"no microphone right", true, false, false},
        {"no core (stand-alone player)", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AudioInputManager manager;
        auto link = std::make_shared<RecordingLink>();
        link->permission = WithMic(c.mic);
        if (c.link)
            manager.setCoreLink(link);
        EXPECT_EQ(manager.setStatus("cam", "1", true), c.accepted);
        EXPECT_EQ(manager.getStatus("cam", "1"), c.accepted);
        EXPECT_EQ(manager.enable(), c.accepted);
        if (c.accepted) {
            // Twice on keeps one entry: one off ends the talk.
            EXPECT_TRUE(manager.setStatus("cam", "1", true));
            EXPECT_TRUE(manager.setStatus("cam", "1", false));
            EXPECT_FALSE(manager.getStatus("cam", "1"));
            EXPECT_FALSE(manager.enable());
        }
        EXPECT_TRUE(manager.setStatus("cam", "9", false)) << "switching off an unknown channel is harmless";
    }
}

// The stand-alone player has no core: the microphone can still be switched
// on and its sound is captured and encoded, but every block is dropped.
TEST_F(AudioInputManagerTest, WithoutACoreSoundIsCapturedAndDropped)
{
    AudioInputManager player;
    // Registering a channel is refused without a core, so the capture is switched on directly.
    ASSERT_TRUE(player.setEnable(true));
    EXPECT_TRUE(player.enable());
    // Half a second is 5 blocks; the fifth stays pending, which leaves 4 to be encoded.
    ASSERT_TRUE(m_server.writeMic(Voice(0.5)));
    ASSERT_TRUE(WaitFor([&] { return player.encodedBlocks() >= 4; })) << player.encodedBlocks();
    QCoreApplication::processEvents(); // blocks handed back are dropped here
    EXPECT_FALSE(player.getStatus("cam", "1"));
    EXPECT_TRUE(player.setEnable(false));
    EXPECT_FALSE(player.enable());
}

TEST_F(AudioInputManagerTest, RightWithdrawnDuringTalkStopsTheAudio)
{
    ASSERT_TRUE(m_manager.setStatus("cam", "1", true));
    ASSERT_TRUE(m_server.writeMic(Voice(0.5)));
    ASSERT_TRUE(WaitFor([&] { return !m_link->sent.empty(); }));
    m_link->permission = WithMic(false);
    // Taken after the right is gone: any block sent from here on breaks the final check.
    const size_t before = m_link->sent.size();
    // Encoding goes on without the right, so the encoder's count shows that there were blocks to
    // refuse and that the capture had not simply stalled.
    ASSERT_TRUE(m_server.writeMic(Voice(0.5)));
    // One second spoken: ten blocks, the last of which waits for more.
    ASSERT_TRUE(WaitFor([&] { return m_manager.encodedBlocks() == 9; })) << m_manager.encodedBlocks();
    QCoreApplication::processEvents(); // blocks already handed back are judged now
    EXPECT_EQ(m_link->sent.size(), before);
}

TEST_F(AudioInputManagerTest, PulseAudiosNullMonitorCountsAsNoMicrophone)
{
    // PulseAudio gives the name auto_null to the sink it loads when there is no real output. Its
    // monitor is listed as a source but carries only what is played into that sink, so nobody can
    // speak into it.
    ASSERT_EQ(m_server.pactl("load-module module-null-sink sink_name=auto_null"), 0);
    ASSERT_TRUE(m_server.setDefaultSource("auto_null.monitor"));
    // The change reaches Qt with a delay, so the test waits until Qt reports the new default;
    // asking earlier could still find the old microphone.
    ASSERT_TRUE(WaitFor([] {
        return QAudioDeviceInfo::defaultInputDevice().deviceName() == QLatin1String("auto_null.monitor");
    }));

    EXPECT_FALSE(m_manager.setStatus("cam", "1", true));
    EXPECT_FALSE(m_manager.getStatus("cam", "1"));
    EXPECT_FALSE(m_manager.enable());

    // A real microphone again: talk works.
    ASSERT_TRUE(m_server.setDefaultSource(PulseAudioServer::kMicrophone));
    ASSERT_TRUE(WaitFor([] {
        return QAudioDeviceInfo::defaultInputDevice().deviceName() == QLatin1String(PulseAudioServer::kMicrophone);
    }));
    EXPECT_TRUE(m_manager.setStatus("cam", "1", true));
    EXPECT_TRUE(m_manager.setStatus("cam", "1", false));
}

// Run only by NoSoundServerMeansNoMicrophone, in a process of its own whose
// Qt audio has no sound server to reach.
TEST(AudioInputManagerWithoutServer, DISABLED_TalkIsRefusedAndSoundDroppedWithoutACrash)
{
    // The speaker's output cannot start: its frames are dropped.
    AudioOutputManager speaker;
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec("audio/pcm");
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    speaker.setEnable(true);
    speaker.onNewAudioFrame(std::make_shared<AudioOutputFrame>(format, 320));
    speaker.onNewAudioFrame(std::make_shared<AudioOutputFrame>(format, 320));
    EXPECT_TRUE(WaitFor([&] { return speaker.queuedFrames() == 0; }));
    // The two frames share one format and neither is given a source, so the output is set up once
    // and not again for the second.
    EXPECT_EQ(speaker.resetCount(), 1);

    AudioInputManager manager;
    auto link = std::make_shared<RecordingLink>();
    link->permission = WithMic(true);
    manager.setCoreLink(link);
    // The right is granted and a core is set, so only the missing microphone can cause the
    // refusal.
    EXPECT_FALSE(manager.setStatus("cam", "1", true));
    EXPECT_FALSE(manager.getStatus("cam", "1"));
    EXPECT_FALSE(manager.enable());
    EXPECT_TRUE(manager.setStatus("cam", "1", false));
    EXPECT_TRUE(link->sent.empty());
}

TEST(AudioInputManager, NoSoundServerMeansNoMicrophone)
{
    // Qt connects to the sound server once per process, so the case runs in
    // a fresh one pointed at a server that does not exist.
    CorvaneTest::TempDir dir;
    // Without this the PulseAudio client library could start a daemon of its own, and the child
    // would then find a sound server.
    CorvaneTest::WriteFile(dir.file("client.conf"), "autospawn = no\n");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string output;
    const int code = CorvaneTest::RunCommand(
        "PULSE_SERVER='unix:" + dir.file("missing") + "' PULSE_CLIENTCONFIG='" + dir.file("client.conf") +
            "' PULSE_RUNTIME_PATH='" + dir.path() + "' '" + self +
            "' --gtest_also_run_disabled_tests --gtest_filter='AudioInputManagerWithoutServer.*'",
        &output, true);
    EXPECT_EQ(code, 0) << output;
    // A filter that matches no test can also end with code 0, so the summary has to show that the
    // one test ran and passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
