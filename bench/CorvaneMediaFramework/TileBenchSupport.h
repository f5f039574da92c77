#pragma once
// What the tile benchmarks share beyond the rig (DeviceTilesRig.h): running
// the Qt event loop for a while, the outside decoders they are compared
// with (gst-launch and ffmpeg on the rig's streams) and what is read of
// those from /proc, percentiles, the surface that only counts pictures.

#include "DeviceTilesRig.h"

#include <QAbstractVideoSurface>
#include <QEventLoop>
#include <QTimer>
#include <QVideoFrame>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace BenchRig {

inline void RunEventsFor(int msec)
{
    QEventLoop loop;
    QTimer::singleShot(msec, &loop, &QEventLoop::quit);
    loop.exec();
}

// utime + stime of a process from /proc, in seconds (0 once it is gone).
inline double ChildCpuSeconds(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A "VmHWM:"-style line of /proc/<pid>/status, in MiB (0 when unreadable).
inline double StatusMiB(const std::string& pid, const char* key)
{
    std::ifstream in("/proc/" + pid + "/status");
    const std::string wanted = std::string(key) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, wanted.size(), wanted) == 0)
            return std::atof(line.c_str() + wanted.size()) / 1024.0;
    return 0.0;
}

// Peak RSS of this process since start or since the last ResetOwnPeakRss.
inline double OwnPeakRssMiB() { return StatusMiB("self", "VmHWM"); }
inline double OwnRssMiB() { return StatusMiB("self", "VmRSS"); }
// Linux resets the peak RSS mark to the current RSS on "5"; false where it
// cannot (the peak then covers the whole run so far).
inline bool ResetOwnPeakRss()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

inline std::vector<std::string> SplitList(const char* text)
{
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty())
            items.push_back(item);
    return items;
}

// How a peer decoder decodes. Threads: 0 leaves the tool's own default
// (ffmpeg -threads auto, avdec_h264 max-threads=0: about one per core, frame
// threads); N > 0 gives it N decoding threads (ffmpeg also one filter
// thread), slice threads only when `sliceThreads` (ffmpeg -thread_type
// slice, avdec_h264 thread-type=slice), as a tile's decoder is given them.
// `skipLoopFilter`: ffmpeg decodes H.264 without the deblocking filter
// (-skip_loop_filter all), as a tile shown at half the picture's sides or
// less does; avdec_h264 has no such switch and always deblocks.
struct PeerDecoding
{
    int threads = 0;
    bool sliceThreads = false;
    bool skipLoopFilter = false;
};

inline std::string PeerThreadsText(const PeerDecoding& decoding)
{
    std::string text = decoding.threads > 0 ? std::to_string(decoding.threads) + (decoding.sliceThreads ? " slice" : "")
                                                  + " decoding thread" + (decoding.threads > 1 ? "s" : "") + " each"
                                            : std::string("the tools' own thread defaults");
    if (decoding.skipLoopFilter)
        text += ", ffmpeg without the deblocking filter (-skip_loop_filter all, as the tiles; avdec_h264 deblocks)";
    return text;
}

// One decoding chain of a gst-launch line, counting its pictures:
//   rtspsrc protocols=tcp ! rtph264depay ! avdec_h264 [max-threads=N] [! videoconvert]
//     ! fpsdisplaysink name=NAME video-sink=fakesink text-overlay=false sync=true
// on the channel's stream with media session key `key`. fpsdisplaysink only
// counts (its last-message, printed by gst-launch -v, carries "rendered: N").
inline std::vector<std::string> GstDecodeChain(const Rig& rig, int channel, bool convert, int key, int threads,
                                               const std::string& name, bool sliceThreads = false)
{
    std::vector<std::string> chain{"rtspsrc", "location=" + rig.rtspUrl(channel, key), "protocols=tcp",
                                   "user-id=" + std::string(kDeviceUser), "user-pw=" + std::string(kDevicePassword),
                                   "!", "rtph264depay", "!", "avdec_h264"};
    if (threads > 0)
        chain.push_back("max-threads=" + std::to_string(threads));
    if (threads > 0 && sliceThreads)
        chain.push_back("thread-type=slice");
    chain.push_back("!");
    if (convert)
        chain.insert(chain.end(), {"videoconvert", "!"});
    chain.insert(chain.end(), {"fpsdisplaysink", "name=" + name, "video-sink=fakesink", "text-overlay=false",
                               "sync=true"});
    return chain;
}

