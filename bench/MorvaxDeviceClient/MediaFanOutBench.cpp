// Frames fanned out through MediaAgent against the bare RtspClient, on live
// H.264 streams over RTSP/TCP from a local GStreamer RTSP server:
//   shared: one stream watched by 16 viewers (one agent, 16 frame handlers)
//           against one RtspClient with one frame callback;
//   own:    16 streams with one viewer each (16 agents) against 16 RtspClients.
// Every stream runs for --seconds of real-time video (20 by default) at the
// file's 25 fps; each run ends when every stream has received that many
// frames. Prints the CPU time (user + system, this process; the server is a
// separate process) per received stream frame of each receiver and the
// ratio agent/bare. The aim is that fan-out adds under 10 %.
//
//   bench_MediaFanOutBench [--seconds 20] [--viewers 16] [--passes 3]

#include "media/MediaAgent.h"

#include "Media/MediaSourceFrameBase.h"
#include "RtspClient.h"
#include "TestSupport.h"
#include "ThreadPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneTest;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }
double CpuNow()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return Seconds(r.ru_utime) + Seconds(r.ru_stime);
}

struct Server {
    std::string url, user, password;
};

struct RunResult {
    double cpuSeconds = 0;
    long streamFrames = 0; // frames received from the network, all streams
    long delivered = 0;    // frames handed to viewers
    int finished = 0;
    double MsPerStreamFrame() const { return streamFrames > 0 ? cpuSeconds * 1000.0 / double(streamFrames) : 0; }
};

// Counts one stream's frames and wakes the waiter when every stream is done.
struct Progress {
    explicit Progress(int streams, long target)
        : streams(streams)
        , target(target)
        , counts(static_cast<std::size_t>(streams))
    {
    }
    void Frame(int stream)
    {
        if (counts[static_cast<std::size_t>(stream)].fetch_add(1) + 1 != target)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        if (++finished == streams)
            done.notify_one();
    }
    void Wait(std::chrono::seconds allowance)
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait_for(lock, allowance, [&] { return finished == streams; });
    }
    long Frames()
    {
        long n = 0;
        for (auto& c : counts)
            n += std::min(c.load(), target);
        return n;
    }
    int streams;
    long target;
    std::vector<std::atomic<long>> counts;
    std::mutex mutex;
    std::condition_variable done;
    int finished = 0;
};

// streams RtspClients, each delivering to one callback.
RunResult RunBare(const Server& server, int streams, long frames, std::chrono::seconds allowance)
{
    Corvane::ThreadPool pool(4);
    pool.start();
    Progress progress(streams, frames);
    std::vector<std::shared_ptr<Corvane::Rtsp::RtspClient>> clients;
    const double before = CpuNow();
    for (int i = 0; i < streams; ++i) {
        auto client = std::make_shared<Corvane::Rtsp::RtspClient>(pool.ioContext());
        client->Initialize(0, server.url, Corvane::Rtsp::TransportTcp, server.user, server.password, 10, "");
        client->SetCallbacks([](const auto&) {},
                             [&progress, i](const std::shared_ptr<Corvane::Media::MediaSourceFrameBase>& frame) {
                                 if (frame->getMediaType() == 1)
                                     progress.Frame(i);
                             });
        client->Setup(Corvane::Rtsp::SetupParam{true, true, false}, [](const auto&) {});
        client->Play(std::nullopt, [](const auto&) {});
        clients.push_back(client);
    }
    progress.Wait(allowance);
    RunResult result;
    result.cpuSeconds = CpuNow() - before;
    result.streamFrames = progress.Frames();
    result.delivered = result.streamFrames;
    result.finished = progress.finished;
    for (auto& c : clients)
        c->Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pool.stop();
    return result;
}

