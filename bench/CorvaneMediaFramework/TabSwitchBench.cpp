// Switching between two layout tabs of 16 live tiles each: the hidden tab's
// tiles release their streams, the shown tab's tiles open theirs. Through
// the real core, the viewer's link and the device media controls (the rig of
// DeviceTilesRig.h: an emulated 16-channel recorder, 1080p30 H.264 from
// GStreamer's RTSP server, a key frame a second), the time from the switch
// to every shown tile's first decoded picture (the frame source's
// newVideoFrame), over --switches switches a round. Beside it, as the
// reference, 16
//   ffmpeg -rtsp_transport tcp -i URL -frames:v 1 -progress FILE -f null -
// started together, one per channel, each timed from its start to its exit,
// as many rounds of 16 as switches; -progress only lets us check that each
// one really decoded a picture. Both sides wait for a key frame of a stream
// they join. --rounds rounds (3), the order of the sides turned each round;
// prints p50, p95 and max of both per round and their median and spread
// over the rounds, the CPU each side spent (ours: this process, which holds
// the core and the tiles; ffmpeg: its processes, from wait4), and the
// machine's load.
//
// Only the clients are measured, so only the clients may be pinned: run the
// benchmark itself unpinned and give --client-cpus (say 6,7). The RTSP
// server and the emulated recorder are started first and keep every core;
// then this process (core, tiles, decoders) moves onto those cores, and the
// ffmpeg processes, started from it, run on the same ones.
//
//   bench_TabSwitchBench [--switches 20] [--rounds 3] [--client-cpus 6,7]

#include "TileBenchSupport.h"

#include <DecoderManager/DecoderManager.h>
#include <Runnable/MediaThreadPool.h>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavutil/log.h>
}

#include "BenchRounds.h"

#include <dirent.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

using namespace BenchRig;
using Corvane::Media::CoreServiceMediaControl;
using Corvane::Media::FrameSourceBase;

namespace {

constexpr int kTiles = kChannels;
constexpr auto kPictureTimeout = std::chrono::seconds(10);

struct Tab
{
    std::vector<std::unique_ptr<CoreServiceMediaControl>> tiles;
    // Steady-clock time of each tile's first picture since it was opened
    // (0: none yet).
    std::vector<std::int64_t> firstPicture;
};

void MakeTab(Rig& rig, Tab& tab)
{
    tab.firstPicture.assign(kTiles, 0);
    for (int t = 0; t < kTiles; ++t) {
        tab.tiles.push_back(rig.makeControl(t + 1, QSize(480, 270)));
        std::int64_t* first = &tab.firstPicture[t];
        QObject::connect(
            tab.tiles.back()->frameSource(), &FrameSourceBase::newVideoFrame, rig.receiver(),
            [first](const QVideoFrame&, qlonglong, bool) {
                if (*first == 0)
                    *first = SteadyUsec();
            },
            Qt::QueuedConnection);
    }
}

// What a side spent in one round: latencies, missed pictures, CPU seconds.
struct SideRound
{
    std::vector<double> latencies;
    int missed = 0;
    // Why pictures were missed: no picture in time; ffmpeg failed to start
    // or exited with an error; ffmpeg exited cleanly without a picture.
    int timedOut = 0;
    int failed = 0;
    int noPicture = 0;
    double cpuSeconds = 0.0;
};

// Shows `shown` and hides `hidden`; the milliseconds from the switch to each
// shown tile's first picture are appended (a tile without one in time adds
// nothing and counts as missed).
void Switch(Tab& hidden, Tab& shown, SideRound& side)
{
    const double cpuBefore = ProcessCpuSeconds();
    const std::int64_t start = SteadyUsec();
    for (auto& tile : hidden.tiles)
        tile->close();
    std::fill(shown.firstPicture.begin(), shown.firstPicture.end(), 0);
    for (auto& tile : shown.tiles)
        tile->open();
    WaitFor(
        [&] {
            return std::all_of(shown.firstPicture.begin(), shown.firstPicture.end(),
                               [](std::int64_t t) { return t != 0; });
        },
        kPictureTimeout);
    for (std::int64_t t : shown.firstPicture) {
        if (t == 0) {
            ++side.missed;
            ++side.timedOut;
        }
        else
            side.latencies.push_back(static_cast<double>(t - start) / 1000.0);
    }
    side.cpuSeconds += ProcessCpuSeconds() - cpuBefore;
}

// The last "frame=N" of an ffmpeg -progress file: how many pictures it
// decoded (0 when the file is missing).
int ProgressFrames(const std::string& path)
{
    std::ifstream in(path);
    int frames = 0;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 6, "frame=") == 0)
            frames = std::atoi(line.c_str() + 6);
    return frames;
}

