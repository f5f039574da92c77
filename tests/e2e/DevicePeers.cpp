/*
 * Runs an emulated camera, recorder and archive as child processes, each an HTTP emulator on its
 * own copy of a device fixture with an RTSP server beside it. A start call gets its clips, starts
 * the RTSP side and waits for its port, then writes that port into the fixture and starts the HTTP
 * side. Extra arguments and fixture files are collected per device name and read at that moment,
 * so they have to be set before. A failed step returns false with the reason in m_error. Logs,
 * journals and event files share m_dir.
 */
#include "DevicePeers.h"

#include "CachedMedia.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QJsonDocument>
#include <QString>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>
#include <vector>

namespace CorvaneTest {

namespace {
// Live profiles a client may pick, per channel.
constexpr int kProfiles = 6;
// The recorder hands out a new media session key per request ("EMUKEY-1",
// "EMUKEY-2" ...; the client insists on distinct ones); each connection of
// the program takes a batch, so the server serves the first few batches.
constexpr int kSessionKeys = 48;
} // namespace

// Lets a step store its reason and return false in one statement.
bool DevicePeers::fail(const std::string& why)
{
    m_error = why;
    return false;
}

std::string DevicePeers::logs() const
{
    std::string all;
    for (const char* name : {"camera.log", "camera-rtsp.log", "camera-relay.log", "recorder.log", "recorder-rtsp.log",
                             "archive.log", "archive-rtsp.log"})
        all += std::string("--- ") + name + "\n" + ReadFile(m_dir.file(name));
    // What the devices were asked, one line per request (the last few).
    for (const char* name : {"camera-journal.jsonl", "recorder-journal.jsonl", "archive-journal.jsonl"}) {
        const std::string journal = ReadFile(m_dir.file(name));
        std::string lines;
        // Walks back from the end, with at one past the newline of the line in hand; searching
        // from at - 2 steps over that newline. For lines of 1 and 2 characters the size is 5, the
        // search from 3 finds the newline at 1, and the last line starts at 2. Each line is cut to
        // 300 characters and put in front, so the oldest comes first.
        for (std::size_t at = journal.size(), count = 0; at > 0 && count < 8; ++count) {
            const std::size_t start = journal.rfind('\n', at - 2);
            const std::size_t from = start == std::string::npos ? 0 : start + 1;
            lines = journal.substr(from, std::min<std::size_t>(at - from, 300)) + "\n" + lines;
            at = from;
        }
        all += std::string("--- ") + name + "\n" + lines;
    }
    return all;
}

// The first step that fails ends the start; processes already running stay with their members.
bool DevicePeers::start()
{
    // A minute of a moving pattern, 4:2:0 as cameras send it, a key frame
    // a second, no B-frames: no tile waits long for its first picture.
    // Three pictures a second: every tile still changes several times
    // between two looks, and a wall of tiles does not keep the software
    // renderer drawing the whole window at the sum of their rates.
    // The high stream and the low one differ in size, so a tile shows which
    // one it receives.
    // Both are made once per build tree and shared by every suite.
    m_video = m_highVideo = m_clip;
    for (const auto& [file, width, height] : {std::tuple<std::string*, int, int>{&m_video, kLowWidth, kLowHeight},
                                              std::tuple<std::string*, int, int>{&m_highVideo, kHighWidth, kHighHeight}}) {
        // A clip given in m_clip serves as both streams, so nothing is encoded.
        if (!m_clip.empty())
            break;
        std::string why;
        *file = CachedMedia("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(width) + "x"
                                + std::to_string(height) + ":rate=3 -t 60 -pix_fmt yuv420p "
                                "-c:v libx264 -preset ultrafast -tune zerolatency -g 3 -bf 0 {out}",
                            ".mkv", &why);
        if (file->empty())
            return fail("ffmpeg could not encode the test pattern: " + why);
    }

    // The camera uses the recorder's URLs, with channel 0 alone.
    const std::vector<std::string> cameraMounts = recorderMounts(1);
    const int cameraRtsp = FreeTcpPort();
    if (!startRtsp("camera-rtsp", cameraRtsp, cameraMounts, m_cameraRtsp))
        return false;
    // The relay's port, not the server's, is stored and later written into the camera's fixture.
    // Clients therefore stream through the relay, where setCameraStalled() can act without
    // touching the server behind it.
    const int relayPort = m_cameraRtspPort = FreeTcpPort();
    m_cameraRelay = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", SourceDir() + "/tests/CorvaneViewer/MediaLink/rtsp_relay.py",
                                 "--port", std::to_string(relayPort), "--target", std::to_string(cameraRtsp)},
        m_dir.file("camera-relay.log"));
    if (!WaitForPort("127.0.0.1", relayPort, std::chrono::seconds(15)))
        return fail("the camera's RTSP relay did not start");
    if (!startEmulator("camera", 1, relayPort, m_cameraHttpPort, m_camera))
        return false;

    const int recorderRtsp = FreeTcpPort();
    if (!startRtsp("recorder-rtsp", recorderRtsp, recorderMounts(kRecorderChannels), m_recorderRtsp))
        return false;
    return startEmulator("recorder", kRecorderChannels, recorderRtsp, m_recorderHttpPort, m_recorder);
}