// streams MediaAgents, each fanning out to `viewers` frame handlers.
RunResult RunAgents(const Server& server, int streams, int viewers, long frames, std::chrono::seconds allowance)
{
    Corvane::ThreadPool pool(4);
    pool.start();
    Progress progress(streams, frames);
    std::atomic<long> delivered{0};
    std::vector<std::shared_ptr<Corvane::Device::MediaAgent>> agents;
    const double before = CpuNow();
    for (int i = 0; i < streams; ++i) {
        auto agent = std::make_shared<Corvane::Device::MediaAgent>(pool.ioContext(), "bench", "1", 1, "1", "",
                                                                   "mac", 10);
        for (int v = 0; v < viewers; ++v) {
            // The first viewer also keeps the stream's count.
            agent->AddMediaStreamHandler(
                "viewer-" + std::to_string(v),
                [&progress, &delivered, i, v](const std::shared_ptr<Corvane::Media::MediaSourceFrameBase>& frame) {
                    if (frame->getMediaType() != 1)
                        return;
                    delivered.fetch_add(1, std::memory_order_relaxed);
                    if (v == 0)
                        progress.Frame(i);
                });
        }
        agent->RtspClientInitPlay(0, Corvane::Rtsp::TransportTcp, server.url, server.user, server.password, false,
                                  std::nullopt, [](const auto&) {});
        agents.push_back(agent);
    }
    progress.Wait(allowance);
    RunResult result;
    result.cpuSeconds = CpuNow() - before;
    result.streamFrames = progress.Frames();
    result.delivered = delivered.load();
    result.finished = progress.finished;
    for (auto& a : agents)
        a->close();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pool.stop();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 20;
    int viewers = 16;
    int passes = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--viewers"))
            viewers = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--passes"))
            passes = std::max(1, std::atoi(argv[i + 1]));
    }
    spdlog::set_level(spdlog::level::warn);
    TempDir dir;
    // A camera's main stream: 1080p H.264 at 25 fps, about 4 Mbit/s, longer
    // than a run so the server's loop never restarts inside it.
    const int sourceSeconds = static_cast<int>(std::ceil(seconds)) + 40;
    if (RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -t " +
                   std::to_string(sourceSeconds) +
                   " -vf noise=alls=12:allf=t -c:v libx264 -preset ultrafast -g 25 -b:v 4M -maxrate 4M -bufsize 4M " +
                   dir.file("h264_1080p.mkv")) != 0) {
        std::cerr << "ffmpeg failed\n";
        return 1;
    }
    const int port = FreeTcpPort();
    Server server;
    server.user = "bench";
    server.password = "bench-" + std::to_string(::getpid());
    ChildProcess peer({"/usr/bin/python3", SourceDir() + "/tests/peers/gst_rtsp_server.py", "--port",
                       std::to_string(port), "--media-dir", dir.path(), "--user", server.user, "--password",
                       server.password},
                      dir.file("server.log"));
    if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(30))) {
        std::cerr << "GStreamer RTSP server did not start\n";
        return 1;
    }
    server.url = "rtsp://127.0.0.1:" + std::to_string(port) + "/h264_1080p";
    const long frames = std::lround(seconds * 25);
    const auto allowance = std::chrono::seconds(static_cast<long>(seconds) + 30);

    std::printf("H.264 1080p at 25 fps over RTSP/TCP, %ld frames (%.0f s) per stream, %d viewers\n", frames, seconds,
                viewers);
    std::printf("%-34s %14s %14s %8s %12s\n", "case", "bare ms/frame", "agent ms/frame", "ratio", "delivered");
    auto row = [&](const char* name, const RunResult& bare, const RunResult& agent) {
        const double ratio = bare.MsPerStreamFrame() > 0 ? agent.MsPerStreamFrame() / bare.MsPerStreamFrame() : 0;
        std::printf("%-34s %9.4f (%2d) %9.4f (%2d) %8.3f %12ld\n", name, bare.MsPerStreamFrame(), bare.finished,
                    agent.MsPerStreamFrame(), agent.finished, ratio, agent.delivered);
        std::fflush(stdout);
    };
    // Bare and agent alternate, and swap places every pass, so drift of the
    // machine's load (other processes share it) hits both alike; the median
    // of the passes is the figure.
    std::vector<double> shared, own;
    auto ratioOf = [](const RunResult& bare, const RunResult& agent) {
        return bare.MsPerStreamFrame() > 0 ? agent.MsPerStreamFrame() / bare.MsPerStreamFrame() : 0.0;
    };
    for (int pass = 0; pass < passes; ++pass) {
        RunResult bareShared, agentShared, bareOwn, agentOwn;
        if (pass % 2 == 0) {
            bareShared = RunBare(server, 1, frames, allowance);
            agentShared = RunAgents(server, 1, viewers, frames, allowance);
            bareOwn = RunBare(server, viewers, frames, allowance);
            agentOwn = RunAgents(server, viewers, 1, frames, allowance);
        } else {
            agentShared = RunAgents(server, 1, viewers, frames, allowance);
            bareShared = RunBare(server, 1, frames, allowance);
            agentOwn = RunAgents(server, viewers, 1, frames, allowance);
            bareOwn = RunBare(server, viewers, frames, allowance);
        }
        row("1 stream, all viewers on it", bareShared, agentShared);
        row("one stream per viewer", bareOwn, agentOwn);
        shared.push_back(ratioOf(bareShared, agentShared));
        own.push_back(ratioOf(bareOwn, agentOwn));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::printf("(n) = streams that received all their frames; ratio = agent / bare CPU per stream frame\n");
    std::printf("median ratio over %d passes: one stream, %d viewers %.3f; %d streams, one viewer each %.3f\n",
                passes, viewers, median(shared), viewers, median(own));
    return 0;
}
