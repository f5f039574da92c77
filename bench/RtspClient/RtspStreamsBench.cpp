// 1, 16 and 64 simultaneous full-HD H.264 streams over RTSP/TCP from one
// local GStreamer RTSP server (serving one pre-encoded file, no encoding),
// received by RtspClient, by ffmpeg (-c copy -f null) and by gst-launch
// (rtspsrc ! rtph264depay ! fakesink). Prints the CPU time (user + system)
// per 1,000 frames of each receiver and the ratios to ours.
//
// Our CPU time comes from getrusage of this process (the server is a
// separate process); the other receivers' from wait4 of each child, so it
// includes their start-up, which a long enough run keeps small.

#include "RtspClient.h"

#include "Media/MediaSourceFrameBase.h"
#include "TestSupport.h"
#include "ThreadPool.h"

#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

using namespace CorvaneTest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FramesPerStream = 200; // 8 s of 25 fps per stream
constexpr int StreamCounts[] = {1, 16, 64};
constexpr auto SetupAllowance = std::chrono::seconds(25); // start-up under load, ffmpeg probing

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }
double CpuSeconds(const rusage& r) { return Seconds(r.ru_utime) + Seconds(r.ru_stime); }

std::chrono::milliseconds Deadline()
{
    return std::chrono::milliseconds(FramesPerStream * 40) + SetupAllowance;
}

struct RunResult {
    double cpuSeconds = 0;
    long frames = 0;
    int finished = 0; // streams that received all their frames
    double PerThousand() const { return frames > 0 ? cpuSeconds * 1000.0 * 1000.0 / double(frames) : 0; }
};

