// Talk end to end: the real core and Qt bridge, the viewer's link handed to
// the process's audio input manager (the viewer's test rig), a recorder served by the device
// emulator (CGI) whose RTSP port is the RTSP emulator, which counts the RTP
// packets it receives on the audio back channel. A private PulseAudio
// daemon's pipe source is the operator's microphone.

#include "FakeCoreService.h" // WaitFor

#include <AudioInputManager.h>
#include <Media/AudioSourceFrame.h>
#include <MediaSource/CoreServiceFrameSource.h>
#include <QCoreServiceMediaLink.h>

#include <Crypto/PasswordDigest.h>
#include <QCoreServiceManager.h>
#include <Requests/DeviceMediaRequests.h>
#include <Requests/ServiceAccountRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <PulseAudioServer.h>
#include <TestSupport.h>
#include <ViewerCoreRig.h>

#include <QElapsedTimer>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace BridgeTest;
using Corvane::Media::AudioInputManager;
using Corvane::Media::CoreServiceFrameSource;
using Corvane::Media::FrameSourceBase;
using Corvane::Viewer::QCoreServiceMediaLink;
using CorvaneTest::PulseAudioServer;
using CorvaneTest::ViewerCoreRig;

namespace {

constexpr const char* kOperatorID = "b81f6a2c-0e4d-4c7a-93b5-5d2e8f1a6c07";
constexpr const char* kDevice = "rec-1"; // the rig's recorder
// One RTP packet per block: the 800 bytes of PCMU behind the 12-byte header.
constexpr std::size_t kBackChannelPacket = 812;
constexpr std::size_t kMicBlock = 1600; // 100 ms of 8 kHz mono 16-bit

// The viewer's link, noting the core's answer to every talk request.
class AnswerLink : public QCoreServiceMediaLink
{
public:
    using QCoreServiceMediaLink::QCoreServiceMediaLink;
    std::vector<int> talkAnswers;

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                     Reply reply) override
    {
        if (std::dynamic_pointer_cast<Corvane::Device::DeviceTalkRequest>(request) && reply) {
            reply = [this, inner = std::move(reply)](const std::shared_ptr<ResponseBase>& response) {
                talkAnswers.push_back(response ? static_cast<int>(response->errorCode) : -1);
                inner(response);
            };
        }
        QCoreServiceMediaLink::SendRequest(receiver, request, std::move(call), std::move(reply));
    }
};

// The recorder: its CGI side (the device emulator, both first channels able
// to play sound) and its RTSP side (the RTSP emulator, optionally answering
// one method with a fault), with the core, the bridge and the link of the
// viewer's test rig.
ViewerCoreRig::Options RecorderOptions(const std::string& fault)
{
    ViewerCoreRig::Options options;
    options.rtspPeer = ViewerCoreRig::Options::RtspPeer::RtspEmulator;
    options.rtspEmulatorArgs = {"--describe", "av"};
    if (!fault.empty())
        options.rtspEmulatorArgs.insert(options.rtspEmulatorArgs.end(), {"--fault", fault});
    options.sessionKeyMode = "repeat";
    options.sessionKeyCgi = false;
    options.editFixture = [](const std::string& fixture) {
        // The fixture's second camera has no speaker; this recorder's has.
        std::string attributes = CorvaneTest::ReadFile(fixture + "/attributes.xml");
        const std::string second = "<channel number=\"1\">\n          <attribute name=\"Live\" value=\"True\"/>\n";
        const auto at = attributes.find(second);
        EXPECT_NE(at, std::string::npos) << "the recorder fixture changed";
        if (at != std::string::npos)
            attributes.insert(at + second.size(), "          <attribute name=\"ChannelAudioOutput\" value=\"True\"/>\n");
        CorvaneTest::WriteFile(fixture + "/attributes.xml", attributes);
    };
    options.makeLink = [](QCoreServiceManager* bridge) { return std::make_shared<AnswerLink>(bridge); };
    return options;
}

