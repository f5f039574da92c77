// The device media control end to end: the real core and Qt bridge, the
// viewer's link, a recorder served by the device emulator (CGI) whose RTSP
// port leads through a relay (which can stall or drop the connection) to
// GStreamer's RTSP server streaming 30 fps H.264 with PCMU sound.

#include "../../QCoreServiceManager/FakeCoreService.h" // WaitFor

#include <DecoderManager/DecoderManager.h>
#include <MediaControl/CoreServiceMediaControl.h>
#include <QCoreServiceMediaLink.h>
#include <MediaSource/MediaClock.h>
#include <Media/MediaSourceFrameBase.h>

#include <CoreService.h>
#include <Crypto/PasswordDigest.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Interfaces/BaseDeviceClient.h>
#include <Records/DeviceConnectResponse.h>
#include <UserSession.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Settings/QLocalSettings.h>
#include <TestSupport.h>

#include <QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QVideoFrame>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace BridgeTest;
using Corvane::Media::CoreServiceFrameSource;
using Corvane::Media::CoreServiceMediaControl;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::DecoderManager;
using Corvane::Media::FFmpegHardwareProbe;
using Corvane::Media::FrameSourceBase;
using Corvane::Media::IMediaClock;
using Corvane::Media::MediaControlBase;
using Corvane::Viewer::QCoreServiceMediaLink;
using CorvaneTest::ChildProcess;
using CorvaneTest::TempDir;

namespace {

constexpr const char* kAdminID = "5c1d7e2a-9b3f-4e8d-a6c2-1f0e9d8c7b6a";
constexpr const char* kDeviceUser = "admin";
constexpr const char* kDevicePassword = "emu-pass1";

std::int64_t SteadyMsec()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The monotonic clock plus an offset the test can move forward, so that the
// ten seconds of live video loss pass at once.
class JumpClock : public IMediaClock
{
public:
    int64_t nowNs() const override { return m_steady->nowNs() + m_offset.load(); }
    void waitUntil(Corvane::Media::WakeSignal& signal, int64_t deadlineNs) override
    {
        // Short slices: a jump takes effect within one.
        const int64_t slice = m_steady->nowNs() + 20'000'000;
        const int64_t real = deadlineNs == kNoDeadline ? kNoDeadline : deadlineNs - m_offset.load();
        m_steady->waitUntil(signal, std::min(real, slice));
    }
    void jump(std::chrono::milliseconds by) { m_offset += by.count() * 1'000'000; }

private:
    std::shared_ptr<IMediaClock> m_steady = IMediaClock::steady();
    std::atomic<int64_t> m_offset{0};
};

// The viewer's link, noting when the first video frame of each open arrives
// and the RTP time of each video frame's presentation time.
class TimingLink : public QCoreServiceMediaLink
{
public:
    using QCoreServiceMediaLink::QCoreServiceMediaLink;
    std::atomic<std::int64_t> firstFrameMsec{0};

    // The stream's own clock: the presentation time moves onto the sender's
    // wall clock when its first RTCP report comes (a step of a few hundred
    // ms a couple of seconds in), the RTP time never does.
    std::int64_t rtpMsecOf(std::int64_t timestampMsec)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_rtpMsec.find(timestampMsec);
        return it == m_rtpMsec.end() ? -1 : it->second;
    }

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                     Reply reply) override
    {
        if (auto open = std::dynamic_pointer_cast<DeviceMediaOpenRequest>(request)) {
            auto inner = open->mediaRequestInfo.mediaStreamHandler;
            open->mediaRequestInfo.mediaStreamHandler = [this, inner](const auto& frame) {
                std::int64_t none = 0;
                if (frame && frame->getMediaType() == 1) {
                    firstFrameMsec.compare_exchange_strong(none, SteadyMsec());
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_rtpMsec[frame->timestampMsec] = frame->rtpTimestampMsec;
                }
                if (inner)
                    inner(frame);
            };
        }
        QCoreServiceMediaLink::SendRequest(receiver, request, std::move(call), std::move(reply));
    }

private:
    std::mutex m_mutex;
    std::map<std::int64_t, std::int64_t> m_rtpMsec;
};

