#pragma once
// Shared by the device-tile benchmarks: GStreamer's RTSP server looping a
// pre-encoded 1080p30 H.264 clip on every channel of an emulated 16-channel
// recorder, and the real core, Qt bridge and viewer link in this process,
// logged in with the recorder connected, so that device media controls open
// their streams exactly as the viewer does. The link can wrap each open's
// frame handler to note when a frame arrives (its last RTP packet completed
// it). Copied down from the media control's end-to-end test set-up.

#include <MediaControl/CoreServiceMediaControl.h>
#include <Media/MediaSourceFrameBase.h>
#include <MediaSource/FrameSourceBase.h>
#include <QCoreServiceMediaLink.h>

#include <CoreService.h>
#include <Crypto/PasswordDigest.h>
#include <Interfaces/BaseDeviceClient.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/DeviceConnectResponse.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Settings/QLocalSettings.h>
#include <UserSession.h>
#include <TestSupport.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace BenchRig {

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Device;
using Corvane::Media::MediaSourceFrameBase;

constexpr const char* kAdminID = "5c1d7e2a-9b3f-4e8d-a6c2-1f0e9d8c7b6a";
constexpr const char* kDeviceUser = "admin";
constexpr const char* kDevicePassword = "emu-pass1";
constexpr int kChannels = 16;

inline std::int64_t SteadyUsec()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// Called on the core's thread for every frame of an open, before the media
// control sees it.
using FrameTap = std::function<void(const std::string& channelId, const MediaSourceFrameBase& frame)>;

class TappingLink : public Corvane::Viewer::QCoreServiceMediaLink
{
public:
    using QCoreServiceMediaLink::QCoreServiceMediaLink;
    FrameTap tap;

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                     Reply reply) override
    {
        if (auto open = std::dynamic_pointer_cast<DeviceMediaOpenRequest>(request); open && tap) {
            auto inner = open->mediaRequestInfo.mediaStreamHandler;
            const std::string channel = open->channelID;
            open->mediaRequestInfo.mediaStreamHandler = [this, inner, channel](const auto& frame) {
                if (frame)
                    tap(channel, *frame);
                if (inner)
                    inner(frame);
            };
        }
        QCoreServiceMediaLink::SendRequest(receiver, request, std::move(call), std::move(reply));
    }
};

class Rig
{
public:
    std::string error;

    // Encodes the clip, starts the RTSP server and the emulated recorder,
    // then the core, and connects and logs in.
    bool start()
    {
        m_clip = m_dir.file("h264-1080p30.mkv");
        if (CorvaneTest::RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 10 "
                                    "-pix_fmt yuv420p -c:v libx264 -preset ultrafast -tune zerolatency -g 30 -bf 0 "
                                    + m_clip)
            != 0)
            return fail("ffmpeg could not encode the clip");
        m_rtspPort = CorvaneTest::FreeTcpPort();
        std::vector<std::string> gst{"/usr/bin/python3",
                                     CorvaneTest::SourceDir() + "/tests/DeviceClient/Media/gst_device_peer.py",
                                     "--port", std::to_string(m_rtspPort), "--video", m_clip, "--backchannel-file",
                                     m_dir.file("backchannel.ulaw"), "--user", kDeviceUser, "--password",
                                     kDevicePassword};
        // Every live URL of every channel, whatever profile the client picks,
        // with the first session keys the emulator hands out.
        for (int channel = 0; channel < kChannels; ++channel)
            for (int profile = 1; profile <= 6; ++profile)
                for (int key = 1; key <= 3; ++key)
                    gst.insert(gst.end(), {"--mount", mountPath(channel, profile, key)});
        m_gst = std::make_unique<CorvaneTest::ChildProcess>(gst, m_dir.file("gst.log"));
        if (!CorvaneTest::WaitForPort("127.0.0.1", m_rtspPort, std::chrono::seconds(30)))
            return fail("the RTSP server did not start");