double Seconds(const timeval& value)
{
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

// One reference round: 16 ffmpeg started together, each timed to its exit;
// a run that failed, decoded no picture or did not end in time counts as
// missed. The CPU of each (wait4) is added to `side.cpuSeconds`.
void PeerRound(const Rig& rig, const std::string& progressDir, SideRound& side)
{
    std::map<pid_t, std::string> running; // pid -> its progress file
    const std::int64_t start = SteadyUsec();
    for (int channel = 1; channel <= kTiles; ++channel) {
        std::string url = rig.rtspUrl(channel, 1);
        url.insert(url.find("://") + 3, std::string(kDeviceUser) + ":" + kDevicePassword + "@");
        const std::string progress = progressDir + "/ffmpeg-" + std::to_string(channel) + ".txt";
        std::remove(progress.c_str());
        std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-rtsp_transport",
                                      "tcp", "-i", url, "-frames:v", "1", "-progress", progress, "-f", "null", "-"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) == 0) {
            running[pid] = progress;
        } else {
            ++side.missed;
            ++side.failed;
        }
    }
    const std::int64_t deadline = start + std::chrono::microseconds(kPictureTimeout).count();
    while (!running.empty()) {
        int status = 0;
        rusage usage{};
        const pid_t pid = wait4(-1, &status, WNOHANG, &usage);
        if (pid > 0) {
            const std::int64_t now = SteadyUsec();
            const auto found = running.find(pid);
            if (found != running.end()) {
                side.cpuSeconds += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
                const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                if (clean && ProgressFrames(found->second) >= 1) {
                    side.latencies.push_back(static_cast<double>(now - start) / 1000.0);
                } else {
                    ++side.missed;
                    ++(clean ? side.noPicture : side.failed);
                }
                running.erase(found);
            }
            continue;
        }
        if (SteadyUsec() > deadline) {
            for (const auto& entry : running) {
                kill(entry.first, SIGKILL);
                rusage left{};
                wait4(entry.first, nullptr, 0, &left);
                side.cpuSeconds += Seconds(left.ru_utime) + Seconds(left.ru_stime);
                ++side.missed;
                ++side.timedOut;
            }
            running.clear();
            break;
        }
        usleep(500);
    }
}

// "6,7" or "4-7" -> a CPU set; false when the text names no CPU.
bool ParseCpus(const std::string& text, cpu_set_t& set)
{
    CPU_ZERO(&set);
    std::istringstream in(text);
    int count = 0;
    for (std::string item; std::getline(in, item, ',');) {
        const auto dash = item.find('-');
        const int low = std::atoi(item.substr(0, dash).c_str());
        const int high = dash == std::string::npos ? low : std::atoi(item.substr(dash + 1).c_str());
        for (int cpu = low; cpu <= high && cpu >= 0 && cpu < CPU_SETSIZE; ++cpu, ++count)
            CPU_SET(cpu, &set);
    }
    return count > 0;
}

std::string CpusText(const cpu_set_t& set)
{
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            text += (text.empty() ? "" : ",") + std::to_string(cpu);
    return text;
}

