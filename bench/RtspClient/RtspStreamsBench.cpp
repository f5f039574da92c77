// 1, 16 and 64 simultaneous H.264 streams over RTSP/TCP, received by
// RtspClient, by ffmpeg (-c copy -f null) and by gst-launch (rtspsrc !
// rtph264depay ! fakesink). Every stream runs for at least --seconds of
// real-time video (30 by default): each receiver stops after the number of
// frames that the stream's frame rate sends in that time, and the frames each
// one received are counted (ours by the frame callback, ffmpeg by its
// -progress report, gst-launch by fakesink's num-buffers and its exit status).
// Prints the CPU time (user + system) per received frame of each receiver and
// the ratios ours/ffmpeg and ours/gst-launch, once as measured and once with
// each receiver's start-up taken off. The start-up is measured alone: one
// stream run for a third of the frames and one for all of them give the cost
// of a frame (the difference) and the cost at no frame at all (the start-up).
//
// The server is a local GStreamer RTSP server with Digest authentication
// serving a pre-encoded 1080p file of about 4 Mbit/s, as a camera's main
// stream (no encoding while it runs; the file is longer than a run, since its
// loop does not keep real-time pace), or the one named by --url. Our CPU time
// comes from getrusage of this process (the local server is a separate
// process); the other receivers' from wait4 of each child.
//
//   bench_RtspStreamsBench [--url rtsp://host:port/path] [--user NAME]
//       [--password TEXT] [--seconds 30] [--fps N] [--streams 1,16,64]
//
// The password may also come from CORVANE_BENCH_PASSWORD (it is then not on
// the command line); it is never printed.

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

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

using namespace CorvaneTest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto SetupAllowance = std::chrono::seconds(30); // start-up under load, ffmpeg probing

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }
double CpuSeconds(const rusage& r) { return Seconds(r.ru_utime) + Seconds(r.ru_stime); }

struct Options {
    std::string url; // without credentials
    std::string user, password;
    double seconds = 30;
    double fps = 0;
    std::vector<int> streams = {1, 16, 64};
};

struct RunResult {
    double cpuSeconds = 0;
    long frames = 0;
    int finished = 0; // streams that received all their frames
    double MsPerFrame() const { return frames > 0 ? cpuSeconds * 1000.0 / double(frames) : 0; }
};

// The receivers of one kind: how to run N of them to F frames each.
struct Receiver {
    std::string name;
    std::function<RunResult(int streams, long frames)> run;
};

std::string PercentEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// "rtsp://user:pw@host/x" gives "rtsp://host/x" and fills in what the
// options do not already name.
void TakeCredentialsFromUrl(Options& options)
{
    const std::size_t scheme = options.url.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t at = options.url.find('@', hostStart);
    const std::size_t slash = options.url.find('/', hostStart);
    if (at == std::string::npos || (slash != std::string::npos && at > slash))
        return;
    const std::string userInfo = options.url.substr(hostStart, at - hostStart);
    options.url.erase(hostStart, at + 1 - hostStart);
    const std::size_t colon = userInfo.find(':');
    if (options.user.empty())
        options.user = userInfo.substr(0, colon);
    if (options.password.empty() && colon != std::string::npos)
        options.password = userInfo.substr(colon + 1);
}

std::string UrlWithCredentials(const Options& options)
{
    if (options.user.empty())
        return options.url;
    const std::size_t hostStart = options.url.find("://") + 3;
    return options.url.substr(0, hostStart) + PercentEncode(options.user) + ":" + PercentEncode(options.password)
           + "@" + options.url.substr(hostStart);
}

