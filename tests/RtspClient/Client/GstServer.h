#pragma once

// The test RTSP peer: GStreamer's RTSP server serving small files that
// ffmpeg encodes once per test run.

#include "TestSupport.h"

#include <memory>
#include <string>

namespace CorvaneTest {

// Folder with h264.mkv, h265.mkv, mjpeg.mkv, aac.mkv and pcmu.wav (made once).
const std::string& RtspMediaDir();

class GstRtspServer
{
public:
    explicit GstRtspServer(const std::string& user = "admin", const std::string& password = "pw");
    int port() const { return m_port; }
    std::string Url(const std::string& mount) const;
    int pid() const { return m_process ? m_process->pid() : -1; }
    void Stop() { m_process.reset(); }

private:
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace CorvaneTest