class Peers
{
public:
    Peers()
    {
        const std::string video = m_dir.file("h264.mkv");
        // 4:2:0 as cameras send it; a minute long, so that no test reaches
        // the peer's loop back to the start of the file, which restarts the
        // timestamps.
        EXPECT_EQ(CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=30 -t 60 "
                                          "-pix_fmt yuv420p -c:v libx264 -preset ultrafast -tune zerolatency -g 30 "
                                          "-bf 0 " + video),
                  0);
        const int gstPort = CorvaneTest::FreeTcpPort();
        std::vector<std::string> gst{"/usr/bin/python3",
                                     CorvaneTest::SourceDir() + "/tests/DeviceClient/Media/gst_device_peer.py",
                                     "--port", std::to_string(gstPort), "--video", video, "--backchannel-file",
                                     m_dir.file("backchannel.ulaw"), "--user", kDeviceUser, "--password",
                                     kDevicePassword};
        // The recorder's live URLs of its first channel, whatever profile the
        // client picks, with the first session key the emulator hands out.
        for (int profile = 1; profile <= 6; ++profile)
            gst.insert(gst.end(), {"--mount", "/LiveChannel/0/media.qmf/profile=" + std::to_string(profile)
                                                  + "&session=EMUKEY-1"});
        m_gst = std::make_unique<ChildProcess>(gst, m_dir.file("gst.log"));
        EXPECT_TRUE(CorvaneTest::WaitForPort("127.0.0.1", gstPort, std::chrono::seconds(30)));

        m_relayPort = CorvaneTest::FreeTcpPort();
        m_relay = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3",
                                     CorvaneTest::SourceDir() + "/tests/CorvaneViewer/MediaLink/rtsp_relay.py",
                                     "--port", std::to_string(m_relayPort), "--target", std::to_string(gstPort)},
            m_dir.file("relay.log"));
        EXPECT_TRUE(CorvaneTest::WaitForPort("127.0.0.1", m_relayPort, std::chrono::seconds(15)));

        // The recorder's CGI side, its RTSP port pointing at the relay.
        const std::string fixture = m_dir.file("fixture");
        std::filesystem::copy(CorvaneTest::DataPath("devices/recorder16"), fixture,
                              std::filesystem::copy_options::recursive);
        CorvaneTest::WriteFile(fixture + "/network.rtsp.txt", "Port=" + std::to_string(m_relayPort) + "\n");
        // A recorder that hands out media session keys.
        std::string attributes = CorvaneTest::ReadFile(fixture + "/attributes.xml");
        attributes.replace(attributes.find("<cgis>"), 6,
                           "<cgis><cgi name=\"media\"><submenu name=\"sessionkey\"><action name=\"view\"/>"
                           "</submenu></cgi>");
        CorvaneTest::WriteFile(fixture + "/attributes.xml", attributes);
        CorvaneTest::WriteFile(m_dir.file("password"), kDevicePassword);
        m_httpPort = CorvaneTest::FreeTcpPort();
        m_emulator = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", CorvaneTest::SourceDir() + "/tests/emulator/emulator.py",
                                     "--host", "127.0.0.1", "--port", std::to_string(m_httpPort), "--user",
                                     kDeviceUser, "--password-file", m_dir.file("password"), "--device-fixture",
                                     fixture, "--session-keys", "unique"},
            m_dir.file("emulator.log"));
        EXPECT_TRUE(CorvaneTest::WaitForPort("127.0.0.1", m_httpPort, std::chrono::seconds(15)));
    }
    int httpPort() const { return m_httpPort; }
    // Toggles the stall of the server's bytes.
    void toggleStall() { ::kill(m_relay->pid(), SIGUSR1); }
    void dropConnections() { ::kill(m_relay->pid(), SIGUSR2); }
    std::string logs() const
    {
        return CorvaneTest::ReadFile(m_dir.file("emulator.log")) + CorvaneTest::ReadFile(m_dir.file("gst.log"));
    }

