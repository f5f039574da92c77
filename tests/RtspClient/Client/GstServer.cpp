#include "GstServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace CorvaneTest {

const std::string& RtspMediaDir()
{
    static TempDir* dir = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        dir = new TempDir(); // lives for the whole test run
        const std::string d = dir->path();
        const std::string video = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 4 ";
        const std::vector<std::string> commands = {
            video + "-c:v libx264 -preset ultrafast -g 25 -bf 0 " + d + "/h264.mkv",
            video + "-c:v libx265 -preset ultrafast -x265-params keyint=25:bframes=0:log-level=error " + d + "/h265.mkv",
            video + "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p " + d + "/mjpeg.mkv",
            "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=16000 -t 4 -c:a aac -b:a 32k " + d
                + "/aac.mkv",
            "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t 4 -c:a pcm_s16le -ac 1 " + d
                + "/pcmu.wav",
        };
        for (const auto& c : commands)
            EXPECT_EQ(RunCommand(c), 0) << c;
    });
    return dir->path();
}

GstRtspServer::GstRtspServer(const std::string& user, const std::string& password)
{
    const std::string& media = RtspMediaDir();
    m_port = FreeTcpPort();
    std::vector<std::string> argv = {"/usr/bin/python3", SourceDir() + "/tests/peers/gst_rtsp_server.py", "--port",
                                     std::to_string(m_port), "--media-dir", media};
    if (!user.empty()) {
        argv.insert(argv.end(), {"--user", user, "--password", password});
    }
    m_process = std::make_unique<ChildProcess>(argv);
    EXPECT_TRUE(WaitForPort("127.0.0.1", m_port, std::chrono::seconds(10))) << "GStreamer RTSP server did not start";
}

std::string GstRtspServer::Url(const std::string& mount) const
{
    return "rtsp://127.0.0.1:" + std::to_string(m_port) + "/" + mount;
}

} // namespace CorvaneTest