RunResult RunOurs(const Options& options, int streams, long framesPerStream)
{
    Corvane::ThreadPool pool(4);
    pool.start();
    std::vector<std::shared_ptr<Corvane::Rtsp::RtspClient>> clients;
    std::vector<std::unique_ptr<std::atomic<long>>> counts;
    // The waiting below sleeps until the last stream is done: polling would
    // add this thread's wake-ups to our CPU time.
    std::mutex mutex;
    std::condition_variable allDone;
    int finished = 0;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (int i = 0; i < streams; ++i) {
        counts.push_back(std::make_unique<std::atomic<long>>(0));
        auto* count = counts.back().get();
        auto client = std::make_shared<Corvane::Rtsp::RtspClient>(pool.ioContext());
        client->Initialize(0, options.url, Corvane::Rtsp::TransportTcp, options.user, options.password, 10, "");
        client->SetCallbacks([](const std::shared_ptr<Corvane::Rtsp::RtspEvent>&) {},
                             [count, &mutex, &allDone, &finished, streams,
                              framesPerStream](const std::shared_ptr<Corvane::Media::MediaSourceFrameBase>&) {
                                 if (count->fetch_add(1) + 1 != framesPerStream)
                                     return;
                                 std::lock_guard<std::mutex> lock(mutex);
                                 if (++finished == streams)
                                     allDone.notify_one();
                             });
        auto report = [](const std::shared_ptr<Corvane::Rtsp::RtspResponse>& r) {
            if (!r->isSuccess)
                std::cerr << "RtspClient command failed: " << r->statusCode << " " << r->errorDetails << "\n";
        };
        // Commands run one after the other, so PLAY can be queued at once.
        client->Setup(Corvane::Rtsp::SetupParam{true, false, false}, report);
        client->Play(std::nullopt, report);
        clients.push_back(std::move(client));
    }
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long>(1000.0 * options.seconds)) + SetupAllowance;
    {
        std::unique_lock<std::mutex> lock(mutex);
        allDone.wait_until(lock, deadline, [&] { return finished == streams; });
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    RunResult result;
    result.cpuSeconds = CpuSeconds(after) - CpuSeconds(before);
    // Frames that arrived between the last count and the CPU reading were
    // received with that CPU time: they count, capped at the target.
    for (const auto& c : counts)
        result.frames += std::min(c->load(), framesPerStream);
    {
        std::lock_guard<std::mutex> lock(mutex);
        result.finished = finished;
    }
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

// Runs `streams` copies of a receiver that stops by itself after its frames.
// `argvFor(i)` gives copy i's command line, `framesOf(i)` what it received
// once it has ended well. A copy still running at the deadline is killed and
// counts with neither its frames nor its CPU time.
RunResult RunChildren(const std::function<std::vector<std::string>(int)>& argvFor,
                      const std::function<long(int)>& framesOf, int streams, const Options& options)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < streams; ++i)
        pids.push_back(Spawn(argvFor(i)));
    RunResult result;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long>(1000.0 * options.seconds)) + SetupAllowance;
    for (int i = 0; i < streams; ++i) {
        int status = 0;
        rusage usage{};
        pid_t done = 0;
        while ((done = ::wait4(pids[i], &status, WNOHANG, &usage)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == 0) {
            ::kill(pids[i], SIGKILL);
            ::wait4(pids[i], &status, 0, &usage);
        }
        if (done == pids[i] && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            result.cpuSeconds += CpuSeconds(usage);
            result.frames += framesOf(i);
            ++result.finished;
        }
    }
    return result;
}

// The last "frame=" of an ffmpeg -progress file.
long ProgressFrames(const std::string& path)
{
    std::ifstream in(path);
    long frames = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("frame=", 0) == 0)
            frames = std::atol(line.c_str() + 6);
    return frames;
}