// Starts a one-channel archive on a looped clip. It does not store the RTSP arguments that
// restartArchive() needs; startClockArchive() does.
bool DevicePeers::startArchive(double speed, bool webApplication)
{
    m_archiveWebApplication = webApplication;
    // Ten seconds, looped by the peer: a key frame a second, so each loop
    // starts on one.
    std::string why;
    const std::string video = CachedMedia("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=" + std::to_string(kHighWidth)
                                              + "x" + std::to_string(kHighHeight) + ":rate=30 -t 10 -pix_fmt yuv420p "
                                              "-c:v libx264 -preset veryfast -profile:v high -g 30 -bf 0 -f h264 {out}",
                                          ".h264", &why);
    // A failed video skips the audio, so the one check below covers both and why still holds the
    // first reason.
    const std::string audio = video.empty() ? std::string()
                                            : CachedMedia("ffmpeg -loglevel error -y -f lavfi -i "
                                                          "sine=frequency=440:sample_rate=8000 -t 10 -ac 1 -f mulaw {out}",
                                                          ".ul", &why);
    if (audio.empty())
        return fail("ffmpeg could not make the archive clip: " + why);
    const int rtspPort = FreeTcpPort();
    std::vector<std::string> rtspArgv{"/usr/bin/python3", SourceDir() + "/tests/emulator/rtsp_emulator.py", "--port",
                                      std::to_string(rtspPort), "--backup-video", video, "--backup-audio", audio,
                                      "--backup-speed", std::to_string(speed)};
    // Arguments added under the name "archive-rtsp" go to this process, after the fixed ones.
    const auto& extra = m_extraArgs["archive-rtsp"];
    rtspArgv.insert(rtspArgv.end(), extra.begin(), extra.end());
    m_archiveRtsp = std::make_unique<ChildProcess>(rtspArgv, m_dir.file("archive-rtsp.log"));
    if (!WaitForPort("127.0.0.1", rtspPort, std::chrono::seconds(15)))
        return fail("the archive's RTSP emulator did not start");
    return startEmulator("archive", 1, rtspPort, m_archiveHttpPort, m_archive);
}

// Starts an archive that plays back by time: the RTSP emulator gets the clip, the HTTP emulator
// the list of recordings. The RTSP arguments and port are kept for restartArchive().
bool DevicePeers::startClockArchive(const std::string& recordingsJson, int channels)
{
    std::string video = m_archiveClip;
    const std::string audio = m_dir.file("clock.ul");
    const std::string recordings = m_dir.file("recordings.json");
    // The clock archive has no sound, but the RTSP emulator is still given an audio file, so an
    // empty one is made.
    WriteFile(audio, "");
    WriteFile(recordings, recordingsJson);
    if (video.empty()) {
        // An hour of pictures, made once for the build tree; the script's
        // text is part of the command's name, so a changed script makes a
        // new clip.
        const std::string script = SourceDir() + "/tests/peers/clock_clip.py";
        std::string why;
        video = CachedMedia("/usr/bin/python3 " + script + " {out} # "
                                + std::to_string(std::hash<std::string>{}(ReadFile(script))),
                            ".h264", &why);
        if (video.empty())
            return fail("the clock clip could not be made: " + why);
    }
    char fps[32];
    // The clock clip runs at 2 pictures a second, a clip set by the test at m_archiveFps. The %g
    // format writes 2.0 as "2".
    std::snprintf(fps, sizeof fps, "%g", m_archiveClip.empty() ? 2.0 : m_archiveFps);
    const int rtspPort = FreeTcpPort();
    m_archiveRtspArgv = {"/usr/bin/python3", SourceDir() + "/tests/emulator/rtsp_emulator.py", "--port",
                         std::to_string(rtspPort), "--playback", "--backup-video", video, "--backup-audio",
                         audio, "--backup-fps", fps};
    m_archiveRtsp = std::make_unique<ChildProcess>(m_archiveRtspArgv, m_dir.file("archive-rtsp.log"));
    if (!WaitForPort("127.0.0.1", rtspPort, std::chrono::seconds(15)))
        return fail("the archive's RTSP emulator did not start");
    m_archiveRtspPort = rtspPort;
    // Has to come before startEmulator(), which reads the collected arguments when it builds the
    // command line.
    addEmulatorArgs("archive", {"--rec-file", recordings, "--rec-search-period", "--rec-channels",
                                std::to_string(channels)});
    return startEmulator("archive", channels, rtspPort, m_archiveHttpPort, m_archive);
}