// gst-launch-1.0 -v with one GstDecodeChain.
inline std::vector<std::string> GstDecodeCommand(const Rig& rig, int channel, bool convert, int key = 1,
                                                 int threads = 0, bool sliceThreads = false)
{
    std::vector<std::string> command{"gst-launch-1.0", "-v"};
    const auto chain = GstDecodeChain(rig, channel, convert, key, threads, "count0", sliceThreads);
    command.insert(command.end(), chain.begin(), chain.end());
    return command;
}

// Pictures counted so far in a gst-launch -v log: the last "rendered: N" of
// each fpsdisplaysink, summed (-1 when none printed one yet).
inline long GstRenderedFrames(const std::string& logFile)
{
    std::ifstream in(logFile);
    std::map<std::string, long> byName;
    const std::string marker = ": last-message = rendered: ";
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(marker);
        if (at == std::string::npos)
            continue;
        const auto nameStart = line.rfind(':', at - 1);
        byName[line.substr(nameStart == std::string::npos ? 0 : nameStart + 1, at - nameStart - 1)] =
            std::atol(line.c_str() + at + marker.size());
    }
    if (byName.empty())
        return -1;
    long total = 0;
    for (const auto& [name, frames] : byName)
        total += frames;
    return total;
}

// ffmpeg -rtsp_transport tcp [-threads N [-thread_type slice] -filter_threads 1] [-skip_loop_filter all] -i URL
//        -progress FILE -f null -
// (decodes every frame, shows none; the progress file counts them).
// ffmpeg sets up every track the server offers, the audio back channel
// too, which only one client of a shared media may hold: a second ffmpeg
// on the same key is refused (503), so each needs a key of its own.
// With a size, each picture is also shrunk to it (bilinear), as a tile's
// decoder does: -vf scale=W:H:flags=bilinear before the null output.
inline std::vector<std::string> FfmpegDecodeCommand(const Rig& rig, int channel, int key = 1,
                                                    const QSize& scaleTo = QSize(), int threads = 0,
                                                    const std::string& progressFile = std::string(),
                                                    bool sliceThreads = false, bool skipLoopFilter = false)
{
    std::string url = rig.rtspUrl(channel, key);
    url.insert(url.find("://") + 3, std::string(kDeviceUser) + ":" + kDevicePassword + "@");
    std::vector<std::string> command{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
    if (threads > 0)
        command.insert(command.end(), {"-threads", std::to_string(threads), "-filter_threads", "1"});
    if (threads > 0 && sliceThreads)
        command.insert(command.end(), {"-thread_type", "slice"});
    if (skipLoopFilter)
        command.insert(command.end(), {"-skip_loop_filter", "all"});
    command.insert(command.end(), {"-rtsp_transport", "tcp", "-i", url});
    if (scaleTo.isValid())
        command.insert(command.end(), {"-vf", "scale=" + std::to_string(scaleTo.width()) + ":"
                                                  + std::to_string(scaleTo.height()) + ":flags=bilinear"});
    if (!progressFile.empty())
        command.insert(command.end(), {"-progress", progressFile});
    command.insert(command.end(), {"-f", "null", "-"});
    return command;
}

// The last "frame=" of an ffmpeg -progress file (-1 when none yet).
inline long FfmpegProgressFrames(const std::string& path)
{
    std::ifstream in(path);
    long frames = -1;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("frame=", 0) == 0)
            frames = std::atol(line.c_str() + 6);
    return frames;
}

struct PeerRun
{
    double cpuSeconds = 0.0; // summed over the peers, over the window
    double peakRssMiB = 0.0; // summed peak RSS of the peers
    int alive = 0;           // peers still running at the end of the window
    int processes = 0;
    long frames = -1;        // pictures the peers decoded in the window (-1: not counted)
    std::string failure;     // the end of the first stopped peer's output
};