RunResult RunOurs(const std::string& url, int streams)
{
    Corvane::ThreadPool pool(4);
    pool.start();
    std::vector<std::shared_ptr<Corvane::Rtsp::RtspClient>> clients;
    std::vector<std::unique_ptr<std::atomic<int>>> counts;
    std::atomic<int> finished{0};
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (int i = 0; i < streams; ++i) {
        counts.push_back(std::make_unique<std::atomic<int>>(0));
        auto* count = counts.back().get();
        auto client = std::make_shared<Corvane::Rtsp::RtspClient>(pool.ioContext());
        client->Initialize(0, url, Corvane::Rtsp::TransportTcp, "", "", 10, "");
        client->SetCallbacks([](const std::shared_ptr<Corvane::Rtsp::RtspEvent>&) {},
                             [count, &finished](const std::shared_ptr<Corvane::Media::MediaSourceFrameBase>&) {
                                 if (count->fetch_add(1) + 1 == FramesPerStream)
                                     ++finished;
                             });
        auto report = [](const std::shared_ptr<Corvane::Rtsp::RtspResponse>& r) {
            if (!r->isSuccess)
                std::cerr << "RtspClient command failed: " << r->statusCode << "\n";
        };
        // Commands run one after the other, so PLAY can be queued at once.
        client->Setup(Corvane::Rtsp::SetupParam{true, false, false}, report);
        client->Play(std::nullopt, report);
        clients.push_back(std::move(client));
    }
    const auto deadline = Clock::now() + Deadline();
    while (finished.load() < streams && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    RunResult result;
    result.cpuSeconds = CpuSeconds(after) - CpuSeconds(before);
    for (const auto& c : counts)
        result.frames += std::min(c->load(), FramesPerStream);
    result.finished = finished.load();
    for (auto& c : clients)
        c->Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pool.stop();
    return result;
}

pid_t Spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Runs `streams` copies of a receiver that stops by itself after
// FramesPerStream frames. A copy still running at the deadline is killed;
// its frames are not known, so neither its frames nor its CPU time count.
RunResult RunChildren(const std::vector<std::string>& argv, int streams)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < streams; ++i)
        pids.push_back(Spawn(argv));
    RunResult result;
    const auto deadline = Clock::now() + Deadline();
    for (pid_t pid : pids) {
        int status = 0;
        rusage usage{};
        pid_t done = 0;
        while ((done = ::wait4(pid, &status, WNOHANG, &usage)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
        }
        if (done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            result.cpuSeconds += CpuSeconds(usage);
            result.frames += FramesPerStream;
            ++result.finished;
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> streamCounts(std::begin(StreamCounts), std::end(StreamCounts));
    if (argc > 1) {
        streamCounts.clear();
        for (int i = 1; i < argc; ++i)
            streamCounts.push_back(std::max(1, std::atoi(argv[i])));
    }
    spdlog::set_level(spdlog::level::warn);
    TempDir dir;
    std::cout << "encoding the 10 s 1080p source once...\n";
    if (RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -t 10 -c:v libx264 "
                   "-preset ultrafast -g 25 "
                   + dir.file("h264_1080p.mkv"))
        != 0) {
        std::cerr << "ffmpeg failed\n";
        return 1;
    }
    const int port = FreeTcpPort();
    ChildProcess server({"/usr/bin/python3", SourceDir() + "/tests/peers/gst_rtsp_server.py", "--port",
                         std::to_string(port), "--media-dir", dir.path()},
                        dir.file("server.log"));
    if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(10))) {
        std::cerr << "GStreamer RTSP server did not start\n";
        return 1;
    }
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/h264_1080p";
    const std::string frames = std::to_string(FramesPerStream);
    const std::vector<std::string> ffmpeg = {"ffmpeg", "-nostdin", "-v", "error", "-rtsp_transport", "tcp", "-i",
                                             url, "-map", "0:v:0", "-frames:v", frames, "-c", "copy", "-f",
                                             "null", "-"};
    const std::vector<std::string> gst = {"gst-launch-1.0", "-q", "rtspsrc", "location=" + url, "protocols=tcp",
                                          "!", "rtph264depay", "!", "fakesink", "num-buffers=" + frames};

    struct Row {
        int streams;
        RunResult ours, ffmpeg, gst;
    };
    std::vector<Row> rows;
    const auto benchStart = Clock::now();
    for (int streams : streamCounts) {
        Row row{streams, {}, {}, {}};
        std::cout << "N=" << streams << ": RtspClient..." << std::flush;
        row.ours = RunOurs(url, streams);
        std::cout << " ffmpeg..." << std::flush;
        row.ffmpeg = RunChildren(ffmpeg, streams);
        std::cout << " gst-launch..." << std::flush;
        row.gst = RunChildren(gst, streams);
        std::cout << " (" << std::chrono::duration<double>(Clock::now() - benchStart).count() << " s)" << std::endl;
        rows.push_back(row);
    }
    const double total = std::chrono::duration<double>(Clock::now() - benchStart).count();

    std::printf("\nCPU time (user+sys) per 1,000 received 1080p H.264 frames, RTSP over TCP, %d frames per stream\n",
                FramesPerStream);
    std::printf("%8s %20s %20s %20s %12s %12s\n", "streams", "RtspClient ms (done)", "ffmpeg ms (done)",
                "gst-launch ms (done)", "ffmpeg/ours", "gst/ours");
    for (const auto& r : rows) {
        const double ours = r.ours.PerThousand();
        auto cell = [](const RunResult& x) {
            char text[40];
            std::snprintf(text, sizeof text, "%.1f (%d)", x.PerThousand(), x.finished);
            return std::string(text);
        };
        std::printf("%8d %20s %20s %20s %12.2f %12.2f\n", r.streams, cell(r.ours).c_str(), cell(r.ffmpeg).c_str(),
                    cell(r.gst).c_str(), ours > 0 ? r.ffmpeg.PerThousand() / ours : 0.0,
                    ours > 0 ? r.gst.PerThousand() / ours : 0.0);
    }
    std::printf("(done: streams that received all their frames before the deadline; the other receivers'\n"
                " figures cover only those)\nwall time of the runs: %.1f s\n", total);
    return 0;
}
