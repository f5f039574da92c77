/*
 * Builds a complete viewer system for a test: child processes play the recorder, while the core,
 * its Qt bridge and the media link run inside the test process. The stages pass state on through
 * members. The RTSP peer's port, or the relay's in front of it, goes into the emulator's fixture,
 * and the emulator's HTTP port later goes into the request that connects the recorder. The
 * recorder must therefore start before a device is added, and the core must run before set-up,
 * login or a wait on a channel. A failing step leaves its reason in one shared error string.
 */
#include "ViewerCoreRig.h"

#include "CachedMedia.h"

#include <CoreService.h>
#include <Crypto/PasswordDigest.h>
#include <Interfaces/BaseDeviceClient.h>
#include <Records/ChannelStatus.h>
#include <Records/DeviceConnectResponse.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Settings/QLocalSettings.h>
#include <UserSession.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <sstream>

namespace CorvaneTest {

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Device;
using Corvane::Viewer::QCoreServiceMediaLink;

namespace {
// Fixed, so that stored digests are the same in every run.
constexpr const char* kAdminID = "5c1d7e2a-9b3f-4e8d-a6c2-1f0e9d8c7b6a";
constexpr int kProfiles = 6; // the recorder's live profiles, whichever the client picks
} // namespace

// Delegates instead of giving the other constructor a default argument, because the member
// initialisers of the nested Options cannot be used in one until the enclosing class is complete.
ViewerCoreRig::ViewerCoreRig()
    : ViewerCoreRig(Options{})
{
}

ViewerCoreRig::ViewerCoreRig(Options options)
    : m_options(std::move(options))
{
}

// Stops the bridge and core while the peers still run. The members then go in reverse order of
// declaration, so the child processes end before m_dir, which holds their logs and fixture.
ViewerCoreRig::~ViewerCoreRig()
{
    stop();
}

bool ViewerCoreRig::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return CorvaneTest::PumpEventsUntil(done, timeout);
}

// Returns false so that a step can record its reason and leave in one statement. A later success
// does not clear the text, so it has meaning only after a step has returned false.
bool ViewerCoreRig::fail(const std::string& why)
{
    m_error = why;
    return false;
}

bool ViewerCoreRig::start()
{
    // The chain ends at the first step that fails, so error() keeps that step's message. Whatever
    // had started by then keeps running until stop() or the destructor.
    return startRecorder() && startCore() && setUp() && logIn() && addDevice() && waitForLiveChannel(1);
}

void ViewerCoreRig::stop()
{
    // Can be called before any core exists and more than once, since a missing bridge is skipped
    // and resetting an empty pointer does nothing. The link and core are shared pointers, so a
    // copy a test took from link() or core() keeps its object alive past this call.
    if (m_bridge)
        m_bridge->Stop();
    m_bridge.reset();
    m_link.reset();
    m_core.reset();
}

// --- the recorder ------------------------------------------------------

std::string ViewerCoreRig::mountPath(int channel, int profile, int key)
{
    // The channel here counts from 0, unlike the 1-based numbers of the public methods. Channel 0,
    // profile 1, key 1 gives "/LiveChannel/0/media.qmf/profile=1&session=EMUKEY-1".
    return "/LiveChannel/" + std::to_string(channel) + "/media.qmf/profile=" + std::to_string(profile)
        + "&session=EMUKEY-" + std::to_string(key);
}

bool ViewerCoreRig::startRecorder()
{
    if (m_options.channels < 1 || m_options.channels > 16)
        return fail("the recorder has 1 to 16 channels");
    const bool peer = m_options.rtspPeer == Options::RtspPeer::GStreamer ? startGStreamer() : startRtspEmulator();
    if (!peer)
        return false;
    // Two ports are kept apart from here on: m_rtspPort is where the peer listens,
    // m_recorderRtspPort is what the recorder announces. They differ only with a relay, which
    // listens on the second and forwards to the first. The emulator starts last because the
    // announced port is written into its fixture.
    m_recorderRtspPort = m_rtspPort;
    if (m_options.relay) {
        m_recorderRtspPort = FreeTcpPort();
        m_relay = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", SourceDir() + "/tests/CorvaneViewer/MediaLink/rtsp_relay.py",
                                     "--port", std::to_string(m_recorderRtspPort), "--target",
                                     std::to_string(m_rtspPort)},
            m_dir.file("relay.log"));
        if (!WaitForPort("127.0.0.1", m_recorderRtspPort, std::chrono::seconds(15)))
            return fail("the RTSP relay did not start");
    }
    return startEmulator();
}

