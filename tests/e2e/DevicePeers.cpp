#include "DevicePeers.h"

#include <csignal>
#include <filesystem>
#include <sstream>
#include <vector>

namespace CorvaneTest {

namespace {
// Live profiles a client may pick, per channel.
constexpr int kProfiles = 10;
// The recorder's media session key: the emulator hands out the same one to
// every request (--session-keys repeat), so every reopening finds its mount.
constexpr const char* kSessionKey = "EMUKEY-SAME";
} // namespace

bool DevicePeers::fail(const std::string& why)
{
    m_error = why;
    return false;
}

std::string DevicePeers::logs() const
{
    std::string all;
    for (const char* name : {"camera.log", "camera-rtsp.log", "camera-relay.log", "recorder.log", "recorder-rtsp.log"})
        all += std::string("--- ") + name + "\n" + ReadFile(m_dir.file(name));
    return all;
}

bool DevicePeers::start()
{
    // A minute of a moving pattern, 4:2:0 as cameras send it, a key frame
    // a second, no B-frames: no tile waits long for its first picture.
    m_video = m_dir.file("pattern.mkv");
    if (RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=30 -t 60 -pix_fmt yuv420p "
                   "-c:v libx264 -preset ultrafast -tune zerolatency -g 30 -bf 0 " + m_video)
        != 0)
        return fail("ffmpeg could not encode the test pattern");

    std::vector<std::string> cameraMounts;
    for (int profile = 1; profile <= kProfiles; ++profile)
        cameraMounts.push_back("/profile" + std::to_string(profile) + "/media.qmf");
    const int cameraRtsp = FreeTcpPort();
    if (!startRtsp("camera-rtsp", cameraRtsp, cameraMounts, m_cameraRtsp))
        return false;
    const int relayPort = FreeTcpPort();
    m_cameraRelay = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", SourceDir() + "/tests/CorvaneViewer/MediaLink/rtsp_relay.py",
                                 "--port", std::to_string(relayPort), "--target", std::to_string(cameraRtsp)},
        m_dir.file("camera-relay.log"));
    if (!WaitForPort("127.0.0.1", relayPort, std::chrono::seconds(15)))
        return fail("the camera's RTSP relay did not start");
    if (!startEmulator("camera", "camera1", relayPort, m_cameraHttpPort, m_camera))
        return false;

    std::vector<std::string> recorderMounts;
    for (int channel = 0; channel < kRecorderChannels; ++channel)
        for (int profile = 1; profile <= kProfiles; ++profile)
            recorderMounts.push_back("/LiveChannel/" + std::to_string(channel) + "/media.qmf/profile="
                                     + std::to_string(profile) + "&session=" + kSessionKey);
    const int recorderRtsp = FreeTcpPort();
    if (!startRtsp("recorder-rtsp", recorderRtsp, recorderMounts, m_recorderRtsp))
        return false;
    return startEmulator("recorder", "recorder16", recorderRtsp, m_recorderHttpPort, m_recorder);
}

bool DevicePeers::startRtsp(const std::string& name, int port, const std::vector<std::string>& mounts,
                            std::unique_ptr<ChildProcess>& process)
{
    std::vector<std::string> argv{"/usr/bin/python3", SourceDir() + "/tests/DeviceClient/Media/gst_device_peer.py",
                                  "--port", std::to_string(port), "--video", m_video, "--backchannel-file",
                                  m_dir.file(name + ".ulaw"), "--user", kUser, "--password", kPassword};
    for (const std::string& mount : mounts)
        argv.insert(argv.end(), {"--mount", mount});
    process = std::make_unique<ChildProcess>(argv, m_dir.file(name + ".log"));
    if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(30)))
        return fail("GStreamer's RTSP server (" + name + ") did not start");
    return true;
}

bool DevicePeers::startEmulator(const std::string& name, const std::string& fixtureName, int rtspPort,
                                int& httpPort, std::unique_ptr<ChildProcess>& process)
{
    const std::string fixture = m_dir.file(name + "-fixture");
    std::filesystem::copy(DataPath("devices/" + fixtureName), fixture, std::filesystem::copy_options::recursive);
    WriteFile(fixture + "/network.rtsp.txt", "Port=" + std::to_string(rtspPort) + "\n");
    std::vector<std::string> argv{"/usr/bin/python3", SourceDir() + "/tests/emulator/emulator.py", "--host",
                                  "127.0.0.1", "--user", kUser, "--password-file", m_dir.file("password"),
                                  "--device-fixture", fixture};
    if (name == "recorder") {
        // Four channels on, each with the first channel's profiles and
        // profile policy, and media session keys handed out.
        std::string sources;
        for (int channel = 0; channel < kRecorderChannels; ++channel)
            sources += "Channel." + std::to_string(channel) + ".Name=Camera " + std::to_string(channel + 1)
                + "\nChannel." + std::to_string(channel) + ".State=On\n";
        WriteFile(fixture + "/media.videosource.txt", sources);
        for (const char* file : {"/media.videoprofile.txt", "/media.videoprofilepolicy.txt"}) {
            std::istringstream lines(ReadFile(fixture + file));
            std::string all;
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("Channel.0.", 0) == 0)
                    for (int channel = 0; channel < kRecorderChannels; ++channel)
                        all += "Channel." + std::to_string(channel) + "." + line.substr(10) + "\n";
            WriteFile(fixture + file, all);
        }
        std::string attributes = ReadFile(fixture + "/attributes.xml");
        const auto cgis = attributes.find("<cgis>");
        if (cgis == std::string::npos)
            return fail("the recorder fixture changed: no <cgis>");
        attributes.replace(cgis, 6,
                           "<cgis><cgi name=\"media\"><submenu name=\"sessionkey\"><action name=\"view\"/>"
                           "</submenu></cgi>");
        WriteFile(fixture + "/attributes.xml", attributes);
        argv.insert(argv.end(), {"--session-keys", "repeat"});
    }
    WriteFile(m_dir.file("password"), kPassword);
    httpPort = FreeTcpPort();
    argv.insert(argv.end(), {"--port", std::to_string(httpPort)});
    process = std::make_unique<ChildProcess>(argv, m_dir.file(name + ".log"));
    if (!WaitForPort("127.0.0.1", httpPort, std::chrono::seconds(15)))
        return fail("the " + name + " emulator did not start");
    return true;
}

void DevicePeers::setCameraStalled(bool stalled)
{
    if (m_cameraRelay && stalled != m_stalled) {
        ::kill(m_cameraRelay->pid(), SIGUSR1);
        m_stalled = stalled;
    }
}

} // namespace CorvaneTest