bool DevicePeers::startRtsp(const std::string& name, int port, const std::vector<std::string>& mounts,
                            std::unique_ptr<ChildProcess>& process)
{
    // m_video is the general clip, and m_highVideo is named for profile 3. The pattern ends in an
    // ampersand because the mounts from recorderMounts() go on with "&session=" after the profile
    // number.
    std::vector<std::string> argv{"/usr/bin/python3", SourceDir() + "/tests/DeviceClient/Media/gst_device_peer.py",
                                  "--port", std::to_string(port), "--video", m_video, "--video-for",
                                  "/media.qmf/profile=3&", m_highVideo, "--backchannel-file",
                                  m_dir.file(name + ".ulaw"), "--user", kUser, "--password", kPassword, "--cache", MediaCacheFolder()};
    for (const std::string& mount : mounts)
        argv.insert(argv.end(), {"--mount", mount});
    process = std::make_unique<ChildProcess>(argv, m_dir.file(name + ".log"));
    if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(30)))
        return fail("GStreamer's RTSP server (" + name + ") did not start");
    return true;
}

// Lists a mount for each channel, profile and session key, so one channel alone gives 6 * 48 =
// 288. Channels count from 0, profiles and keys from 1.
std::vector<std::string> DevicePeers::recorderMounts(int channels)
{
    std::vector<std::string> mounts;
    for (int channel = 0; channel < channels; ++channel)
        for (int profile = 1; profile <= kProfiles; ++profile)
            for (int key = 1; key <= kSessionKeys; ++key)
                mounts.push_back("/LiveChannel/" + std::to_string(channel) + "/media.qmf/profile="
                                 + std::to_string(profile) + "&session=EMUKEY-" + std::to_string(key));
    return mounts;
}