private:
    TempDir m_dir;
    int m_httpPort = 0;
    int m_relayPort = 0;
    std::unique_ptr<ChildProcess> m_gst;
    std::unique_ptr<ChildProcess> m_relay;
    std::unique_ptr<ChildProcess> m_emulator;
};

class MediaControlEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CoreServiceOptions options;
        options.dataFolder = QString::fromStdString(m_dir.path());
        options.timings.deviceReleaseWait = std::chrono::milliseconds(2000);
        options.timings.deviceReleasePoll = std::chrono::milliseconds(10);
        m_core = std::make_shared<CoreService>(options);
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->Start();
        m_link = std::make_shared<TimingLink>(m_bridge.get());
        ASSERT_TRUE(m_link->Settings());
        m_link->Settings()->setLiveBufferLength(300);

        auto setup = std::make_shared<SetupServiceRequest>();
        setup->userID = kAdminID;
        setup->password = Corvane::PasswordDigest(kAdminID, "admin-pw");
        ASSERT_TRUE(Ask(&ICoreService::SetupService, setup)->isSuccess());
        // The recorder is stored and connected the way the core connects its
        // stored devices at start-up, before the login that loads the cache.
        Core::Device stored;
        stored.deviceID = "cam-1";
        stored.deviceType = 2;
        stored.deviceName = "Front";
        auto& channel = stored.channels["1"];
        channel.deviceID = stored.deviceID;
        channel.channelID = "1";
        auto registration = std::make_shared<Core::DeviceConnectResponse>();
        registration->device = stored;
        ErrorCode storedCode = ErrorCode::InvalidRequest;
        std::shared_ptr<BaseDeviceClient> client;
        m_core->RunOnCommandStrandForTest([&] {
            storedCode = m_core->UserSessionForTest()->AddDevice(registration);
            client = m_core->CreateDeviceClient(stored.deviceID, 0);
        });
        ASSERT_EQ(storedCode, ErrorCode::Success);
        ASSERT_TRUE(client);
        m_core->AddDeviceClientForTest(stored.deviceID, client);
        auto connect = std::make_shared<DeviceConnectRequest>();
        connect->deviceID = stored.deviceID;
        connect->isReconnect = false;
        connect->connectionInfo.host = "127.0.0.1";
        connect->connectionInfo.httpPort = static_cast<std::uint16_t>(m_peers.httpPort());
        connect->connectionInfo.user = kDeviceUser;
        connect->connectionInfo.password = kDevicePassword;
        connect->connectionInfo.mediaProtocolType = 0; // RTP over the RTSP connection
        const auto connected = Ask(&ICoreService::DeviceConnect, connect, std::chrono::seconds(40));
        ASSERT_TRUE(connected) << m_peers.logs();
        ASSERT_TRUE(connected->isSuccess()) << static_cast<int>(connected->errorCode()) << m_peers.logs();

        QCoreServiceReplyPtr login;
        m_bridge->Login(QStringLiteral("admin"), QString::fromStdString(setup->password), true, &m_receiver,
                        [&](const QCoreServiceReplyPtr& reply) { login = reply; });
        ASSERT_TRUE(WaitFor([&] { return !login.isNull(); }));
        ASSERT_TRUE(login->isSuccess());
        ASSERT_TRUE(WaitFor(
            [&] {
                ChannelStatus status;
                return m_link->FindChannelStatus("cam-1", "1", status) && (status.status == 2 || status.status == 4);
            },
            std::chrono::seconds(30)))
            << "the recorder's first channel never became live";
    }

    void TearDown() override
    {
        m_bridge->Stop();
        m_bridge.reset();
    }

    template <class Service, class Request, class Given>
    QCoreServiceReplyPtr Ask(void (Service::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
                             const std::shared_ptr<Given>& request,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        QCoreServiceReplyPtr got;
        m_bridge->RequestToCoreService(operation, &m_receiver, request,
                                       [&](const QCoreServiceReplyPtr& reply) { got = reply; });
        WaitFor([&] { return !got.isNull(); }, timeout);
        return got;
    }

    std::unique_ptr<CoreServiceMediaControl> MakeControl(int streamType, QSize size,
                                                         std::shared_ptr<IMediaClock> clock = {})
    {
        CoreServiceFrameSource::Services services;
        services.clock = std::move(clock);
        services.decoderManager = m_decoders.get();
        auto control = std::make_unique<CoreServiceMediaControl>(nullptr, false, m_link, services);
        CorvaneMediaParam param;
        param.setSourceType(CorvaneMediaParam::Camera);
        param.setDeviceId(QStringLiteral("cam-1"));
        param.setChannelId(QStringLiteral("1"));
        param.setStreamType(static_cast<CorvaneMediaParam::StreamType>(streamType));
        control->setMediaParam(&param);
        control->updateOutputParam(1.0, size.width(), size.height());
        QObject::connect(control->frameSource(), &FrameSourceBase::newVideoFrame, &m_receiver,
                         [this](const QVideoFrame&, qlonglong playbackTimeMsec, bool) {
                             m_pictures.push_back(SteadyMsec());
                             m_pictureTimes.push_back(playbackTimeMsec);
                         });
        return control;
    }

    std::size_t PicturesSince(std::int64_t msec) const
    {
        return static_cast<std::size_t>(std::count_if(m_pictures.begin(), m_pictures.end(),
                                                      [&](std::int64_t t) { return t >= msec; }));
    }

    Peers m_peers;
    TempDir m_dir;
    // Decoders without the processor watch: the process-wide manager goes to
    // key frames only while the whole machine is above 70 % (other builds
    // and tests), which is not what these tests are about.
    std::unique_ptr<DecoderManager> m_decoders
        = std::make_unique<DecoderManager>(std::make_shared<FFmpegHardwareProbe>(), nullptr);
    std::shared_ptr<CoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::shared_ptr<TimingLink> m_link;
    QObject m_receiver;
    std::vector<std::int64_t> m_pictures;     // when each picture was signalled (steady ms)
    std::vector<std::int64_t> m_pictureTimes; // the stream time each picture carries
};

} // namespace

