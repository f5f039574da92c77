#pragma once
// The devices an operator registers in the first hour, on loopback: the
// "camera" and an emulated 4-channel recorder (the device emulator's CGI),
// each with its live streams on its own GStreamer RTSP server (a moving test
// pattern with a sine tone, looped). The device client registers recorders
// only (it refuses a camera by design), so the camera is a one-channel
// recorder. Its RTSP port leads through a relay that can stall what the
// server sends, so a test can take its stream away and give it back.

#include <TestSupport.h>

#include <QJsonObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest {

class DevicePeers
{
public:
    static constexpr const char* kUser = "admin";
    static constexpr const char* kPassword = "Emu#Pass42";
    static constexpr int kRecorderChannels = 4;
    // Picture sizes of the streams: the high stream (the profile the
    // devices' policy names for recording, 3) and every other profile, the
    // low stream among them.
    static constexpr int kHighWidth = 640;
    static constexpr int kHighHeight = 360;
    static constexpr int kLowWidth = 320;
    static constexpr int kLowHeight = 180;

    DevicePeers() = default;
    ~DevicePeers() = default;
    DevicePeers(const DevicePeers&) = delete;
    DevicePeers& operator=(const DevicePeers&) = delete;

    // With quiet events (before start()) the devices' event streams open
    // with one idle part instead of a few motion changes, so only what a
    // test raises happens.
    void setQuietEvents(bool quiet) { m_quietEvents = quiet; }
    bool start();
    // Instead of the moving pattern (before start()): every stream of
    // both devices serves `clip` (looped).
    void setVideo(const std::string& clip) { m_clip = clip; }
    // Further emulator options of "camera" or "recorder" (or of the
    // archive's RTSP emulator, "archive-rtsp"); before start.
    void addEmulatorArgs(const std::string& name, const std::vector<std::string>& args);
    // One file of the device fixture of "camera" or "recorder" replaced
    // ("recording.posconf.txt" ...; "media.videosource.txt" replaces the
    // generated channel names too); before start.
    void setFixtureFile(const std::string& name, const std::string& file, const std::string& text);
    // Instead of start(): a one-channel recorder whose backup streams serve
    // a 640x360 H.264 clip with mu-law sound from any asked range, stamped
    // with absolute times (the RTSP emulator), at `speed` times real time.
    // It answers https too (self-signed); `webApplication` false: its web
    // page has no "/uwa/" application (404).
    bool startArchive(double speed, bool webApplication = true);
    // Instead of start(): a recorder of `channels` channels whose live and
    // playback streams show the clock (tests/peers/clock_clip.py: each
    // picture's colour is its second of the hour) by absolute time, at any
    // asked time and speed, and whose recordings are `recordingsJson` (the
    // emulator's --rec-file).
    bool startClockArchive(const std::string& recordingsJson, int channels = 1);
    // Instead of the clock clip (before startClockArchive): the recorder's
    // streams serve this H.264 Annex B clip (looped) at `fps` pictures a
    // second, by absolute time as the clock clip.
    void setArchiveClip(const std::string& h264, double fps)
    {
        m_archiveClip = h264;
        m_archiveFps = fps;
    }
    // The archive's recorder goes away at once (its CGI emulator and its
    // RTSP emulator killed, as a recorder that lost its power), then comes
    // back on the same ports with the same recordings.
    void stopArchive();
    bool restartArchive();
    // What the archive's RTSP emulator logged, over every run of it.
    std::string archiveRtspLog() const;
    int archiveHttpPort() const { return m_archiveHttpPort; }
    // The archive's RTSP emulator (startArchive, startClockArchive).
    int archiveRtspPort() const { return m_archiveRtspPort; }
    int archiveHttpsPort() const { return m_archiveHttpsPort; }
    // Raises events at "camera" or "recorder": one part of the event
    // stream of event lines as the device words them, blank-separated
    // ("Channel.0.MotionDetection=True"). Sent to streams already open.
    void raiseEvent(const std::string& name, const std::string& lines);
    // Camera stream stalled (true) or flowing again (false).
    void setCameraStalled(bool stalled);
    // The camera's emulator killed at once: the device is gone, as a camera
    // that lost its power (its streams' server stays).
    void stopCamera();

    int cameraHttpPort() const { return m_cameraHttpPort; }
    int recorderHttpPort() const { return m_recorderHttpPort; }
    // The camera's https listener (self-signed certificate).
    int cameraHttpsPort() const { return m_cameraHttpsPort; }
    // Where the camera's RTSP sessions arrive (its relay).
    int cameraRtspPort() const { return m_cameraRtspPort; }
    // The emulator's journal of requests: "camera" or "recorder".
    std::string journalPath(const std::string& name) const;
    // The emulator's journal: one object per request (and, with
    // --journal-closes, one per connection's end).
    std::vector<QJsonObject> journal(const std::string& name) const;
    const std::string& error() const { return m_error; }
    std::string logs() const;

private:
    bool fail(const std::string& why);
    bool startRtsp(const std::string& name, int port, const std::vector<std::string>& mounts,
                   std::unique_ptr<ChildProcess>& process);
    bool startEmulator(const std::string& name, int channels, int rtspPort, int& httpPort,
                       std::unique_ptr<ChildProcess>& process);
    static std::vector<std::string> recorderMounts(int channels);

    TempDir m_dir;
    std::map<std::string, std::vector<std::string>> m_extraArgs;
    std::map<std::string, std::map<std::string, std::string>> m_fixtureFiles;
    std::string m_error;
    std::string m_video;
    std::string m_highVideo;
    std::string m_clip;
    bool m_stalled = false;
    bool m_quietEvents = false;
    int m_cameraHttpPort = 0;
    int m_recorderHttpPort = 0;
    int m_cameraHttpsPort = 0;
    int m_archiveHttpPort = 0;
    int m_archiveHttpsPort = 0;
    int m_archiveRtspPort = 0;
    bool m_archiveWebApplication = true;
    int m_cameraRtspPort = 0;
    std::unique_ptr<ChildProcess> m_cameraRtsp;
    std::unique_ptr<ChildProcess> m_cameraRelay;
    std::unique_ptr<ChildProcess> m_camera;
    std::unique_ptr<ChildProcess> m_recorderRtsp;
    std::unique_ptr<ChildProcess> m_recorder;
    std::unique_ptr<ChildProcess> m_archiveRtsp;
    std::unique_ptr<ChildProcess> m_archive;
    // How the archive's two emulators were started, for restartArchive.
    std::vector<std::string> m_archiveRtspArgv;
    std::vector<std::string> m_archiveArgv;
    int m_archiveRuns = 1;
    std::string m_archiveClip;
    double m_archiveFps = 2;
};

} // namespace CorvaneTest