// Edits a copy of the recorder fixture into the named device, then starts the HTTP emulator on it.
// The order of the edits matters, as later ones read what earlier ones wrote. httpPort and process
// are filled in for the caller.
bool DevicePeers::startEmulator(const std::string& name, int channels, int rtspPort, int& httpPort,
                                std::unique_ptr<ChildProcess>& process)
{
    const std::string fixture = m_dir.file(name + "-fixture");
    // The edits go to a copy, so the shared fixture stays as it is. Without an overwrite option
    // copy() throws when a file is already there, so a name can be started only once per object;
    // restartArchive() reuses the finished fixture instead.
    std::filesystem::copy(DataPath("devices/recorder16"), fixture, std::filesystem::copy_options::recursive);
    WriteFile(fixture + "/network.rtsp.txt", "Port=" + std::to_string(rtspPort) + "\n");
    if (name == "archive" && channels > 1) {
        // Every channel of the archive plays back (the fixture's first
        // channel alone searches its timeline).
        std::string attributes = ReadFile(fixture + "/attributes.xml");
        const std::string last = "<attribute name=\"AISearchTypes\" value=\"PersonSearch,VehicleSearch\"/>\n"
                                 "        </channel>\n";
        // The new channels go in right behind the first channel's closing tag: with 3 channels,
        // numbers 1 and 2 are added. If the text is not found, the file keeps its single channel.
        if (const auto at = attributes.find(last); at != std::string::npos) {
            std::string more;
            for (int channel = 1; channel < channels; ++channel)
                more += "        <channel number=\"" + std::to_string(channel)
                    + "\">\n          <attribute name=\"SearchTimeline\" value=\"True\"/>\n        </channel>\n";
            attributes.insert(at + last.size(), more);
        }
        // And up to x8 both ways, so linked tiles can be sped up.
        const std::string speeds = "\"-2x, 1x,2x,fast\"";
        if (const auto at = attributes.find(speeds); at != std::string::npos)
            attributes.replace(at, speeds.size(), "\"-1x,-2x,-4x,-8x,1x,2x,4x,8x\"");
        WriteFile(fixture + "/attributes.xml", attributes);
    }
    // The test's own files replace the copies here, after the archive edits above and before the
    // edits below. A given attributes.xml thus loses the added channels and speeds, and still
    // needs a "<cgis>" tag.
    for (const auto& [file, text] : m_fixtureFiles[name])
        WriteFile(fixture + "/" + file, text);
    if (name == "camera") {
        // A device of its own: the program tells devices apart by MAC address.
        for (const char* file : {"/system.deviceinfo.txt", "/network.interface.txt"}) {
            std::string text = ReadFile(fixture + file);
            // The address is written both with and without colons, and the two spellings have to
            // change together. Each search goes on behind the last replacement.
            for (const auto& [from, to] : {std::pair<std::string, std::string>{"AB:CD:EF", "AB:CD:01"},
                                           std::pair<std::string, std::string>{"ABCDEF", "ABCD01"}})
                for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                    text.replace(at, from.size(), to);
            WriteFile(fixture + file, text);
        }
        // And a name of its own, so the operator's tree tells the two apart.
        std::string info = ReadFile(fixture + "/system.deviceinfo.txt");
        const std::string from = "DeviceName=Lobby Recorder";
        if (const auto at = info.find(from); at != std::string::npos)
            info.replace(at, from.size(), "DeviceName=Entrance Camera");
        WriteFile(fixture + "/system.deviceinfo.txt", info);
    }
    std::vector<std::string> argv{"/usr/bin/python3", SourceDir() + "/tests/emulator/emulator.py", "--host",
                                  "127.0.0.1", "--user", kUser, "--password-file", m_dir.file("password"),
                                  "--device-fixture", fixture, "--journal", m_dir.file(name + "-journal.jsonl"),
                                  "--event-raise-file", m_dir.file(name + "-events.txt")};
    // Empty at the start, so the emulator finds the file and raiseEvent() can append to it.
    WriteFile(m_dir.file(name + "-events.txt"), "");
    if (m_quietEvents)
        argv.insert(argv.end(), {"--event-parts", "1"});
    {
        // `channels` channels on (named "<name> <n>" unless the test gave
        // the sources), each with the first channel's profiles and profile
        // policy, and media session keys handed out.
        if (!m_fixtureFiles[name].count("media.videosource.txt")) {
            std::string sources;
            for (int channel = 0; channel < channels; ++channel)
                sources += "Channel." + std::to_string(channel) + ".Name=" + name + " " + std::to_string(channel + 1)
                    + "\nChannel." + std::to_string(channel) + ".State=On\n";
            WriteFile(fixture + "/media.videosource.txt", sources);
        }
        for (const char* file : {"/media.videoprofile.txt", "/media.videoprofilepolicy.txt"}) {
            std::istringstream lines(ReadFile(fixture + file));
            std::string all;
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("Channel.0.", 0) == 0)
                    for (int channel = 0; channel < channels; ++channel)
                        all += "Channel." + std::to_string(channel) + "." + line.substr(10) + "\n";
            WriteFile(fixture + file, all);
        }
        std::string attributes = ReadFile(fixture + "/attributes.xml");
        const auto cgis = attributes.find("<cgis>");
        if (cgis == std::string::npos)
            return fail("the recorder fixture changed: no <cgis>");
        // The 6 is the length of "<cgis>"; the tag is put back with the session key entry as its
        // first child. A missing tag is an error, unlike the archive edits above, which are
        // skipped when their text is not found.
        attributes.replace(cgis, 6,
                           "<cgis><cgi name=\"media\"><submenu name=\"sessionkey\"><action name=\"view\"/>"
                           "</submenu></cgi>");
        WriteFile(fixture + "/attributes.xml", attributes);
        argv.insert(argv.end(), {"--session-keys", "unique"});
    }
    // The command line already names this file; it has to exist before the process starts.
    WriteFile(m_dir.file("password"), kPassword);
    // These follow the fixed arguments, and the port is added after them. Using find() leaves the
    // map without an entry for a device that has no extras.
    const auto extra = m_extraArgs.find(name);
    if (extra != m_extraArgs.end())
        argv.insert(argv.end(), extra->second.begin(), extra->second.end());
    httpPort = FreeTcpPort();
    argv.insert(argv.end(), {"--port", std::to_string(httpPort)});
    // Zero means the device has no https port, which also skips the second wait below.
    int httpsPort = 0;
    if (name == "camera" || name == "archive") {
        // The camera (and the archive) also answer https with a self-signed
        // certificate.
        httpsPort = FreeTcpPort();
        (name == "camera" ? m_cameraHttpsPort : m_archiveHttpsPort) = httpsPort;
        argv.insert(argv.end(), {"--https-port", std::to_string(httpsPort)});
    }
    if (name == "archive" && !m_archiveWebApplication)
        argv.insert(argv.end(), {"--webpage-uwa", "missing"});
    // Copied once the ports are in, so a restarted archive answers where the first one did.
    if (name == "archive")
        m_archiveArgv = argv;
    process = std::make_unique<ChildProcess>(argv, m_dir.file(name + ".log"));
    if (!WaitForPort("127.0.0.1", httpPort, std::chrono::seconds(15))
        || (httpsPort && !WaitForPort("127.0.0.1", httpsPort, std::chrono::seconds(15))))
        return fail("the " + name + " emulator did not start");
    return true;
}