// Starts one process per command, lets them settle for `warmupSeconds`,
// then counts their CPU seconds over `seconds` and reads their peak RSS
// before stopping them. `framesOf(p, log)` (when given) reads peer p's
// pictures so far from its log or its own counter file; the window's
// pictures are the difference.
// `steadyFps` > 0 (with `framesOf`): after the warm-up the window waits, up
// to 30 s more, until every peer decodes at no more than 1.1 times that
// rate over a second: a peer that probed its stream for seconds first and
// then works the backlog off would otherwise do more than a tile's work in
// the window. `settledMs`, when given, gets the wait.
inline PeerRun RunPeers(const std::vector<std::vector<std::string>>& commands, int warmupSeconds, int seconds,
                        const std::function<long(size_t, const std::string&)>& framesOf = nullptr,
                        double steadyFps = 0.0, int* settledMs = nullptr)
{
    CorvaneTest::TempDir logs;
    const auto logOf = [&](size_t p) { return logs.file("peer" + std::to_string(p) + ".log"); };
    std::vector<std::unique_ptr<CorvaneTest::ChildProcess>> peers;
    for (size_t p = 0; p < commands.size(); ++p)
        peers.push_back(std::make_unique<CorvaneTest::ChildProcess>(commands[p], logOf(p)));
    RunEventsFor(warmupSeconds * 1000);
    if (settledMs)
        *settledMs = 0;
    if (steadyFps > 0.0 && framesOf) {
        std::vector<long> before;
        for (size_t p = 0; p < peers.size(); ++p)
            before.push_back(framesOf(p, logOf(p)));
        for (int waited = 0; waited < 30000; waited += 1000) {
            RunEventsFor(1000);
            bool steady = true;
            for (size_t p = 0; p < peers.size(); ++p) {
                const long now = framesOf(p, logOf(p));
                steady = steady && now >= 0 && now - before[p] <= static_cast<long>(steadyFps * 1.1 + 1);
                before[p] = now;
            }
            if (settledMs)
                *settledMs = waited + 1000;
            if (steady)
                break;
        }
    }
    std::vector<double> start;
    std::vector<long> framesAtStart;
    for (size_t p = 0; p < peers.size(); ++p) {
        start.push_back(ChildCpuSeconds(peers[p]->pid()));
        framesAtStart.push_back(framesOf ? framesOf(p, logOf(p)) : -1);
    }
    RunEventsFor(seconds * 1000);
    PeerRun run;
    run.processes = static_cast<int>(peers.size());
    run.frames = framesOf ? 0 : -1;
    for (size_t p = 0; p < peers.size(); ++p) {
        const double now = ChildCpuSeconds(peers[p]->pid());
        if (framesOf) {
            const long frames = framesOf(p, logOf(p));
            run.frames += frames >= 0 ? frames - std::max(0L, framesAtStart[p]) : 0;
        }
        run.cpuSeconds += std::max(0.0, now - start[p]);
        run.peakRssMiB += StatusMiB(std::to_string(peers[p]->pid()), "VmHWM");
        const bool alive = now > 0.0 && peers[p]->running();
        run.alive += alive ? 1 : 0;
        if (!alive && run.failure.empty()) {
            const std::string output = CorvaneTest::ReadFile(logOf(p));
            run.failure = output.substr(output.size() > 300 ? output.size() - 300 : 0);
        }
    }
    return run;
}

enum class PeerDecoder
{
    GstLaunch,    // GstDecodeCommand with videoconvert, as a tile converts for its surface
    GstLaunchOne, // the same chains, all in one gst-launch process
    Ffmpeg,       // FfmpegDecodeCommand
    FfmpegScaled, // FfmpegDecodeCommand shrinking each picture to the tile's size
};