// Serves one mount for each combination of channel, profile and session key, so the number grows
// as their product: 2 channels with 3 keys make 2 x 6 x 3 = 36 mounts. A session key numbered
// above sessionKeys has no mount, so a test that opens a channel several times at once has to
// raise that option.
bool ViewerCoreRig::startGStreamer()
{
    std::string video = m_options.video;
    if (video.empty()) {
        // 4:2:0 as cameras send it, one key frame a second, no B-frames;
        // encoded once for every rig of the build tree.
        std::string why;
        video = CachedMedia("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=30 -t 60 -pix_fmt yuv420p "
                            "-c:v libx264 -preset ultrafast -tune zerolatency -g 30 -bf 0 {out}",
                            ".mkv", &why);
        if (video.empty())
            return fail("ffmpeg could not encode the clip: " + why);
    }
    m_rtspPort = FreeTcpPort();
    std::vector<std::string> gst{"/usr/bin/python3", SourceDir() + "/tests/DeviceClient/Media/gst_device_peer.py",
                                 "--port", std::to_string(m_rtspPort), "--video", video, "--backchannel-file",
                                 m_dir.file("backchannel.ulaw"), "--user", kDeviceUser, "--password", kDevicePassword,
                                 "--cache", MediaCacheFolder()};
    // Every live URL of every channel, whatever profile the client picks,
    // with the first session keys the emulator hands out.
    for (int channel = 0; channel < m_options.channels; ++channel)
        for (int profile = 1; profile <= kProfiles; ++profile)
            for (int key = 1; key <= m_options.sessionKeys; ++key)
                gst.insert(gst.end(), {"--mount", mountPath(channel, profile, key)});
    m_rtsp = std::make_unique<ChildProcess>(gst, m_dir.file("rtsp.log"));
    if (!WaitForPort("127.0.0.1", m_rtspPort, std::chrono::seconds(30)))
        return fail("GStreamer's RTSP server did not start");
    return true;
}

bool ViewerCoreRig::startRtspEmulator()
{
    m_rtspPort = FreeTcpPort();
    std::vector<std::string> rtsp{"/usr/bin/python3", SourceDir() + "/tests/emulator/rtsp_emulator.py", "--port",
                                  std::to_string(m_rtspPort)};
    rtsp.insert(rtsp.end(), m_options.rtspEmulatorArgs.begin(), m_options.rtspEmulatorArgs.end());
    m_rtsp = std::make_unique<ChildProcess>(rtsp, m_dir.file("rtsp.log"));
    if (!WaitForPort("127.0.0.1", m_rtspPort, std::chrono::seconds(15)))
        return fail("the RTSP emulator did not start");
    return true;
}

bool ViewerCoreRig::startEmulator()
{
    // The edits below go to a private copy, so the fixture shared by other tests stays as it is.
    // The copy has no overwrite option and expects the target not to exist yet, so the recorder is
    // started once per rig.
    const std::string fixture = m_dir.file("fixture");
    std::filesystem::copy(DataPath("devices/recorder16"), fixture, std::filesystem::copy_options::recursive);
    WriteFile(fixture + "/network.rtsp.txt", "Port=" + std::to_string(m_recorderRtspPort) + "\n");
    if (m_options.channels > 1) {
        // Every channel on, with the first channel's profiles and profile policy.
        std::string sources;
        // Keys count from 0 and camera names from 1: channel 0 becomes "Camera 1". The text
        // replaces the whole file, so channels beyond the requested number are no longer listed.
        for (int channel = 0; channel < m_options.channels; ++channel)
            sources += "Channel." + std::to_string(channel) + ".Name=Camera " + std::to_string(channel + 1)
                + "\nChannel." + std::to_string(channel) + ".State=On\n";
        WriteFile(fixture + "/media.videosource.txt", sources);
        for (const char* name : {"/media.videoprofile.txt", "/media.videoprofilepolicy.txt"}) {
            // Keeps only the lines that begin with "Channel.0." and repeats each one per channel;
            // all other lines are dropped. The prefix is 10 characters long, hence substr(10).
            // With two channels, "Channel.0.A=1" becomes "Channel.0.A=1" and "Channel.1.A=1".
            std::istringstream lines(ReadFile(fixture + name));
            std::string all;
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("Channel.0.", 0) == 0)
                    for (int channel = 0; channel < m_options.channels; ++channel)
                        all += "Channel." + std::to_string(channel) + "." + line.substr(10) + "\n";
            WriteFile(fixture + name, all);
        }
    }
    if (m_options.sessionKeyCgi) {
        // A recorder that hands out media session keys.
        std::string attributes = ReadFile(fixture + "/attributes.xml");
        const auto cgis = attributes.find("<cgis>");
        if (cgis == std::string::npos)
            return fail("the recorder fixture changed: no <cgis>");
        // The 6 characters replaced are the tag "<cgis>" itself. The new text begins with the same
        // tag, so the media entry becomes its first child and the existing entries follow
        // unchanged.
        attributes.replace(cgis, 6,
                           "<cgis><cgi name=\"media\"><submenu name=\"sessionkey\"><action name=\"view\"/>"
                           "</submenu></cgi>");
        WriteFile(fixture + "/attributes.xml", attributes);
    }
    // Runs after the rig's own edits, so a test sees the final port and channel files and can
    // override them.
    if (m_options.editFixture)
        m_options.editFixture(fixture);
    WriteFile(m_dir.file("password"), kDevicePassword);
    m_httpPort = FreeTcpPort();
    std::vector<std::string> emulator{"/usr/bin/python3", SourceDir() + "/tests/emulator/emulator.py", "--host",
                                      "127.0.0.1", "--port", std::to_string(m_httpPort), "--user", kDeviceUser,
                                      "--password-file", m_dir.file("password"), "--device-fixture", fixture,
                                      "--session-keys", m_options.sessionKeyMode};
    emulator.insert(emulator.end(), m_options.emulatorArgs.begin(), m_options.emulatorArgs.end());
    m_emulator = std::make_unique<ChildProcess>(std::move(emulator), m_dir.file("emulator.log"));
    if (!WaitForPort("127.0.0.1", m_httpPort, std::chrono::seconds(15)))
        return fail("the device emulator did not start");
    return true;
}

