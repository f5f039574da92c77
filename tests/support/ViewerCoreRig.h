#pragma once
// The viewer's side of the system in one test process, against an emulated
// recorder on loopback: the real core in a temporary data folder, the Qt
// bridge (QCoreServiceManager), the viewer's media link, the device emulator
// (CGI) and an RTSP peer for the recorder's streams (GStreamer's RTSP server
// looping an H.264 clip, or the scripted RTSP emulator).
//
// Use (library CorvaneViewerTestRig; the GUI thread is the test's thread):
//
//     CorvaneTest::ViewerCoreRig rig;                 // options: see Options
//     ASSERT_TRUE(rig.start()) << rig.error() << rig.logs();
//     // the administrator is logged in, the recorder is registered by its
//     // address and its first channel is live:
//     CorvaneMediaPlayer::setCoreLink(rig.link());
//     player.setCameraType(CorvaneMediaParam::LiveHigh, QString(), QString::fromStdString(rig.deviceId()),
//                          QString::fromStdString(ViewerCoreRig::channelId(1)));
//     player.open();
//
// tests/CorvaneViewer/MediaLink/PlayerLiveEndToEndTest.cpp shows a whole
// test (one rig for the suite, made in SetUpTestSuite, since starting one
// takes a few seconds).
//
// `start` is the usual order of the steps below; a test that needs another
// order (a stored device connected before the login, a link handed to the
// microphone before the login) calls them itself:
//     startRecorder(); startCore(); setUp(); logIn(); addDevice(); waitForLiveChannel(1);
// or, for a device stored in the core's database and connected before the
// login loads the object cache (the way the core reconnects its devices at
// start-up):
//     startRecorder(); startCore(); setUp(); connectStoredDevice(); logIn(); waitForLiveChannel(1);
//
// Every step returns false and sets `error()` when it fails; nothing here
// asserts, so benchmarks use the rig too. Everything stops in the
// destructor (or `stop`). Waits pump the Qt event loop (`WaitFor`), since
// the bridge delivers its answers there.

#include <QCoreServiceManager.h>
#include <QCoreServiceMediaLink.h>

#include <TestSupport.h>

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {
class CoreService;
}

namespace CorvaneTest {

class ViewerCoreRig
{
public:
    struct Options
    {
        enum class RtspPeer {
            GStreamer,    // tests/DeviceClient/Media/gst_device_peer.py streaming `video`
            RtspEmulator, // tests/emulator/rtsp_emulator.py with `rtspEmulatorArgs`
        };
        RtspPeer rtspPeer = RtspPeer::GStreamer;
        // GStreamer: an H.264 clip in Matroska, looped. Empty: the rig encodes
        // a minute of ffmpeg's testsrc at 640x360, 30 fps, 4:2:0, a key frame a
        // second (a minute, so no test reaches the loop, which restarts the
        // timestamps), kept for the build tree (CachedMedia.h).
        std::string video;
        // Channels of the recorder that are on and served (1 to 16); above 1
        // every channel gets the first channel's profiles.
        int channels = 1;
        // Media session keys the GStreamer peer serves per channel and
        // profile ("EMUKEY-1" ... ): one per open of a channel at a time.
        int sessionKeys = 1;
        // The emulator's --session-keys mode and whether the recorder hands
        // out media session keys at all.
        std::string sessionKeyMode = "unique";
        bool sessionKeyCgi = true;
        // The recorder's RTSP port leads through tests/CorvaneViewer/MediaLink/
        // rtsp_relay.py, which can stall or drop the connection.
        bool relay = false;
        std::vector<std::string> rtspEmulatorArgs;
        // Further options of the CGI emulator (tests/emulator/emulator.py).
        std::vector<std::string> emulatorArgs;
        // Changes the copied recorder fixture (its folder) before the
        // emulator starts.
        std::function<void(const std::string& fixtureFolder)> editFixture;
        // Makes the viewer's link (a test's subclass that watches requests).
        std::function<std::shared_ptr<Corvane::Viewer::QCoreServiceMediaLink>(QCoreServiceManager* bridge)>
            makeLink;
        std::chrono::milliseconds deviceReleaseWait{2000};
        // The viewer's extra trusted CA file (a test CA), set before the
        // bridge starts the core, which hands it to its directory client.
        std::string extraTrustedCaFile;
        // Prepares a new data folder before its core starts (writes the
        // core's settings file, for example); a restart on the same folder
        // does not call it again.
        std::function<void(const std::string& dataFolder)> prepareDataFolder;
    };