// RunPeers with one decoding chain per tile, reading what the tile reads:
// tile t's channel (t % kChannels + 1) and, like the tiles, a stream of its
// own (media session key t / kChannels + 1); one process per chain, or all
// chains in one process (GstLaunchOne). The peers' pictures are counted.
inline PeerRun RunDecodePeers(const Rig& rig, PeerDecoder decoder, int tiles, int warmupSeconds, int seconds,
                              const QSize& tileSize = QSize(), const PeerDecoding& decoding = PeerDecoding(),
                              double steadyFps = 0.0, int* settledMs = nullptr)
{
    const int threads = decoding.threads;
    CorvaneTest::TempDir progress;
    const auto progressOf = [&](size_t p) { return progress.file("peer" + std::to_string(p) + ".progress"); };
    std::vector<std::vector<std::string>> commands;
    if (decoder == PeerDecoder::GstLaunchOne)
        commands.push_back({"gst-launch-1.0", "-v"});
    for (int t = 0; t < tiles; ++t) {
        const int channel = t % kChannels + 1;
        const int key = t / kChannels + 1;
        switch (decoder) {
        case PeerDecoder::GstLaunch:
            commands.push_back(GstDecodeCommand(rig, channel, true, key, threads, decoding.sliceThreads));
            break;
        case PeerDecoder::GstLaunchOne: {
            const auto chain =
                GstDecodeChain(rig, channel, true, key, threads, "count" + std::to_string(t), decoding.sliceThreads);
            commands.back().insert(commands.back().end(), chain.begin(), chain.end());
            break;
        }
        case PeerDecoder::Ffmpeg:
            commands.push_back(FfmpegDecodeCommand(rig, channel, key, QSize(), threads, progressOf(commands.size()),
                                                   decoding.sliceThreads, decoding.skipLoopFilter));
            break;
        case PeerDecoder::FfmpegScaled:
            commands.push_back(FfmpegDecodeCommand(rig, channel, key, tileSize, threads, progressOf(commands.size()),
                                                   decoding.sliceThreads, decoding.skipLoopFilter));
            break;
        }
    }
    const bool ffmpeg = decoder == PeerDecoder::Ffmpeg || decoder == PeerDecoder::FfmpegScaled;
    return RunPeers(
        commands, warmupSeconds, seconds,
        [&](size_t p, const std::string& log) {
            return ffmpeg ? FfmpegProgressFrames(progressOf(p)) : GstRenderedFrames(log);
        },
        steadyFps, settledMs);
}

// Why a peer run did not do a tile's work for `tiles` tiles in real time
// (`fps` pictures a second each over `seconds`), empty when it did.
inline std::string PeerShortfall(const PeerRun& run, int tiles, int seconds, double fps = 30.0)
{
    if (run.alive < run.processes)
        return std::to_string(run.processes - run.alive) + " of " + std::to_string(run.processes)
               + " processes stopped early (" + run.failure + ")";
    if (run.frames < 0)
        return std::string();
    const double perTile = static_cast<double>(run.frames) / (static_cast<double>(tiles) * seconds);
    // More than the streams send is a backlog worked off (a late start or a
    // stall of the server): work done all the same.
    if (perTile < fps * 0.9) {
        char text[160];
        std::snprintf(text, sizeof text, "decoded %.1f pictures/s per tile where the streams send %.0f", perTile, fps);
        return text;
    }
    return std::string();
}

// Counts what it is given and keeps nothing, as a cheap painter would;
// `onPresent` (if set) runs on the presenting (GUI) thread for each picture.
class CountingSurface : public QAbstractVideoSurface
{
public:
    long presented = 0;
    std::function<void()> onPresent;

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return {QVideoFrame::Format_YUV420P, QVideoFrame::Format_NV12, QVideoFrame::Format_BGRA32,
                QVideoFrame::Format_ARGB32};
    }
    bool present(const QVideoFrame&) override
    {
        ++presented;
        if (onPresent)
            onPresent();
        return true;
    }
};

inline long PresentedPictures(const std::vector<std::unique_ptr<CountingSurface>>& surfaces)
{
    long total = 0;
    for (const auto& surface : surfaces)
        total += surface->presented;
    return total;
}

template <class Player>
long DroppedPictures(const std::vector<std::unique_ptr<Player>>& players)
{
    quint64 total = 0;
    for (const auto& player : players)
        total += player->droppedFrames();
    return static_cast<long>(total);
}

// Waits up to `timeout` for every tile's first picture; answers how many
// tiles show one.
inline int WaitForFirstPictures(const std::vector<std::unique_ptr<CountingSurface>>& surfaces,
                                std::chrono::milliseconds timeout)
{
    WaitFor(
        [&] {
            for (const auto& surface : surfaces)
                if (surface->presented == 0)
                    return false;
            return true;
        },
        timeout);
    int showing = 0;
    for (const auto& surface : surfaces)
        showing += surface->presented > 0 ? 1 : 0;
    return showing;
}

} // namespace BenchRig
