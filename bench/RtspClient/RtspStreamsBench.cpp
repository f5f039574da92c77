// 1, 16 and 64 simultaneous H.264 streams over RTSP/TCP, received by
// RtspClient, by ffmpeg (-c copy -f null, no decoding: threading plays no
// part) and by gst-launch (rtspsrc ! rtph264depay ! fakesink). Every stream
// runs for at least --seconds of real-time video (30 by default): each
// receiver stops after the number of frames that the stream's frame rate
// sends in that time, and the frames each one received are counted (ours by
// the frame callback, ffmpeg by its -progress report, gst-launch by
// fakesink's num-buffers and its exit status).
//
// Every side is a process of its own, started for the run and waited for:
// ours is this program started again as a receiver of N streams (one
// process, as the viewer holds its streams), the others one process per
// stream, as their users run them. Each side's CPU time (user + system) comes
// from wait4 and so counts its start-up (process start, connect, DESCRIBE,
// SETUP, PLAY) the same way. A ratio is printed only when every stream of
// both sides received all its frames before the deadline; otherwise the
// line says which side fell short and why (ours names the commands that
// failed and their status).
//
// The sides run one after the other, in an order turned by one place each
// round (--rounds, 3 by default); CPU ms per frame and the ratios are given
// as medians with their spread. The machine's load average is printed.
//
// The server is a local GStreamer RTSP server with Digest authentication
// serving a pre-encoded 1080p file of about 4 Mbit/s, encoded as a camera
// does (High profile, B-frames, deblocking; no encoding while it runs; the
// file is longer than a run, since its loop does not keep real-time pace),
// or the one named by --url. The local server is a separate process and
// counts for no side. Pinned to one busy core (taskset -c N with a CPU hog on
// N), the run shows whether every stream opens on a starved machine; every
// side then waits the same 10 s for an answer before it gives up
// (kRequestTimeoutSec), and ours prints how long the server took to answer
// its set-ups.
//
//   bench_RtspStreamsBench [--url rtsp://host:port/path] [--user NAME]
//       [--password TEXT] [--seconds 30] [--fps N] [--streams 1,16,64]
//       [--rounds 3] [--allowance 30] [--source FILE.mkv]
//
// --source: a pre-encoded H.264 Matroska file (at least the run's length)
// for the local server instead of the one encoded at start;
// --allowance: seconds beyond the stream time that a side may take (start-up
// on a loaded machine). The password may also come from
// CORVANE_BENCH_PASSWORD (it is then not on the command line; our receiver
// process gets it that way); it is never printed.

#include "../CorvaneMediaFramework/BenchRounds.h"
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

// How long any side waits for the answer to a request (or for data) before
// it gives up: the device client's time-out, given to the peers too (ffmpeg
// would wait for ever, gst-launch 20 s), so that on a starved machine every
// side is held to the same rule.
constexpr int kRequestTimeoutSec = 10;

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }
double CpuSeconds(const rusage& r) { return Seconds(r.ru_utime) + Seconds(r.ru_stime); }

struct Options {
    std::string url; // without credentials
    std::string user, password;
    double seconds = 30;
    double fps = 0;
    std::vector<int> streams = {1, 16, 64};
    std::string source; // a pre-encoded clip for the local server instead of encoding one
    int rounds = 3;
    double allowance = 30; // seconds beyond the stream time (start-up on a loaded machine)
    // Receiver mode (this program started again as our side): streams and frames per stream.
    int receiveStreams = 0;
    long receiveFrames = 0;
};

struct RunResult {
    double cpuSeconds = 0;
    long frames = 0;
    int finished = 0; // streams that received all their frames
    int streams = 0;
    std::string why;  // what went wrong, for the line that prints no ratio
    std::string note; // ours: how long the server took to answer the set-ups
    double MsPerFrame() const { return frames > 0 ? cpuSeconds * 1000.0 / double(frames) : 0; }
    bool Complete() const { return streams > 0 && finished == streams; }
};

// The receivers of one kind: how to run N streams of F frames each.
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

