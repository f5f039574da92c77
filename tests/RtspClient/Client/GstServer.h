#pragma once

// The test RTSP peer: GStreamer's RTSP server serving small files that
// ffmpeg encodes once per test run.

#include "TestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest {

// Folder with h264.mkv, h265.mkv, mjpeg.mkv, aac.mkv and pcmu.wav (made once;
// CORVANE_RTSP_MEDIA_DIR names one made by a parent test process).
const std::string& RtspMediaDir();
inline constexpr const char* kRtspMediaDirEnv = "CORVANE_RTSP_MEDIA_DIR";

struct GstServerOptions
{
    std::string user = "admin";
    std::string password = "pw";
    std::string address = "127.0.0.1";
    // Non-zero: also serve /h264_mcast over multicast only, on this port
    // pair of the group (announced only in the SETUP reply).
    int multicastPort = 0;
    std::string multicastGroup = "239.255.42.1";
    // Runs the server through this command prefix (e.g. into a namespace).
    std::vector<std::string> launcher;
    // Called with the server's process id before waiting for it to listen.
    std::function<void(int pid)> started;
    std::string logFile; // empty: the test's own output
};

class GstRtspServer
{
public:
    explicit GstRtspServer(const std::string& user = "admin", const std::string& password = "pw");
    explicit GstRtspServer(const GstServerOptions& options);
    int port() const { return m_port; }
    std::string Url(const std::string& mount) const;
    int pid() const { return m_process ? m_process->pid() : -1; }
    void Stop() { m_process.reset(); }

private:
    int m_port = 0;
    std::string m_address;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace CorvaneTest