        const std::string fixture = m_dir.file("fixture");
        std::filesystem::copy(CorvaneTest::DataPath("devices/recorder16"), fixture,
                              std::filesystem::copy_options::recursive);
        CorvaneTest::WriteFile(fixture + "/network.rtsp.txt", "Port=" + std::to_string(m_rtspPort) + "\n");
        // Every channel on, with the first channel's profiles (H.264 1080p30
        // live) and profile policy.
        std::string sources;
        for (int channel = 0; channel < kChannels; ++channel)
            sources += "Channel." + std::to_string(channel) + ".Name=Camera " + std::to_string(channel + 1)
                + "\nChannel." + std::to_string(channel) + ".State=On\n";
        CorvaneTest::WriteFile(fixture + "/media.videosource.txt", sources);
        for (const char* name : {"/media.videoprofile.txt", "/media.videoprofilepolicy.txt"}) {
            std::istringstream lines(CorvaneTest::ReadFile(fixture + name));
            std::string first;
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("Channel.0.", 0) == 0)
                    first += line.substr(10) + "\n";
            std::string all;
            std::istringstream firstLines(first);
            for (std::string line; std::getline(firstLines, line);)
                for (int channel = 0; channel < kChannels; ++channel)
                    all += "Channel." + std::to_string(channel) + "." + line + "\n";
            CorvaneTest::WriteFile(fixture + name, all);
        }
        std::string attributes = CorvaneTest::ReadFile(fixture + "/attributes.xml");
        attributes.replace(attributes.find("<cgis>"), 6,
                           "<cgis><cgi name=\"media\"><submenu name=\"sessionkey\"><action name=\"view\"/>"
                           "</submenu></cgi>");
        CorvaneTest::WriteFile(fixture + "/attributes.xml", attributes);
        CorvaneTest::WriteFile(m_dir.file("password"), kDevicePassword);
        const int httpPort = CorvaneTest::FreeTcpPort();
        m_emulator = std::make_unique<CorvaneTest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", CorvaneTest::SourceDir() + "/tests/emulator/emulator.py",
                                     "--host", "127.0.0.1", "--port", std::to_string(httpPort), "--user",
                                     kDeviceUser, "--password-file", m_dir.file("password"), "--device-fixture",
                                     fixture, "--session-keys", "unique"},
            m_dir.file("emulator.log"));
        if (!CorvaneTest::WaitForPort("127.0.0.1", httpPort, std::chrono::seconds(15)))
            return fail("the emulator did not start");

        CoreServiceOptions options;
        options.dataFolder = QString::fromStdString(m_dir.file("core"));
        std::filesystem::create_directories(m_dir.file("core"));
        m_core = std::make_shared<CoreService>(options);
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->Start();
        link = std::make_shared<TappingLink>(m_bridge.get());
        if (!link->Settings())
            return fail("no settings");

        auto setup = std::make_shared<SetupServiceRequest>();
        setup->userID = kAdminID;
        setup->password = Corvane::PasswordDigest(kAdminID, "admin-pw");
        auto reply = ask(&ICoreService::SetupService, setup, std::chrono::seconds(10));
        if (!reply || !reply->isSuccess())
            return fail("service set-up failed");
        Core::Device stored;
        stored.deviceID = "rec-1";
        stored.deviceType = 2;
        stored.deviceName = "Recorder";
        for (int channel = 1; channel <= kChannels; ++channel) {
            auto& entry = stored.channels[std::to_string(channel)];
            entry.deviceID = stored.deviceID;
            entry.channelID = std::to_string(channel);
            entry.highProfileID = "2"; // H.264 1080p30, as in the profile policy
            entry.lowProfileID = "1";
        }
        auto registration = std::make_shared<Core::DeviceConnectResponse>();
        registration->device = stored;
        ErrorCode storedCode = ErrorCode::InvalidRequest;
        std::shared_ptr<BaseDeviceClient> client;
        m_core->RunOnCommandStrandForTest([&] {
            storedCode = m_core->UserSessionForTest()->AddDevice(registration);
            client = m_core->CreateDeviceClient(stored.deviceID, 0);
        });
        if (storedCode != ErrorCode::Success || !client)
            return fail("the recorder could not be stored");
        m_core->AddDeviceClientForTest(stored.deviceID, client);
        auto connect = std::make_shared<DeviceConnectRequest>();
        connect->deviceID = stored.deviceID;
        connect->isReconnect = false;
        connect->connectionInfo.host = "127.0.0.1";
        connect->connectionInfo.httpPort = static_cast<std::uint16_t>(httpPort);
        connect->connectionInfo.user = kDeviceUser;
        connect->connectionInfo.password = kDevicePassword;
        connect->connectionInfo.mediaProtocolType = 0; // RTP over the RTSP connection
        reply = ask(&ICoreService::DeviceConnect, connect, std::chrono::seconds(60));
        if (!reply || !reply->isSuccess())
            return fail("the recorder did not connect");

        QCoreServiceReplyPtr login;
        m_bridge->Login(QStringLiteral("admin"), QString::fromStdString(setup->password), true, &m_receiver,
                        [&](const QCoreServiceReplyPtr& got) { login = got; });
        if (!WaitFor([&] { return !login.isNull(); }, std::chrono::seconds(20)) || !login->isSuccess())
            return fail("login failed");
        // Channel 1 must come up; the others are waited for a while and
        // those still down are named (their tiles would show nothing).
        const auto isLive = [this](int channel) {
            ChannelStatus status;
            return link->FindChannelStatus("rec-1", std::to_string(channel), status)
                && (status.status == 2 || status.status == 4);
        };
        if (!WaitFor([&] { return isLive(1); }, std::chrono::seconds(60)))
            return fail("the recorder's first channel never became live");
        WaitFor(
            [&] {
                for (int channel = 2; channel <= kChannels; ++channel)
                    if (!isLive(channel))
                        return false;
                return true;
            },
            std::chrono::seconds(15));
        for (int channel = 2; channel <= kChannels; ++channel)
            if (!isLive(channel))
                std::fprintf(stderr, "channel %d is not live\n", channel);
        return true;
    }

    void stop()
    {
        if (m_bridge)
            m_bridge->Stop();
        m_bridge.reset();
    }

    std::unique_ptr<Corvane::Media::CoreServiceMediaControl> makeControl(int channel, QSize tile)
    {
        using namespace Corvane::Media;
        auto control = std::make_unique<CoreServiceMediaControl>(nullptr, false, link,
                                                                 CoreServiceFrameSource::Services{});
        CorvaneMediaParam param;
        param.setSourceType(CorvaneMediaParam::Camera);
        param.setDeviceId(QStringLiteral("rec-1"));
        param.setChannelId(QString::number(channel));
        param.setStreamType(CorvaneMediaParam::LiveHigh);
        control->setMediaParam(&param);
        control->updateOutputParam(1.0, tile.width(), tile.height());
        return control;
    }

    // The same stream for an outside client (profile 2 is the recorder's H.264 1080p30).
    std::string rtspUrl(int channel) const
    {
        return "rtsp://127.0.0.1:" + std::to_string(m_rtspPort) + mountPath(channel - 1, 2);
    }
    std::string logs() const
    {
        return CorvaneTest::ReadFile(m_dir.file("emulator.log")) + CorvaneTest::ReadFile(m_dir.file("gst.log"));
    }

    std::shared_ptr<TappingLink> link;
    QObject* receiver() { return &m_receiver; }

private:
    static std::string mountPath(int channel, int profile, int key = 1)
    {
        return "/LiveChannel/" + std::to_string(channel) + "/media.qmf/profile=" + std::to_string(profile)
            + "&session=EMUKEY-" + std::to_string(key);
    }
    bool fail(const std::string& why)
    {
        error = why;
        return false;
    }
    template <class Service, class Request, class Given>
    QCoreServiceReplyPtr ask(void (Service::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
                             const std::shared_ptr<Given>& request, std::chrono::milliseconds timeout)
    {
        QCoreServiceReplyPtr got;
        m_bridge->RequestToCoreService(operation, &m_receiver, request,
                                       [&](const QCoreServiceReplyPtr& reply) { got = reply; });
        WaitFor([&] { return !got.isNull(); }, timeout);
        return got;
    }

    CorvaneTest::TempDir m_dir;
    std::string m_clip;
    int m_rtspPort = 0;
    std::unique_ptr<CorvaneTest::ChildProcess> m_gst;
    std::unique_ptr<CorvaneTest::ChildProcess> m_emulator;
    std::shared_ptr<CoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    QObject m_receiver;
};

} // namespace BenchRig