// Our side, in a process of its own (receiver mode): N RtspClients on one
// I/O pool, each stopping its count at `framesPerStream`. Prints
// "frames=<n> finished=<n>" and one line per failed command; the exit status
// is 0 when every stream received all its frames.
int ReceiveAsOurs(const Options& options)
{
    const int streams = options.receiveStreams;
    const long framesPerStream = options.receiveFrames;
    Corvane::ThreadPool pool(4);
    pool.start();
    std::vector<std::shared_ptr<Corvane::Rtsp::RtspClient>> clients;
    std::vector<std::unique_ptr<std::atomic<long>>> counts;
    // The waiting below sleeps until the last stream is done: polling would
    // add this thread's wake-ups to our CPU time.
    std::mutex mutex;
    std::condition_variable allDone;
    int finished = 0;
    std::vector<std::string> failures;
    std::vector<double> setupMs; // from asking to the set-up's answer (or its time-out), per stream
    for (int i = 0; i < streams; ++i) {
        counts.push_back(std::make_unique<std::atomic<long>>(0));
        auto* count = counts.back().get();
        auto client = std::make_shared<Corvane::Rtsp::RtspClient>(pool.ioContext());
        client->Initialize(0, options.url, Corvane::Rtsp::TransportTcp, options.user, options.password,
                           kRequestTimeoutSec, "");
        client->SetCallbacks([](const std::shared_ptr<Corvane::Rtsp::RtspEvent>&) {},
                             [count, &mutex, &allDone, &finished, streams,
                              framesPerStream](const std::shared_ptr<Corvane::Media::MediaSourceFrameBase>&) {
                                 if (count->fetch_add(1) + 1 != framesPerStream)
                                     return;
                                 std::lock_guard<std::mutex> lock(mutex);
                                 if (++finished == streams)
                                     allDone.notify_one();
                             });
        auto report = [i, &mutex, &failures](const char* command) {
            return [i, command, &mutex, &failures](const std::shared_ptr<Corvane::Rtsp::RtspResponse>& r) {
                if (r->isSuccess)
                    return;
                std::lock_guard<std::mutex> lock(mutex);
                failures.push_back("stream " + std::to_string(i) + " " + command + ": " + std::to_string(r->statusCode)
                                   + " " + r->errorDetails);
            };
        };
        // As the device client does: PLAY once the set-up succeeded.
        std::weak_ptr<Corvane::Rtsp::RtspClient> weak = client;
        const auto asked = Clock::now();
        client->Setup(Corvane::Rtsp::SetupParam{true, false, false},
                      [weak, report, setupFailed = report("setup"), asked, &mutex,
                       &setupMs](const std::shared_ptr<Corvane::Rtsp::RtspResponse>& r) {
                          {
                              std::lock_guard<std::mutex> lock(mutex);
                              setupMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
                          }
                          setupFailed(r);
                          if (auto c = weak.lock(); c && r->isSuccess)
                              c->Play(std::nullopt, report("play"));
                      });
        clients.push_back(std::move(client));
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(1000.0 * options.seconds))
                          + std::chrono::milliseconds(static_cast<long>(1000.0 * options.allowance));
    {
        std::unique_lock<std::mutex> lock(mutex);
        allDone.wait_until(lock, deadline, [&] { return finished == streams; });
    }
    long frames = 0;
    for (const auto& c : counts)
        frames += std::min(c->load(), framesPerStream);
    for (auto& c : clients)
        c->Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pool.stop();
    std::lock_guard<std::mutex> lock(mutex);
    std::sort(setupMs.begin(), setupMs.end());
    std::printf("frames=%ld finished=%d\n", frames, finished);
    if (!setupMs.empty())
        std::printf("setup answered after %.0f ms (median), %.0f ms at most\n", setupMs[setupMs.size() / 2],
                    setupMs.back());
    for (const auto& failure : failures)
        std::printf("failed %s\n", failure.c_str());
    std::fflush(stdout);
    return finished == streams ? 0 : 1;
}