// Calls add up and replace nothing. They count for a later start of that device, not for a running
// one.
void DevicePeers::addEmulatorArgs(const std::string& name, const std::vector<std::string>& args)
{
    auto& list = m_extraArgs[name];
    list.insert(list.end(), args.begin(), args.end());
}

// The path is relative to the fixture, without a leading slash. A second text for the same file
// replaces the first.
void DevicePeers::setFixtureFile(const std::string& name, const std::string& file, const std::string& text)
{
    m_fixtureFiles[name][file] = text;
}

std::string DevicePeers::journalPath(const std::string& name) const
{
    return m_dir.file(name + "-journal.jsonl");
}

// A journal that cannot be opened gives an empty list. A line that does not parse, such as one
// still being written, gives an empty object instead of being left out.
std::vector<QJsonObject> DevicePeers::journal(const std::string& name) const
{
    std::vector<QJsonObject> entries;
    QFile file(QString::fromStdString(journalPath(name)));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            entries.push_back(QJsonDocument::fromJson(line).object());
    return entries;
}

void DevicePeers::raiseEvent(const std::string& name, const std::string& lines)
{
    // One write of a whole line: the emulator sends complete lines only.
    std::ofstream file(m_dir.file(name + "-events.txt"), std::ios::app | std::ios::binary);
    // The newline is added here, so the last line is passed without one.
    file << lines << '\n' << std::flush;
}

void DevicePeers::setCameraStalled(bool stalled)
{
    // Stalling and resuming send the same signal, so it may go out only when the state changes; a
    // repeated call would put the relay and m_stalled out of step. Before the relay exists the
    // call does nothing.
    if (m_cameraRelay && stalled != m_stalled) {
        ::kill(m_cameraRelay->pid(), SIGUSR1);
        m_stalled = stalled;
    }
}

void DevicePeers::stopCamera()
{
    // Kills the HTTP emulator alone; the RTSP server and the relay are left running.
    if (m_camera)
        m_camera->kill();
}

void DevicePeers::stopArchive()
{
    if (m_archive)
        m_archive->kill();
    if (m_archiveRtsp)
        m_archiveRtsp->kill();
}

// Brings both archive processes back with their earlier arguments and ports, so clients can reach
// the device where it was. It needs a startClockArchive() before it and fails otherwise.
bool DevicePeers::restartArchive()
{
    if (m_archiveArgv.empty() || m_archiveRtspArgv.empty())
        return fail("no archive was started");
    // The old processes have to go first, as the new ones listen on the same ports.
    stopArchive();
    // Each run gets a log name of its own, which archiveRtspLog() puts together again.
    const std::string run = "-" + std::to_string(++m_archiveRuns);
    m_archiveRtsp = std::make_unique<ChildProcess>(m_archiveRtspArgv, m_dir.file("archive-rtsp" + run + ".log"));
    if (!WaitForPort("127.0.0.1", m_archiveRtspPort, std::chrono::seconds(15)))
        return fail("the archive's RTSP emulator did not start again");
    m_archive = std::make_unique<ChildProcess>(m_archiveArgv, m_dir.file("archive" + run + ".log"));
    if (!WaitForPort("127.0.0.1", m_archiveHttpPort, std::chrono::seconds(15))
        || (m_archiveHttpsPort && !WaitForPort("127.0.0.1", m_archiveHttpsPort, std::chrono::seconds(15))))
        return fail("the archive's emulator did not start again");
    return true;
}

std::string DevicePeers::archiveRtspLog() const
{
    std::string all = ReadFile(m_dir.file("archive-rtsp.log"));
    // The first run's log has no number and the restarts are read from 2, so after two restarts
    // the plain log, "-2" and "-3" are joined, oldest first.
    for (int run = 2; run <= m_archiveRuns; ++run)
        all += ReadFile(m_dir.file("archive-rtsp-" + std::to_string(run) + ".log"));
    return all;
}

} // namespace CorvaneTest