// Joins the CGI emulator's log and the RTSP peer's. The relay writes to relay.log in the same
// folder, which is not part of this text.
std::string ViewerCoreRig::logs() const
{
    return ReadFile(m_dir.file("emulator.log")) + ReadFile(m_dir.file("rtsp.log"));
}

std::string ViewerCoreRig::rtspLog() const
{
    return ReadFile(m_dir.file("rtsp.log"));
}

std::string ViewerCoreRig::rtspUrl(int channel, int profile) const
{
    // Uses the peer's own port, so an outside client bypasses the relay and its stalls. Channel 1
    // maps to mount 0, and the session key is always the first one.
    return "rtsp://127.0.0.1:" + std::to_string(m_rtspPort) + mountPath(channel - 1, profile, 1);
}

void ViewerCoreRig::toggleStall()
{
    // The relay script is controlled by signals: SIGUSR1 here, SIGUSR2 for dropping. Without the
    // relay option both calls do nothing.
    if (m_relay)
        ::kill(m_relay->pid(), SIGUSR1);
}

void ViewerCoreRig::dropConnections()
{
    if (m_relay)
        ::kill(m_relay->pid(), SIGUSR2);
}

// --- the core ----------------------------------------------------------

bool ViewerCoreRig::startCore()
{
    // A fresh data folder per core: each one is set up from scratch.
    const std::string folder = m_dir.file("core" + std::to_string(++m_cores));
    std::filesystem::create_directories(folder);
    if (m_options.prepareDataFolder)
        m_options.prepareDataFolder(folder);
    return startCoreIn(folder);
}

bool ViewerCoreRig::restartCore()
{
    // m_dataFolder survives stop(), so a core can be restarted after the test has stopped it.
    if (m_dataFolder.empty())
        return fail("no core was started before");
    return startCoreIn(m_dataFolder);
}

bool ViewerCoreRig::startCoreIn(const std::string& folder)
{
    // The old core is released before a new one opens what may be the same folder. On a restart,
    // `folder` refers to m_dataFolder itself, so stop() must not clear that member or the path
    // would be lost here.
    stop();
    m_dataFolder = folder;
    CoreServiceOptions options;
    options.dataFolder = QString::fromStdString(folder);
    options.timings.deviceReleaseWait = m_options.deviceReleaseWait;
    options.timings.deviceReleasePoll = std::chrono::milliseconds(10);
    m_core = std::make_shared<CoreService>(options);
    m_bridge = std::make_unique<QCoreServiceManager>(m_core);
    if (!m_options.extraTrustedCaFile.empty() && m_bridge->Settings())
        m_bridge->Settings()->setExtraTrustedCaFile(QString::fromStdString(m_options.extraTrustedCaFile));
    m_bridge->Start();
    m_link = m_options.makeLink ? m_options.makeLink(m_bridge.get())
                                : std::make_shared<QCoreServiceMediaLink>(m_bridge.get());
    if (!m_link || !m_link->Settings())
        return fail("the viewer's link has no local settings");
    return true;
}

std::string ViewerCoreRig::adminDigest() const
{
    // The digest is made from the fixed administrator ID and the password. setUp() stores this
    // value and logIn() sends it, so both must keep using the same ID; that is also why a login
    // works again after a restart on an old folder.
    return Corvane::PasswordDigest(kAdminID, kAdminPassword);
}