// Frame rate of the stream's video as ffprobe reads it (no shell: the URL
// carries the credentials); 0 when it cannot tell.
double ProbeFps(const Options& options, const std::string& outputFile)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, 0);
        ::dup2(out, 1);
        ::dup2(null, 2);
        const std::string url = UrlWithCredentials(options);
        ::execlp("ffprobe", "ffprobe", "-v", "error", "-rtsp_transport", "tcp", "-select_streams", "v:0",
                 "-show_entries", "stream=avg_frame_rate,r_frame_rate", "-of", "default=noprint_wrappers=1",
                 url.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    std::ifstream in(outputFile);
    for (std::string line; std::getline(in, line);) {
        const std::size_t eq = line.find('='), slash = line.find('/');
        if (eq == std::string::npos || slash == std::string::npos)
            continue;
        const double num = std::atof(line.c_str() + eq + 1), den = std::atof(line.c_str() + slash + 1);
        if (num > 0 && den > 0 && num / den >= 1 && num / den <= 240)
            return num / den;
    }
    return 0;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    if (const char* env = std::getenv("CORVANE_BENCH_PASSWORD"))
        options.password = env;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--url")
            options.url = value();
        else if (arg == "--user")
            options.user = value();
        else if (arg == "--password")
            options.password = value();
        else if (arg == "--seconds")
            options.seconds = std::atof(value().c_str());
        else if (arg == "--fps")
            options.fps = std::atof(value().c_str());
        else if (arg == "--streams") {
            options.streams.clear();
            std::istringstream in(value());
            for (std::string n; std::getline(in, n, ',');)
                options.streams.push_back(std::max(1, std::atoi(n.c_str())));
        } else {
            std::cerr << "unknown argument " << arg << "\n";
            return false;
        }
    }
    return options.seconds > 0 && !options.streams.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    spdlog::set_level(spdlog::level::warn);
    TempDir dir;
    std::unique_ptr<ChildProcess> server;
    if (options.url.empty()) {
        const int sourceSeconds = static_cast<int>(std::ceil(options.seconds)) + 20;
        std::cout << "encoding the " << sourceSeconds << " s 1080p source once..." << std::endl;
        // Noise keeps the encoder at its bit rate, as a camera's picture does.
        if (RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -t "
                       + std::to_string(sourceSeconds)
                       + " -vf noise=alls=12:allf=t -c:v libx264 -preset ultrafast -g 25 -b:v 4M -maxrate 4M "
                         "-bufsize 4M "
                       + dir.file("h264_1080p.mkv"))
            != 0) {
            std::cerr << "ffmpeg failed\n";
            return 1;
        }
        const int port = FreeTcpPort();
        options.user = "bench";
        options.password = "bench-" + std::to_string(::getpid());
        server = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", SourceDir() + "/tests/peers/gst_rtsp_server.py", "--port",
                                     std::to_string(port), "--media-dir", dir.path(), "--user", options.user,
                                     "--password", options.password},
            dir.file("server.log"));
        if (!WaitForPort("127.0.0.1", port, std::chrono::seconds(30))) {
            std::cerr << "GStreamer RTSP server did not start\n";
            return 1;
        }
        options.url = "rtsp://127.0.0.1:" + std::to_string(port) + "/h264_1080p";
        if (options.fps <= 0)
            options.fps = 25;
    }
    TakeCredentialsFromUrl(options);
    if (options.fps <= 0)
        options.fps = ProbeFps(options, dir.file("ffprobe.txt"));
    if (options.fps <= 0) {
        std::cerr << "cannot read the stream's frame rate; give --fps\n";
        return 1;
    }
    const long framesPerStream = std::lround(std::ceil(options.seconds * options.fps));
    const std::string secretUrl = UrlWithCredentials(options);

    const Receiver ours{"RtspClient", [&](int streams, long frames) { return RunOurs(options, streams, frames); }};
    const Receiver ffmpeg{"ffmpeg", [&](int streams, long frames) {
        auto progress = [&](int i) { return dir.file("ffmpeg-" + std::to_string(i) + ".progress"); };
        for (int i = 0; i < streams; ++i)
            std::remove(progress(i).c_str());
        return RunChildren(
            [&](int i) {
                return std::vector<std::string>{"ffmpeg", "-nostdin", "-v", "error", "-rtsp_transport", "tcp", "-i",
                                                secretUrl, "-map", "0:v:0", "-frames:v", std::to_string(frames),
                                                "-c", "copy", "-progress", progress(i), "-f", "null", "-"};
            },
            [&](int i) { return std::min(ProgressFrames(progress(i)), frames); }, streams, options);
    }};
    const Receiver gst{"gst-launch", [&](int streams, long frames) {
        std::vector<std::string> argv = {"gst-launch-1.0", "-q", "rtspsrc", "location=" + options.url,
                                         "protocols=tcp"};
        if (!options.user.empty()) {
            argv.push_back("user-id=" + options.user);
            argv.push_back("user-pw=" + options.password);
        }
        // One buffer per frame: fakesink stops after exactly `frames`.
        for (const char* e : {"!", "rtph264depay", "!", "video/x-h264,alignment=au", "!", "fakesink"})
            argv.push_back(e);
        argv.push_back("num-buffers=" + std::to_string(frames));
        return RunChildren([&](int) { return argv; }, [&](int) { return frames; }, streams, options);
    }};
    const std::vector<const Receiver*> receivers = {&ours, &ffmpeg, &gst};

    const auto benchStart = Clock::now();
    struct Row {
        int streams;
        std::vector<RunResult> results;
    };
    auto runRow = [&](int streams, long frames) {
        Row row{streams, {}};
        std::cout << "N=" << streams << ", " << frames << " frames:" << std::flush;
        for (const Receiver* r : receivers) {
            std::cout << " " << r->name << "..." << std::flush;
            row.results.push_back(r->run(streams, frames));
        }
        std::cout << " (" << std::chrono::duration<double>(Clock::now() - benchStart).count() << " s)" << std::endl;
        return row;
    };
    // One stream alone, short and full length, for each receiver's start-up.
    const long shortFrames = std::max(1L, framesPerStream / 3);
    const Row shortRow = runRow(1, shortFrames);
    std::vector<Row> rows;
    std::optional<Row> single;
    for (int streams : options.streams) {
        rows.push_back(runRow(streams, framesPerStream));
        if (streams == 1)
            single = rows.back();
    }
    if (!single)
        single = runRow(1, framesPerStream);
    const double total = std::chrono::duration<double>(Clock::now() - benchStart).count();

    // Start-up: the CPU time of the short run less its frames at the cost of
    // a frame between the two runs; 0 when a run did not finish.
    std::vector<double> startup;
    for (std::size_t r = 0; r < receivers.size(); ++r) {
        const RunResult& a = shortRow.results[r];
        const RunResult& b = single->results[r];
        double value = 0;
        if (a.finished == 1 && b.finished == 1 && b.frames > a.frames) {
            const double perFrame = (b.cpuSeconds - a.cpuSeconds) / double(b.frames - a.frames);
            value = std::max(0.0, a.cpuSeconds - perFrame * double(a.frames));
        }
        startup.push_back(value);
    }
    // Start-up taken off: each finished stream paid one.
    auto net = [&](const RunResult& x, std::size_t receiver) {
        RunResult n = x;
        n.cpuSeconds = std::max(0.0, x.cpuSeconds - x.finished * startup[receiver]);
        return n;
    };
    std::printf("\nRTSP over TCP, H.264 at %.2f fps, %ld frames (%.0f s of video) per stream, %s\n", options.fps,
                framesPerStream, double(framesPerStream) / options.fps,
                options.user.empty() ? "no authentication" : "Digest authentication");
    std::printf("start-up of one stream alone (CPU ms, from runs of %ld and %ld frames):", shortFrames,
                framesPerStream);
    for (std::size_t r = 0; r < receivers.size(); ++r)
        std::printf(" %s %.1f", receivers[r]->name.c_str(), startup[r] * 1000.0);
    std::printf("\n");
    for (int pass = 0; pass < 2; ++pass) {
        std::printf("\nCPU ms (user+sys) per received frame%s; (n) = streams that received all their frames\n",
                    pass == 0 ? ", as measured" : ", each stream's start-up taken off");
        std::printf("%8s %18s %18s %18s %12s %12s\n", "streams", "RtspClient", "ffmpeg", "gst-launch", "ours/ffmpeg",
                    "ours/gst");
        for (const auto& row : rows) {
            std::vector<RunResult> shown;
            for (std::size_t r = 0; r < row.results.size(); ++r)
                shown.push_back(pass == 0 ? row.results[r] : net(row.results[r], r));
            char cells[3][40];
            for (std::size_t r = 0; r < 3; ++r)
                std::snprintf(cells[r], sizeof cells[r], "%.3f (%d)", shown[r].MsPerFrame(), shown[r].finished);
            auto ratio = [&](std::size_t peer) {
                return shown[peer].MsPerFrame() > 0 ? shown[0].MsPerFrame() / shown[peer].MsPerFrame() : 0.0;
            };
            std::printf("%8d %18s %18s %18s %12.3f %12.3f\n", row.streams, cells[0], cells[1], cells[2], ratio(1),
                        ratio(2));
        }
    }
    std::printf("\nframes received per receiver and run:");
    for (const auto& row : rows)
        for (std::size_t r = 0; r < row.results.size(); ++r)
            std::printf(" N=%d %s %ld;", row.streams, receivers[r]->name.c_str(), row.results[r].frames);
    std::printf("\n(the other receivers' figures cover only the streams that finished)\nwall time: %.1f s\n", total);
    return 0;
}