TEST_F(MediaControlEndToEnd, LiveStreamGivesThirtyPicturesASecondAfterItsBuffer)
{
    auto control = MakeControl(CorvaneMediaParam::LiveHigh, QSize(1920, 1080));
    QSignalSpy results(control.get(), &MediaControlBase::openResult);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return results.count() == 1; }, std::chrono::seconds(20))) << m_peers.logs();
    ASSERT_EQ(results.at(0).at(0).value<MediaControlBase::Error>(), MediaControlBase::NoError);
    ASSERT_TRUE(WaitFor([&] { return !m_pictures.empty(); }, std::chrono::seconds(20))) << m_peers.logs();

    // The first picture waits for the live buffer (300 ms) behind the first frame.
    const std::int64_t buffered = m_pictures.front() - m_link->firstFrameMsec.load();
    EXPECT_GE(buffered, 280);
    EXPECT_LE(buffered, 800);

    // Then one picture for each of the stream's 30 frames a second: over
    // three seconds of stream time, 30 ± 1 signals a second, none lost or
    // repeated. (The wall-clock rate is recorded too; under the sanitizers
    // on a loaded machine it wanders, so it is not asserted here.)
    ASSERT_TRUE(WaitFor([&] { return m_pictures.size() >= 150; }, std::chrono::seconds(30)));
    std::vector<std::int64_t> rtpTimes;
    for (const std::int64_t t : m_pictureTimes)
        rtpTimes.push_back(m_link->rtpMsecOf(t));
    const std::int64_t start = rtpTimes[30];
    ASSERT_GE(start, 0);
    const auto inWindow = std::count_if(rtpTimes.begin(), rtpTimes.end(), [&](std::int64_t t) {
        return t >= start && t < start + 3000;
    });
    const double streamRate = inWindow / 3.0;
    EXPECT_NEAR(streamRate, 30.0, 1.0);
    EXPECT_TRUE(std::is_sorted(m_pictureTimes.begin(), m_pictureTimes.end()));
    EXPECT_EQ(std::adjacent_find(m_pictureTimes.begin(), m_pictureTimes.end()), m_pictureTimes.end());
    RecordProperty("picturesPerStreamSecond", std::to_string(streamRate));
    const double wallRate = 119.0 * 1000.0 / static_cast<double>(m_pictures[149] - m_pictures[30]);
    RecordProperty("picturesPerSecondWallClock", std::to_string(wallRate));
    EXPECT_EQ(control->frameSource()->status(), FrameSourceBase::Loaded);
}

