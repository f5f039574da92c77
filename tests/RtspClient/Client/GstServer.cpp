/*
 * Starts a GStreamer RTSP server as a child process for a test and prepares the media files it
 * serves. The first caller of RtspMediaDir fills a folder, or takes the one the environment names,
 * and later calls in the same process reuse it. The server constructor needs that folder before it
 * can build the command line, and it returns once the port accepts connections or the wait has run
 * out.
 */
#include "GstServer.h"

#include "CachedMedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

namespace CorvaneTest {

const std::string& RtspMediaDir()
{
    static TempDir* dir = nullptr;
    static std::once_flag once;
    static std::string given;
    // The block does not throw on a failed file, so a failure is recorded once and not retried by
    // later calls.
    std::call_once(once, [] {
        // A folder handed down leaves dir null, which is how the return below picks given.
        if (const char* env = std::getenv(kRtspMediaDirEnv); env && *env) {
            given = env;
            return;
        }
        dir = new TempDir(); // lives for the whole test run
        const std::string d = dir->path();
        // Made once per build tree (CachedMedia.h), copied under the names
        // the server's mounts use.
        const std::string video = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 4 ";
        const std::pair<std::string, std::string> media[] = {
            {"h264.mkv", video + "-c:v libx264 -preset ultrafast -g 25 -bf 0 {out}"},
            // One thread pool: x265's CPU-topology probe fails where /sys is not readable.
            {"h265.mkv",
             video + "-c:v libx265 -preset ultrafast -x265-params pools=1:keyint=25:bframes=0:log-level=error {out}"},
            {"mjpeg.mkv", video + "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p {out}"},
            {"aac.mkv", "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=16000 -t 4 -c:a aac "
                        "-b:a 32k {out}"},
            {"pcmu.wav", "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t 4 "
                         "-c:a pcm_s16le -ac 1 {out}"},
        };
        for (const auto& [name, command] : media) {
            std::string why;
            // The extension goes along with the command: "h264.mkv" passes ".mkv" and "pcmu.wav"
            // passes ".wav".
            const std::string kept = CachedMedia(command, name.substr(name.rfind('.')), &why);
            std::error_code error;
            EXPECT_TRUE(!kept.empty() && std::filesystem::copy_file(kept, d + "/" + name, error))
                << command << ": " << why << error.message();
        }
    });
    return dir ? dir->path() : given;
}

GstRtspServer::GstRtspServer(const std::string& user, const std::string& password)
    : GstRtspServer([&] {
          GstServerOptions options;
          options.user = user;
          options.password = password;
          return options;
      }())
{
}

GstRtspServer::GstRtspServer(const GstServerOptions& options)
    : m_address(options.address)
{
    const std::string& media = RtspMediaDir();
    // Chosen after the media is ready, so slow encoding does not sit between picking the port and
    // starting the server that binds it.
    m_port = FreeTcpPort();
    std::vector<std::string> argv = options.launcher;
    // Appended after the launcher, so a prefix command receives the Python call as its arguments;
    // with no launcher, python3 itself is the program.
    argv.insert(argv.end(), {"/usr/bin/python3", SourceDir() + "/tests/peers/gst_rtsp_server.py", "--address",
                             options.address, "--port", std::to_string(m_port), "--media-dir", media});
    // An empty user drops both options, whatever the password holds.
    if (!options.user.empty())
        argv.insert(argv.end(), {"--user", options.user, "--password", options.password});
    if (options.multicastPort != 0)
        argv.insert(argv.end(), {"--mcast-group", options.multicastGroup, "--mcast-port",
                                 std::to_string(options.multicastPort)});
    m_process = std::make_unique<ChildProcess>(argv, options.logFile);
    // Must run before the wait: the multicast test links the server's network here, and the
    // address is reached through that link.
    if (options.started)
        options.started(m_process->pid());
    // Bounded but generous: Python and GStreamer start slowly on a loaded machine.
    EXPECT_TRUE(WaitForPort(m_address, m_port, std::chrono::seconds(30))) << "GStreamer RTSP server did not start";
}

std::string GstRtspServer::Url(const std::string& mount) const
{
    return "rtsp://" + m_address + ":" + std::to_string(m_port) + "/" + mount;
}

} // namespace CorvaneTest