// Lines of the RTSP emulator's log that begin with the prefix.
std::vector<std::string> RtspLines(const ViewerCoreRig& recorder, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(recorder.rtspLog());
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

// Sizes of the RTP packets received on back channels, in order. The
// emulator serves each connection on a thread of its own, so two lines
// may share a line of the log.
std::vector<std::size_t> BackChannelSizes(const ViewerCoreRig& recorder)
{
    std::vector<std::size_t> sizes;
    const std::string log = recorder.rtspLog();
    static const std::regex packet("BACKCHANNEL \\d+ (\\d+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), packet); it != std::sregex_iterator(); ++it)
        sizes.push_back(static_cast<std::size_t>(std::stoul((*it)[1].str())));
    return sizes;
}

std::size_t BackChannelPackets(const ViewerCoreRig& recorder)
{
    return BackChannelSizes(recorder).size();
}

// Pink noise, 8 kHz mono s16le: what the operator says.
std::string Voice(int blocks)
{
    std::string pcm;
    CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error -f lavfi -i anoisesrc=color=pink:sample_rate=8000:"
                            "amplitude=0.4:seed=7:duration=" + std::to_string(blocks / 10.0) + " -ac 1 -f s16le -",
                            &pcm);
    return pcm;
}

// The core with the recorder registered, a logged-in user, the viewer's link
// handed to the process's microphone, and device frame sources on the
// recorder's channels as the player makes them.
class TalkEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_sound.ok())
            GTEST_SKIP() << m_sound.error();
        ASSERT_GE(m_sound.micWriter(), 0) << "microphone FIFO";
    }

    void TearDown() override
    {
        m_sources.clear();
        if (AudioInputManager* microphone = AudioInputManager::instance()) {
            microphone->setStatus(kDevice, "1", false);
            microphone->setStatus(kDevice, "2", false);
            microphone->setCoreLink(nullptr);
        }
        if (m_recorder)
            m_recorder->stop();
    }

    // Starts the core and its bridge, logs the administrator in and registers
    // a recorder whose RTSP side answers `fault`.
    void StartWithRecorder(const std::string& fault = {})
    {
        m_recorder = std::make_unique<ViewerCoreRig>(RecorderOptions(fault));
        ASSERT_TRUE(m_recorder->startRecorder() && m_recorder->startCore()) << m_recorder->error();
        m_link = m_recorder->linkAs<AnswerLink>();
        ASSERT_TRUE(m_link);
        AudioInputManager::instance()->setCoreLink(m_link);
        ASSERT_TRUE(m_recorder->setUp() && m_recorder->logIn() && m_recorder->addDevice())
            << m_recorder->error() << m_recorder->logs();
        ASSERT_TRUE(WaitFor(
            [&] {
                Corvane::Core::DeviceChannel channel;
                return m_link->FindChannel(kDevice, "2", channel) && channel.supportAudioOut;
            },
            std::chrono::seconds(30)))
            << "the recorder's channels never came" << m_recorder->logs();
    }

    bool LogIn(const QString& loginId, const std::string& digest) { return m_recorder->logIn(loginId, digest); }

    // Makes a role without the microphone right and a user in it, and logs
    // that user in in the administrator's place.
    void LogInOperatorWithoutMicrophone()
    {
        auto group = std::make_shared<SaveUserGroupRequest>();
        group->userGroup.userGroupID = "g-watch";
        group->userGroup.name = "watch only";
        group->userGroup.playback = true;
        group->userGroup.audio = true;
        group->userGroup.ptzControl = true;
        group->userGroup.accessAllResource = true;
        group->userGroup.mic = false;
        group->userGroup.resources.emplace();
        const auto savedGroup = Ask(&ICoreService::SaveUserGroup, group);
        ASSERT_TRUE(savedGroup && savedGroup->isSuccess())
            << (savedGroup ? static_cast<int>(savedGroup->errorCode()) : -1);
        auto user = std::make_shared<SaveUserRequest>();
        user->user.userID = kOperatorID;
        user->user.loginID = "watcher";
        user->user.password = Corvane::PasswordDigest(kOperatorID, "watch-pw");
        user->user.userGroupID = "g-watch";
        const auto savedUser = Ask(&ICoreService::SaveUser, user);
        ASSERT_TRUE(savedUser && savedUser->isSuccess()) << (savedUser ? static_cast<int>(savedUser->errorCode()) : -1);
        m_recorder->bridge()->Logout();
        ASSERT_TRUE(LogIn("watcher", user->user.password));
        ASSERT_TRUE(WaitFor([&] { return !m_link->GetUserPermission().mic && m_link->GetUserPermission().playback; }))
            << "the operator's rights never reached the bridge";
    }

    template <class Request, class Given>
    QCoreServiceReplyPtr Ask(void (ICoreService::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
                             const std::shared_ptr<Given>& request)
    {
        return m_recorder->ask(operation, request);
    }

    // A device frame source on one of the recorder's channels, with the
    // channel record and the user's rights the media control gives it.
    CoreServiceFrameSource* Source(const std::string& channelId)
    {
        CoreServiceFrameSource::Services services;
        services.link = m_link.get();
        auto source = std::make_unique<CoreServiceFrameSource>(nullptr, false, services);
        Corvane::Core::DeviceChannel channel;
        EXPECT_TRUE(m_link->FindChannel(kDevice, channelId, channel));
        source->updateChannel(channel);
        source->setUserPermission(m_link->GetUserPermission());
        m_sources.push_back(std::move(source));
        return m_sources.back().get();
    }

    // Asks the source to switch talk and waits for its one answer:
    // (on, success, error code).
    std::tuple<bool, bool, int> Talk(CoreServiceFrameSource* source, bool on)
    {
        QSignalSpy results(source, &FrameSourceBase::deviceTalkResult);
        source->deviceTalk(on);
        if (!WaitFor([&] { return results.count() == 1; }, std::chrono::seconds(20)))
            return {on, false, -1};
        return {results.at(0).at(0).toBool(), results.at(0).at(1).toBool(), results.at(0).at(2).toInt()};
    }

    // Speaks the blocks into the microphone in real time, one per 100 ms,
    // while the GUI thread keeps serving the capture; true when all went in.
    bool Speak(const std::string& voice, const std::function<void()>& meanwhile = {})
    {
        std::atomic<bool> fed{false};
        std::atomic<bool> ok{true};
        std::thread mouth([&] {
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < voice.size() / kMicBlock; ++i) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * i));
                if (!m_sound.writeMic(voice.substr(i * kMicBlock, kMicBlock)))
                    ok = false;
            }
            fed = true;
        });
        WaitFor(
            [&] {
                if (meanwhile)
                    meanwhile();
                return fed.load();
            },
            std::chrono::seconds(60));
        mouth.join();
        return ok;
    }

    PulseAudioServer& m_sound = PulseAudioServer::shared();
    std::unique_ptr<ViewerCoreRig> m_recorder;
    std::shared_ptr<AnswerLink> m_link;
    QObject m_receiver;
    std::vector<std::unique_ptr<CoreServiceFrameSource>> m_sources;
};