// Starts argv with stdin from /dev/null, stdout to `output` (or /dev/null)
// and stderr to /dev/null; extra environment entries "NAME=value".
pid_t Spawn(const std::vector<std::string>& argv, const std::string& output = {},
            const std::vector<std::string>& environment = {})
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int out = output.empty() ? null : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, 0);
        ::dup2(out, 1);
        ::dup2(null, 2);
        for (const auto& entry : environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the processes up to the deadline (killing those still running
// then) and sums their CPU time. `ended(i, ok)` is told how process i ended
// (ok: exit status 0 before the deadline).
double WaitAll(const std::vector<pid_t>& pids, Clock::time_point deadline, const std::function<void(int, bool)>& ended)
{
    double cpu = 0;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        rusage usage{};
        pid_t done = 0;
        while ((done = ::wait4(pids[i], &status, WNOHANG, &usage)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == 0) {
            ::kill(pids[i], SIGKILL);
            ::wait4(pids[i], &status, 0, &usage);
        }
        cpu += CpuSeconds(usage);
        ended(static_cast<int>(i), done == pids[i] && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return cpu;
}

Clock::time_point Deadline(const Options& options)
{
    return Clock::now() + std::chrono::milliseconds(static_cast<long>(1000.0 * (options.seconds + options.allowance)));
}

// One process per stream, each stopping by itself after its frames.
// `argvFor(i)` gives process i's command line, `framesOf(i)` what it
// received once it has ended well.
RunResult RunChildren(const std::function<std::vector<std::string>(int)>& argvFor,
                      const std::function<long(int)>& framesOf, int streams, const Options& options)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < streams; ++i)
        pids.push_back(Spawn(argvFor(i)));
    RunResult result;
    result.streams = streams;
    result.cpuSeconds = WaitAll(pids, Deadline(options), [&](int i, bool ok) {
        if (ok) {
            result.frames += framesOf(i);
            ++result.finished;
        }
    });
    if (!result.Complete())
        result.why = std::to_string(streams - result.finished) + " of " + std::to_string(streams)
                     + " processes did not end well before the deadline";
    return result;
}

// Our side: this program again, in receiver mode, holding all N streams.
RunResult RunOurs(const Options& options, int streams, long frames, const std::string& outputFile)
{
    const std::vector<std::string> argv{"/proc/self/exe",  "--url",       options.url,
                                        "--user",          options.user,  "--seconds",
                                        std::to_string(options.seconds),  "--allowance",
                                        std::to_string(options.allowance), "--receive",
                                        std::to_string(streams),           "--receive-frames",
                                        std::to_string(frames)};
    // The deadline of our process is its own; ours waits a little longer
    // so that it can report.
    Options waiting = options;
    waiting.allowance += 10;
    RunResult result;
    result.streams = streams;
    const pid_t pid = Spawn(argv, outputFile, {"CORVANE_BENCH_PASSWORD=" + options.password});
    result.cpuSeconds = WaitAll({pid}, Deadline(waiting), [](int, bool) {});
    std::ifstream in(outputFile);
    std::vector<std::string> failures;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("frames=", 0) == 0)
            std::sscanf(line.c_str(), "frames=%ld finished=%d", &result.frames, &result.finished);
        else if (line.rfind("failed ", 0) == 0)
            failures.push_back(line.substr(7));
        else if (line.rfind("setup answered", 0) == 0)
            result.note = line;
    }
    if (!result.Complete()) {
        result.why = std::to_string(streams - result.finished) + " of " + std::to_string(streams)
                     + " streams did not receive all their frames";
        for (std::size_t i = 0; i < failures.size() && i < 5; ++i)
            result.why += (i == 0 ? "; " : ", ") + failures[i];
        if (failures.size() > 5)
            result.why += ", ... (" + std::to_string(failures.size()) + " failed commands)";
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
        else if (arg == "--source")
            options.source = value();
        else if (arg == "--rounds")
            options.rounds = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--allowance")
            options.allowance = std::max(0.0, std::atof(value().c_str()));
        else if (arg == "--receive")
            options.receiveStreams = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--receive-frames")
            options.receiveFrames = std::max(1L, std::atol(value().c_str()));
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
    // CORVANE_BENCH_LOG=debug shows our receiver's RTSP exchanges (with times) on its error output.
    const char* logLevel = std::getenv("CORVANE_BENCH_LOG");
    spdlog::set_level(logLevel ? spdlog::level::from_str(logLevel) : spdlog::level::warn);
    if (options.receiveStreams > 0)
        return ReceiveAsOurs(options);
    TempDir dir;
    std::unique_ptr<ChildProcess> server;
    if (options.url.empty()) {
        const int sourceSeconds = static_cast<int>(std::ceil(options.seconds + options.allowance)) + 20;
        if (!options.source.empty()) {
            if (RunCommand("cp '" + options.source + "' '" + dir.file("h264_1080p.mkv") + "'") != 0) {
                std::cerr << "cannot copy " << options.source << "\n";
                return 1;
            }
        } else {
        std::cout << "encoding the " << sourceSeconds << " s 1080p source once (High profile, B-frames)..."
                  << std::endl;
        // Noise keeps the encoder at its bit rate, as a camera's picture
        // does; High profile with two B-frames and the loop filter on, as a
        // camera encodes.
        if (RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -t "
                       + std::to_string(sourceSeconds)
                       + " -vf noise=alls=12:allf=t -c:v libx264 -preset veryfast -profile:v high -bf 2 -threads 3 "
                         "-pix_fmt yuv420p -g 25 -b:v 4M -maxrate 4M -bufsize 4M "
                       + dir.file("h264_1080p.mkv"))
            != 0) {
            std::cerr << "ffmpeg failed\n";
            return 1;
        }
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

    const Receiver ours{"RtspClient", [&](int streams, long frames) {
        return RunOurs(options, streams, frames, dir.file("ours.txt"));
    }};
    const Receiver ffmpeg{"ffmpeg", [&](int streams, long frames) {
        auto progress = [&](int i) { return dir.file("ffmpeg-" + std::to_string(i) + ".progress"); };
        for (int i = 0; i < streams; ++i)
            std::remove(progress(i).c_str());
        return RunChildren(
            [&](int i) {
                // The same time-out for an unanswered request as ours.
                return std::vector<std::string>{"ffmpeg", "-nostdin", "-v", "error", "-rtsp_transport", "tcp",
                                                "-timeout", std::to_string(kRequestTimeoutSec * 1000000), "-i",
                                                secretUrl, "-map", "0:v:0", "-frames:v", std::to_string(frames),
                                                "-c", "copy", "-progress", progress(i), "-f", "null", "-"};
            },
            [&](int i) { return std::min(ProgressFrames(progress(i)), frames); }, streams, options);
    }};
    const Receiver gst{"gst-launch", [&](int streams, long frames) {
        std::vector<std::string> argv = {"gst-launch-1.0", "-q", "rtspsrc", "location=" + options.url,
                                         "protocols=tcp",
                                         "tcp-timeout=" + std::to_string(kRequestTimeoutSec * 1000000)};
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

    std::printf("RTSP over TCP, H.264 1080p at %.2f fps, %ld frames (%.0f s of video) per stream, %s; every side "
                "a process of its own, start-up counted on every side; %d rounds, order turned each round; load "
                "average before: %s\n",
                options.fps, framesPerStream, double(framesPerStream) / options.fps,
                options.user.empty() ? "no authentication" : "Digest authentication", options.rounds,
                BenchRounds::LoadAverage().c_str());
    std::fflush(stdout);
    const auto benchStart = Clock::now();
    bool allValid = true;
    for (int streams : options.streams) {
        // results[receiver][round]
        std::vector<std::vector<RunResult>> results(receivers.size());
        for (int round = 0; round < options.rounds; ++round) {
            std::printf("N=%d round %d:", streams, round + 1);
            for (int r : BenchRounds::Rotation(static_cast<int>(receivers.size()), round)) {
                RunResult result = receivers[static_cast<std::size_t>(r)]->run(streams, framesPerStream);
                std::printf(" %s %.3f ms/frame (%d of %d streams complete)", receivers[static_cast<std::size_t>(r)]->name.c_str(),
                            result.MsPerFrame(), result.finished, result.streams);
                std::fflush(stdout);
                results[static_cast<std::size_t>(r)].push_back(std::move(result));
            }
            std::printf("; load %s\n", BenchRounds::LoadAverage().c_str());
            if (!results[0].back().note.empty())
                std::printf("  RtspClient: %s\n", results[0].back().note.c_str());
            for (std::size_t r = 0; r < receivers.size(); ++r)
                if (!results[r].back().Complete())
                    std::printf("  %s fell short: %s\n", receivers[r]->name.c_str(), results[r].back().why.c_str());
        }
        std::printf("N=%d, CPU ms (user+sys) per received frame, median (spread) over the complete rounds:", streams);
        for (std::size_t r = 0; r < receivers.size(); ++r) {
            std::vector<double> values;
            for (const auto& result : results[r])
                if (result.Complete())
                    values.push_back(result.MsPerFrame());
            std::printf(" %s %s;", receivers[r]->name.c_str(), BenchRounds::Text(BenchRounds::SpreadOf(values)).c_str());
        }
        std::printf("\n");
        for (std::size_t peer = 1; peer < receivers.size(); ++peer) {
            // A round's ratio counts only when both sides received every frame of every stream.
            std::vector<double> ratios;
            int incomplete = 0;
            for (int round = 0; round < options.rounds; ++round) {
                const RunResult& a = results[0][static_cast<std::size_t>(round)];
                const RunResult& b = results[peer][static_cast<std::size_t>(round)];
                if (a.Complete() && b.Complete())
                    ratios.push_back(a.MsPerFrame() / b.MsPerFrame());
                else
                    ++incomplete;
            }
            if (ratios.empty()) {
                allValid = false;
                std::printf("N=%d ours/%s: no ratio, no round where both sides received all their frames\n", streams,
                            receivers[peer]->name.c_str());
                continue;
            }
            std::printf("N=%d ours/%s: %s%s\n", streams, receivers[peer]->name.c_str(),
                        BenchRounds::Text(BenchRounds::SpreadOf(ratios)).c_str(),
                        incomplete ? (" (" + std::to_string(incomplete) + " incomplete rounds left out)").c_str() : "");
        }
        std::fflush(stdout);
    }
    std::printf("wall time: %.1f s; load average after: %s\n",
                std::chrono::duration<double>(Clock::now() - benchStart).count(), BenchRounds::LoadAverage().c_str());
    return allValid ? 0 : 2;
}