    static constexpr const char* kAdminPassword = "admin-pw";
    static constexpr const char* kDeviceUser = "admin";
    static constexpr const char* kDevicePassword = "emu-pass1";

    ViewerCoreRig();
    explicit ViewerCoreRig(Options options);
    ~ViewerCoreRig();
    ViewerCoreRig(const ViewerCoreRig&) = delete;
    ViewerCoreRig& operator=(const ViewerCoreRig&) = delete;

    // The usual whole: recorder, core, first-run set-up, login, the recorder
    // added by its address, its first channel live.
    bool start();
    // Stops the bridge and the core (the peers stop with the rig).
    void stop();

    // --- steps ---------------------------------------------------------
    bool startRecorder();
    bool startCore();
    // Stops the bridge and the core and starts them again on the same data
    // folder (a restart of the service); setUp and logIn follow as usual.
    bool restartCore();
    // The first-run administrator ("admin") with kAdminPassword.
    bool setUp();
    bool logIn() { return logIn(QStringLiteral("admin"), adminDigest()); }
    bool logIn(const QString& loginId, const std::string& passwordDigest);
    // Registers the recorder by its address (the core connects it first).
    bool addDevice();
    // Stores the recorder with `channels` channels in the core's database
    // and connects it; call before the login. `highProfileId` names the
    // live profile of every stored channel (empty: none).
    bool connectStoredDevice(const std::string& highProfileId = {}, const std::string& lowProfileId = {});
    // Waits until the channel streams (status 2 or 4).
    bool waitForLiveChannel(int channel, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // --- what a test uses ----------------------------------------------
    const std::string& error() const { return m_error; }
    std::string deviceId() const { return "rec-1"; }
    // The core's id of the recorder's channel `number` (1-based).
    static std::string channelId(int number) { return std::to_string(number); }
    std::string adminDigest() const;
    std::string logs() const;
    std::string rtspLog() const;
    // The stream of a channel for an outside client (GStreamer peer only).
    std::string rtspUrl(int channel, int profile) const;
    // Relay only: toggles the stall of the server's bytes / drops them.
    void toggleStall();
    void dropConnections();

    const std::shared_ptr<Corvane::Viewer::QCoreServiceMediaLink>& link() const { return m_link; }
    template <class Link>
    std::shared_ptr<Link> linkAs() const
    {
        return std::dynamic_pointer_cast<Link>(m_link);
    }
    QCoreServiceManager* bridge() const { return m_bridge.get(); }
    const std::shared_ptr<Corvane::Core::CoreService>& core() const { return m_core; }
    QObject* receiver() { return &m_receiver; }
    const TempDir& dir() const { return m_dir; }
    // The data folder of the core started last.
    const std::string& dataFolder() const { return m_dataFolder; }
    // The device emulator's HTTP port on 127.0.0.1.
    int httpPort() const { return m_httpPort; }
    // The RTSP peer's own port on 127.0.0.1 (an outside client of the
    // emulator's backup streams connects there).
    int rtspPort() const { return m_rtspPort; }

    // Sends a request to the core through the bridge and waits for the
    // answer; null when none came in time.
    template <class Service, class Request, class Given>
    QCoreServiceReplyPtr ask(void (Service::*operation)(const std::shared_ptr<Request>&,
                                                                      const Corvane::ResponseHandler&),
                             const std::shared_ptr<Given>& request,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        QCoreServiceReplyPtr got;
        m_bridge->RequestToCoreService(operation, &m_receiver, request,
                                       [&](const QCoreServiceReplyPtr& reply) { got = reply; });
        WaitFor([&] { return !got.isNull(); }, timeout);
        return got;
    }

    // Pumps the Qt event loop until `done` or the timeout; no fixed sleeps.
    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    bool fail(const std::string& why);
    bool startGStreamer();
    bool startRtspEmulator();
    bool startEmulator();
    bool startCoreIn(const std::string& folder);
    static std::string mountPath(int channel, int profile, int key);

    Options m_options;
    std::string m_error;
    TempDir m_dir;
    int m_rtspPort = 0; // the peer's own port
    int m_recorderRtspPort = 0; // what the recorder announces (the relay's when there is one)
    int m_httpPort = 0;
    int m_cores = 0;
    std::string m_dataFolder;
    std::unique_ptr<ChildProcess> m_rtsp;
    std::unique_ptr<ChildProcess> m_relay;
    std::unique_ptr<ChildProcess> m_emulator;
    std::shared_ptr<Corvane::Core::CoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::shared_ptr<Corvane::Viewer::QCoreServiceMediaLink> m_link;
    QObject m_receiver;
};

} // namespace CorvaneTest