// Moves every thread of this process onto `set`; threads and processes it
// starts later inherit it. False if a thread could not be moved.
bool PinThisProcess(const cpu_set_t& set)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool all = true;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (sched_setaffinity(tid, sizeof set, &set) != 0)
            all = false;
    }
    closedir(tasks);
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    int switches = 20;
    int rounds = 3;
    std::string clientCpus;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--switches"))
            switches = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--client-cpus"))
            clientCpus = argv[i + 1];
    }
    cpu_set_t startMask;
    CPU_ZERO(&startMask);
    sched_getaffinity(0, sizeof startMask, &startMask);
    cpu_set_t clientMask = startMask;
    if (!clientCpus.empty() && !ParseCpus(clientCpus, clientMask)) {
        std::fprintf(stderr, "--client-cpus %s names no CPU\n", clientCpus.c_str());
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    av_log_set_level(AV_LOG_ERROR);
    Corvane::Media::MediaThreadPool::Initialize();

    Rig rig;
    // A switch and a reference round take a few seconds at most each.
    if (!rig.start(60 + rounds * switches * 2 * 6)) {
        std::fprintf(stderr, "set-up failed: %s\n%s\n", rig.error.c_str(), rig.logs().c_str());
        return 1;
    }
    // The server side runs now, on the cores we were started with; only the
    // clients move.
    if (!clientCpus.empty() && !PinThisProcess(clientMask)) {
        std::fprintf(stderr, "could not pin every thread to CPUs %s\n", clientCpus.c_str());
        return 1;
    }
    CorvaneTest::TempDir progressDir;
    const std::string loadBefore = BenchRounds::LoadAverage();
    Tab first, second;
    MakeTab(rig, first);
    MakeTab(rig, second);
    const auto allShown = [](const Tab& tab) {
        return std::all_of(tab.firstPicture.begin(), tab.firstPicture.end(), [](std::int64_t t) { return t != 0; });
    };
    // The first tab shown, as after the login.
    for (auto& tile : first.tiles)
        tile->open();
    WaitFor([&] { return allShown(first); }, kPictureTimeout);
    RunEventsFor(2000);

    Tab* shown = &first;
    Tab* hidden = &second;
    std::vector<SideRound> ours(rounds), peer(rounds);
    const auto runOurs = [&](SideRound& side) {
        for (int i = 0; i < switches; ++i) {
            Switch(*shown, *hidden, side);
            std::swap(shown, hidden);
            RunEventsFor(1000);
        }
    };
    const auto runPeer = [&](SideRound& side) {
        // The reference joins the streams the tiles hold: the tiles release
        // theirs first, so that both sides start from no client.
        for (auto& tile : shown->tiles)
            tile->close();
        RunEventsFor(1500);
        for (int i = 0; i < switches; ++i) {
            PeerRound(rig, progressDir.path(), side);
            RunEventsFor(1000);
        }
        std::fill(shown->firstPicture.begin(), shown->firstPicture.end(), 0);
        for (auto& tile : shown->tiles)
            tile->open();
        WaitFor([&] { return allShown(*shown); }, kPictureTimeout);
        RunEventsFor(1000);
    };
    for (int round = 0; round < rounds; ++round)
        for (int sideIndex : BenchRounds::Rotation(2, round)) {
            if (sideIndex == 0)
                runOurs(ours[round]);
            else
                runPeer(peer[round]);
        }
    first.tiles.clear();
    second.tiles.clear();
    RunEventsFor(1000);
    rig.stop();

    std::printf("tab switch, 2 tabs x %d live 1080p30 tiles, %d switches a round, %d rounds (order turned each "
                "round); from the switch to each shown tile's first picture\n",
                kTiles, switches, rounds);
    std::printf("reference: 16 x ffmpeg -rtsp_transport tcp -i URL -frames:v 1 -progress FILE -f null - started "
                "together, its own thread defaults, process start counted\n");
    std::printf("started on CPUs %s (RTSP server, recorder); clients (this process and the ffmpeg runs) on CPUs %s\n",
                CpusText(startMask).c_str(), CpusText(clientMask).c_str());
    std::vector<double> oursAll, peerAll;
    int oursMissed = 0, peerMissed = 0;
    std::map<std::string, std::vector<double>> figures;
    for (int round = 0; round < rounds; ++round) {
        for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
            const SideRound& side = sideIndex == 0 ? ours[round] : peer[round];
            const char* name = sideIndex == 0 ? "ours" : "ffmpeg";
            const double p50 = Percentile(side.latencies, 0.5);
            const double p95 = Percentile(side.latencies, 0.95);
            const double max = Percentile(side.latencies, 1.0);
            const double cpuMs = side.cpuSeconds * 1000.0 / switches;
            std::printf("round %d %-6s p50 %7.1f ms  p95 %7.1f ms  max %7.1f ms  CPU %7.1f ms a switch  (%zu pictures, "
                        "%d missed: %d not in %lld s, %d failed, %d ended without one)\n",
                        round + 1, name, p50, p95, max, cpuMs, side.latencies.size(), side.missed, side.timedOut,
                        static_cast<long long>(kPictureTimeout.count()), side.failed, side.noPicture);
            if (side.missed || side.latencies.empty())
                continue;
            figures[std::string(name) + " p50"].push_back(p50);
            figures[std::string(name) + " p95"].push_back(p95);
            figures[std::string(name) + " max"].push_back(max);
            figures[std::string(name) + " cpu"].push_back(cpuMs);
        }
        oursAll.insert(oursAll.end(), ours[round].latencies.begin(), ours[round].latencies.end());
        peerAll.insert(peerAll.end(), peer[round].latencies.begin(), peer[round].latencies.end());
        oursMissed += ours[round].missed;
        peerMissed += peer[round].missed;
    }
    std::printf("median over the complete rounds (lowest-highest):\n");
    for (const char* name : {"ours", "ffmpeg"})
        std::printf("  %-6s p50 %s ms, p95 %s ms, max %s ms, CPU %s ms a switch\n", name,
                    BenchRounds::Text(BenchRounds::SpreadOf(figures[std::string(name) + " p50"]), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(figures[std::string(name) + " p95"]), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(figures[std::string(name) + " max"]), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(figures[std::string(name) + " cpu"]), "%.1f").c_str());
    std::printf("all rounds together: ours p50 %.1f p95 %.1f max %.1f ms; ffmpeg p50 %.1f p95 %.1f max %.1f ms\n",
                Percentile(oursAll, 0.5), Percentile(oursAll, 0.95), Percentile(oursAll, 1.0),
                Percentile(peerAll, 0.5), Percentile(peerAll, 0.95), Percentile(peerAll, 1.0));
    std::printf("load average before %s, after %s\n", loadBefore.c_str(), BenchRounds::LoadAverage().c_str());
    // A side that missed pictures did not do the same work: no verdict.
    if (oursMissed || peerMissed || oursAll.empty() || peerAll.empty()) {
        std::printf("not comparable: pictures missed (ours %d, ffmpeg %d)\n", oursMissed, peerMissed);
        return 1;
    }
    std::printf("ratio p50 %.2f, p95 %.2f; aim p95 <= 1000 ms: %s\n", Percentile(oursAll, 0.5) / Percentile(peerAll, 0.5),
                Percentile(oursAll, 0.95) / Percentile(peerAll, 0.95),
                Percentile(oursAll, 0.95) <= 1000.0 ? "met" : "missed");
    return 0;
}
