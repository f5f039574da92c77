// Switching between two layout tabs of 16 live tiles each: the hidden tab's
// tiles release their streams, the shown tab's tiles open theirs. Through
// the real core, the viewer's link and the device media controls (the rig of
// DeviceTilesRig.h: an emulated 16-channel recorder, 1080p30 H.264 from
// GStreamer's RTSP server, a key frame a second), the time from the switch
// to every shown tile's first decoded picture (the frame source's
// newVideoFrame), over --switches switches. Beside it, as the reference, 16
//   ffmpeg -rtsp_transport tcp -i URL -frames:v 1 -f null -
// started together, one per channel, each timed from its start to its exit
// (it has decoded one picture), as many rounds as switches. Both sides wait
// for a key frame of a stream they join. Blocks of five switches and five
// reference rounds, the order turned round every block. Prints p50, p95 and
// max of both, how many pictures came, and the machine's load.
//
//   bench_TabSwitchBench [--switches 20]

#include "TileBenchSupport.h"

#include <DecoderManager/DecoderManager.h>
#include <Runnable/MediaThreadPool.h>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavutil/log.h>
}

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <map>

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

// Shows `shown` and hides `hidden`; the milliseconds from the switch to each
// shown tile's first picture are appended (a tile without one in time adds
// nothing and counts as missed).
void Switch(Tab& hidden, Tab& shown, std::vector<double>& latencies, int& missed)
{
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
        if (t == 0)
            ++missed;
        else
            latencies.push_back(static_cast<double>(t - start) / 1000.0);
    }
}

// One reference round: 16 ffmpeg started together, each timed to its exit;
// a run that failed or did not end in time counts as missed.
void PeerRound(const Rig& rig, std::vector<double>& latencies, int& missed)
{
    std::map<pid_t, std::int64_t> running;
    const std::int64_t start = SteadyUsec();
    for (int channel = 1; channel <= kTiles; ++channel) {
        std::string url = rig.rtspUrl(channel, 1);
        url.insert(url.find("://") + 3, std::string(kDeviceUser) + ":" + kDevicePassword + "@");
        std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-rtsp_transport",
                                      "tcp", "-i", url, "-frames:v", "1", "-f", "null", "-"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) == 0)
            running[pid] = start;
        else
            ++missed;
    }
    const std::int64_t deadline = start + std::chrono::microseconds(kPictureTimeout).count();
    while (!running.empty()) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0) {
            const std::int64_t now = SteadyUsec();
            if (running.erase(pid)) {
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    latencies.push_back(static_cast<double>(now - start) / 1000.0);
                else
                    ++missed;
            }
            continue;
        }
        if (SteadyUsec() > deadline) {
            for (const auto& [left, since] : running) {
                kill(left, SIGKILL);
                waitpid(left, nullptr, 0);
                ++missed;
            }
            running.clear();
            break;
        }
        usleep(500);
    }
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char** argv)
{
    int switches = 20;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--switches"))
            switches = std::max(1, std::atoi(argv[i + 1]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    av_log_set_level(AV_LOG_ERROR);
    Corvane::Media::MediaThreadPool::Initialize();

    Rig rig;
    // Every switch and every reference round takes a few seconds at most.
    if (!rig.start(60 + switches * 2 * 12)) {
        std::fprintf(stderr, "set-up failed: %s\n%s\n", rig.error.c_str(), rig.logs().c_str());
        return 1;
    }
    const std::string loadBefore = LoadAverage();
    Tab first, second;
    MakeTab(rig, first);
    MakeTab(rig, second);
    // The first tab shown, as after the login.
    for (auto& tile : first.tiles)
        tile->open();
    WaitFor([&] { return std::all_of(first.firstPicture.begin(), first.firstPicture.end(),
                                     [](std::int64_t t) { return t != 0; }); },
            kPictureTimeout);
    RunEventsFor(2000);

    std::vector<double> ours, peer;
    int oursMissed = 0, peerMissed = 0;
    int done = 0, peerDone = 0;
    Tab* shown = &first;
    Tab* hidden = &second;
    for (int block = 0; done < switches || peerDone < switches; ++block) {
        const auto runOurs = [&] {
            for (int i = 0; i < 5 && done < switches; ++i, ++done) {
                Switch(*shown, *hidden, ours, oursMissed);
                std::swap(shown, hidden);
                RunEventsFor(1000);
            }
        };
        const auto runPeer = [&] {
            // The reference joins the streams the tiles hold: the tiles
            // release theirs first, so that both sides start from no client.
            for (auto& tile : shown->tiles)
                tile->close();
            RunEventsFor(1500);
            for (int i = 0; i < 5 && peerDone < switches; ++i, ++peerDone) {
                PeerRound(rig, peer, peerMissed);
                RunEventsFor(1000);
            }
            std::fill(shown->firstPicture.begin(), shown->firstPicture.end(), 0);
            for (auto& tile : shown->tiles)
                tile->open();
            WaitFor([&] { return std::all_of(shown->firstPicture.begin(), shown->firstPicture.end(),
                                             [](std::int64_t t) { return t != 0; }); },
                    kPictureTimeout);
            RunEventsFor(1000);
        };
        if (block % 2 == 0) {
            runOurs();
            runPeer();
        } else {
            runPeer();
            runOurs();
        }
    }
    first.tiles.clear();
    second.tiles.clear();
    RunEventsFor(1000);
    rig.stop();

    std::printf("tab switch, 2 tabs x %d live 1080p30 tiles, %d switches; from the switch to each shown tile's "
                "first picture\n",
                kTiles, switches);
    std::printf("ours:   p50 %7.1f ms  p95 %7.1f ms  max %7.1f ms  (%zu pictures, %d missed)\n",
                Percentile(ours, 0.5), Percentile(ours, 0.95), Percentile(ours, 1.0), ours.size(), oursMissed);
    std::printf("ffmpeg: p50 %7.1f ms  p95 %7.1f ms  max %7.1f ms  (%zu pictures, %d missed; 16 x ffmpeg "
                "-rtsp_transport tcp -i URL -frames:v 1 -f null - started together, process start counted)\n",
                Percentile(peer, 0.5), Percentile(peer, 0.95), Percentile(peer, 1.0), peer.size(), peerMissed);
    if (!ours.empty() && !peer.empty())
        std::printf("ratio p50 %.2f, p95 %.2f\n", Percentile(ours, 0.5) / Percentile(peer, 0.5),
                    Percentile(ours, 0.95) / Percentile(peer, 0.95));
    std::printf("load average before %s, after %s\n", loadBefore.c_str(), LoadAverage().c_str());
    // A side that missed pictures did not do the same work: no verdict.
    if (oursMissed || peerMissed || ours.empty() || peer.empty()) {
        std::printf("not comparable: pictures missed (ours %d, ffmpeg %d)\n", oursMissed, peerMissed);
        return 1;
    }
    return 0;
}