bool ViewerCoreRig::setUp()
{
    auto setup = std::make_shared<SetupServiceRequest>();
    setup->userID = kAdminID;
    setup->password = adminDigest();
    const auto reply = ask(&ICoreService::SetupService, setup);
    if (!reply)
        return fail("the core did not answer the first-run set-up");
    // 2: a service exists already (a data folder that was set up before).
    if (!reply->isSuccess() && static_cast<int>(reply->errorCode()) != 2)
        return fail("first-run set-up failed: " + std::to_string(static_cast<int>(reply->errorCode())));
    return true;
}

bool ViewerCoreRig::logIn(const QString& loginId, const std::string& passwordDigest)
{
    // The reply stays null until the bridge's callback fills it in, which happens while WaitFor
    // pumps events. No answer and a refused login are reported as different errors.
    QCoreServiceReplyPtr login;
    m_bridge->Login(loginId, QString::fromStdString(passwordDigest), true, &m_receiver,
                    [&](const QCoreServiceReplyPtr& reply) { login = reply; });
    if (!WaitFor([&] { return !login.isNull(); }, std::chrono::seconds(20)))
        return fail("no answer to the login of " + loginId.toStdString());
    if (!login->isSuccess())
        return fail("login of " + loginId.toStdString() + " failed: "
                    + std::to_string(static_cast<int>(login->errorCode())));
    return true;
}

bool ViewerCoreRig::addDevice()
{
    auto add = std::make_shared<AddDeviceRequest>();
    add->deviceID = deviceId();
    add->connectionInfo.host = "127.0.0.1";
    add->connectionInfo.httpPort = static_cast<std::uint16_t>(m_httpPort);
    add->connectionInfo.user = kDeviceUser;
    add->connectionInfo.password = kDevicePassword;
    // Waits 60 seconds rather than the 10 that ask() allows by default, because the core connects
    // to the recorder before it answers.
    const auto added = ask(&ICoreService::AddDevice, add, std::chrono::seconds(60));
    if (!added)
        return fail("no answer to adding the recorder");
    if (!added->isSuccess())
        return fail("adding the recorder failed: " + std::to_string(static_cast<int>(added->errorCode())));
    return true;
}

bool ViewerCoreRig::connectStoredDevice(const std::string& highProfileId, const std::string& lowProfileId)
{
    // Qualified because the using directives bring in both a namespace and a type called Device,
    // which makes the bare name ambiguous.
    Core::Device stored;
    stored.deviceID = deviceId();
    stored.deviceType = 2;
    stored.deviceName = "Recorder";
    // Creates one entry per channel under the ids "1", "2" and so on, the same ids
    // waitForLiveChannel() looks up later.
    for (int number = 1; number <= m_options.channels; ++number) {
        auto& channel = stored.channels[channelId(number)];
        channel.deviceID = stored.deviceID;
        channel.channelID = channelId(number);
        channel.highProfileID = highProfileId;
        channel.lowProfileID = lowProfileId;
    }
    auto registration = std::make_shared<Core::DeviceConnectResponse>();
    registration->device = stored;
    // Starts as a failure code, so only a successful AddDevice passes the check below. Both
    // results are read straight after the strand call, which relies on that call returning only
    // once the lambda has run.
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
    connect->connectionInfo.httpPort = static_cast<std::uint16_t>(m_httpPort);
    connect->connectionInfo.user = kDeviceUser;
    connect->connectionInfo.password = kDevicePassword;
    connect->connectionInfo.mediaProtocolType = 0; // RTP over the RTSP connection
    // As the core connects its stored devices at start-up, before any login.
    auto answer = std::make_shared<std::atomic<int>>(-1);
    // The callback shares ownership of the atomic, so an answer that arrives after the timeout
    // still has a valid place to write. The value -1 means no answer yet, and a null response is
    // recorded as NoResponse.
    m_core->ConnectDeviceForTest(connect, [answer](const std::shared_ptr<ResponseBase>& response) {
        *answer = response ? static_cast<int>(response->errorCode) : static_cast<int>(ErrorCode::NoResponse);
    });
    if (!WaitFor([&] { return answer->load() >= 0; }, std::chrono::seconds(60)))
        return fail("no answer to connecting the recorder");
    if (answer->load() != static_cast<int>(ErrorCode::Success))
        return fail("connecting the recorder failed: " + std::to_string(answer->load()));
    return true;
}

bool ViewerCoreRig::waitForLiveChannel(int channel, std::chrono::milliseconds timeout)
{
    // A channel the link does not know yet counts as not live, so the wait goes on until an entry
    // appears and its status fits.
    const bool live = WaitFor(
        [&] {
            ChannelStatus status;
            return m_link->FindChannelStatus(deviceId(), channelId(channel), status)
                && (status.status == 2 || status.status == 4);
        },
        timeout);
    // fail() returns false, so on a timeout this sets the error and yields false in one
    // expression.
    return live || fail("the recorder's channel " + std::to_string(channel) + " never became live");
}

} // namespace CorvaneTest