using TalkAnswer = std::tuple<bool, bool, int>;

} // namespace

TEST_F(TalkEndToEnd, EachTalkingChannelGetsEightHundredBytesOfPcmuEveryHundredMilliseconds)
{
    ASSERT_NO_FATAL_FAILURE(StartWithRecorder());
    CoreServiceFrameSource* first = Source("1");
    CoreServiceFrameSource* second = Source("2");
    ASSERT_EQ(Talk(first, true), TalkAnswer(true, true, 0)) << m_recorder->logs();
    ASSERT_EQ(Talk(second, true), TalkAnswer(true, true, 0)) << m_recorder->logs();
    EXPECT_EQ(m_link->talkAnswers, (std::vector<int>{0, 0}));
    EXPECT_EQ(RtspLines(*m_recorder, "REQ PLAY").size(), 2u) << "one back channel per talking channel";

    // Two seconds of voice while both talk: the last block waits in the
    // capture until more comes, so 19 blocks leave for each channel, paced
    // by the microphone.
    std::int64_t firstMs = -1;
    std::int64_t lastMs = -1;
    QElapsedTimer clock;
    clock.start();
    auto watch = [&] {
        const std::size_t packets = BackChannelPackets(*m_recorder);
        if (packets > 0 && firstMs < 0)
            firstMs = clock.elapsed();
        if (packets >= 38 && lastMs < 0)
            lastMs = clock.elapsed();
    };
    ASSERT_TRUE(Speak(Voice(20), watch));
    ASSERT_TRUE(WaitFor([&] {
        watch();
        return lastMs >= 0;
    })) << "packets=" << BackChannelPackets(*m_recorder) << m_recorder->logs();
    // Settle: no packet beyond the blocks the microphone delivered.
    WaitFor([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_EQ(BackChannelPackets(*m_recorder), 38u);
    for (const std::size_t size : BackChannelSizes(*m_recorder))
        EXPECT_EQ(size, kBackChannelPacket);
    // 19 blocks for each of two channels, 100 ms apart: the pair of the
    // first block to the pair of the last spans 1.8 s.
    EXPECT_GE(lastMs - firstMs, 1400) << "blocks left faster than the microphone spoke";
    EXPECT_LE(lastMs - firstMs, 2800) << "blocks lagged behind the microphone";

    // The second channel stops: one more second reaches only the first.
    ASSERT_EQ(Talk(second, false), TalkAnswer(false, true, 0));
    ASSERT_TRUE(Speak(Voice(10)));
    ASSERT_TRUE(WaitFor([&] { return BackChannelPackets(*m_recorder) >= 48; }))
        << "packets=" << BackChannelPackets(*m_recorder);
    WaitFor([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_EQ(BackChannelPackets(*m_recorder), 48u);

    ASSERT_EQ(Talk(first, false), TalkAnswer(false, true, 0));
    EXPECT_FALSE(AudioInputManager::instance()->enable()) << "no channel talks: the capture stops";
}

TEST_F(TalkEndToEnd, RefusedBackChannelAnswersTheDevicesErrorThroughTheCore)
{
    const struct {
        const char* fault;
        int coreAnswer;
    } cases[] = {{"SETUP=503", 11}, {"PLAY=503", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_NO_FATAL_FAILURE(StartWithRecorder(c.fault));
        CoreServiceFrameSource* source = Source("1");
        EXPECT_EQ(Talk(source, true), TalkAnswer(true, false, CoreServiceFrameSource::kTalkDeviceRefused))
            << m_recorder->logs();
        EXPECT_EQ(m_link->talkAnswers, (std::vector<int>{c.coreAnswer}));
        EXPECT_FALSE(AudioInputManager::instance()->getStatus(kDevice, "1")) << "a refused channel does not talk";
        ASSERT_TRUE(Speak(Voice(5)));
        EXPECT_EQ(BackChannelPackets(*m_recorder), 0u);
        // The next case needs a recorder answering differently: a core of its own.
        TearDown();
        m_link.reset();
        m_recorder.reset();
    }
}

TEST_F(TalkEndToEnd, UserWithoutTheMicrophoneRightSendsNothingToTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(StartWithRecorder());
    ASSERT_NO_FATAL_FAILURE(LogInOperatorWithoutMicrophone());
    CoreServiceFrameSource* source = Source("1");
    QSignalSpy refused(source, &CoreServiceFrameSource::deviceRequestRefused);
    EXPECT_EQ(Talk(source, true), TalkAnswer(true, false, CoreServiceFrameSource::kTalkRefused));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(1).toInt(), static_cast<int>(Corvane::ErrorCode::PermissionDenied));
    EXPECT_TRUE(m_link->talkAnswers.empty()) << "the source sent a refused talk";

    // Neither the microphone nor the core serves a caller that goes around
    // the source.
    EXPECT_FALSE(AudioInputManager::instance()->setStatus(kDevice, "1", true));
    auto talk = std::make_shared<Corvane::Device::DeviceTalkRequest>();
    talk->deviceID = kDevice;
    talk->channelID = "1";
    talk->talkStart = true;
    int answer = -1;
    m_link->Send(static_cast<void (ICoreService::*)(const std::shared_ptr<Corvane::Device::DeviceTalkRequest>&,
                                                    const ResponseHandler&)>(&ICoreService::DeviceTalk),
                 &m_receiver, talk, [&](const std::shared_ptr<ResponseBase>& response) {
                     answer = response ? static_cast<int>(response->errorCode) : -2;
                 });
    ASSERT_TRUE(WaitFor([&] { return answer != -1; }));
    EXPECT_EQ(answer, static_cast<int>(Corvane::ErrorCode::PermissionDenied));
    auto block = std::make_shared<Corvane::Device::DeviceSendTalkDataRequest>();
    block->deviceID = kDevice;
    block->channelID = "1";
    const std::vector<std::uint8_t> silence(800, 0xff);
    block->audioFrame = std::make_shared<Corvane::Media::AudioSourceFrame>(silence.data(), silence.size());
    m_link->Send(static_cast<void (ICoreService::*)(const std::shared_ptr<Corvane::Device::DeviceSendTalkDataRequest>&,
                                                    const ResponseHandler&)>(&ICoreService::DeviceSendTalkData),
                 &m_receiver, block);

    ASSERT_TRUE(Speak(Voice(5)));
    WaitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(RtspLines(*m_recorder, "REQ").empty()) << m_recorder->logs();
    EXPECT_EQ(BackChannelPackets(*m_recorder), 0u);
}