TEST_F(MediaControlEndToEnd, StalledStreamTimesOutAndReopens)
{
    auto clock = std::make_shared<JumpClock>();
    auto control = MakeControl(CorvaneMediaParam::LiveHigh, QSize(1920, 1080), clock);
    control->setReopenPeriods(300, 100, 200);
    QSignalSpy ids(control.get(), &MediaControlBase::mediaIdChanged);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return m_pictures.size() >= 5; }, std::chrono::seconds(20))) << m_peers.logs();

    m_peers.toggleStall();
    // Once what was in flight has been shown (no picture for 300 ms), let
    // the ten seconds of loss pass quickly.
    ASSERT_TRUE(WaitFor([&] { return SteadyMsec() - m_pictures.back() > 300; }, std::chrono::seconds(10)));
    // Simulated time runs a second per poll until the source reports the loss.
    ASSERT_TRUE(WaitFor(
        [&] {
            clock->jump(std::chrono::seconds(1));
            return control->frameSource()->status() == FrameSourceBase::Failed_Timedout;
        },
        std::chrono::seconds(20)));
    // The video-loss timer reopens the session with a new media id; once
    // the stream flows again, pictures come again.
    ASSERT_TRUE(WaitFor([&] { return ids.count() >= 2; }, std::chrono::seconds(10)));
    m_peers.toggleStall();
    const std::int64_t reopened = SteadyMsec();
    EXPECT_TRUE(WaitFor([&] { return PicturesSince(reopened) >= 5; }, std::chrono::seconds(60))) << m_peers.logs();
}

TEST_F(MediaControlEndToEnd, DroppedConnectionReopensAfterTheReconnectPeriod)
{
    auto control = MakeControl(CorvaneMediaParam::LiveHigh, QSize(1920, 1080));
    control->setReopenPeriods(700, 100, 30000);
    QSignalSpy ids(control.get(), &MediaControlBase::mediaIdChanged);
    control->open();
    ASSERT_TRUE(WaitFor([&] { return m_pictures.size() >= 5; }, std::chrono::seconds(20))) << m_peers.logs();

    m_peers.dropConnections();
    ASSERT_TRUE(
        WaitFor([&] { return control->frameSource()->status() == FrameSourceBase::Failed_MediaDisconnected; },
                std::chrono::seconds(10)));
    const std::int64_t dropped = SteadyMsec();
    EXPECT_TRUE(control->isReopenPending());
    ASSERT_TRUE(WaitFor([&] { return ids.count() >= 2; }, std::chrono::seconds(10)));
    EXPECT_GE(SteadyMsec() - dropped, 600);
    const std::int64_t reopened = SteadyMsec();
    EXPECT_TRUE(WaitFor([&] { return PicturesSince(reopened) >= 5; }, std::chrono::seconds(20))) << m_peers.logs();
}

TEST_F(MediaControlEndToEnd, SmallTileTakesTheLowStreamAndALargeOneTheHigh)
{
    auto control = MakeControl(CorvaneMediaParam::LiveAuto, QSize(640, 360));
    control->open();
    EXPECT_EQ(control->requestStreamType(), 2); // LiveLow
    ASSERT_TRUE(WaitFor([&] { return m_pictures.size() >= 3; }, std::chrono::seconds(20))) << m_peers.logs();
    ASSERT_TRUE(control->frameSource()->supportDualStreamLive());
    control->updateOutputParam(1.0, 800, 600);
    EXPECT_TRUE(control->checkDualStream());
    EXPECT_EQ(control->requestStreamType(), 1); // LiveHigh
    EXPECT_EQ(control->frameSource()->videoProfile(), QStringLiteral("Live(H)"));
    const std::int64_t switched = SteadyMsec();
    EXPECT_TRUE(WaitFor([&] { return PicturesSince(switched) >= 3; }, std::chrono::seconds(20))) << m_peers.logs();
}
