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

// gst-launch-1.0 rtspsrc protocols=tcp ! rtph264depay ! avdec_h264 [! videoconvert] ! fakesink sync=true
// on the channel's stream with media session key `key`.
inline std::vector<std::string> GstDecodeCommand(const Rig& rig, int channel, bool convert, int key = 1)
{
    std::vector<std::string> command{"gst-launch-1.0", "-q", "rtspsrc", "location=" + rig.rtspUrl(channel, key),
                                     "protocols=tcp", "user-id=" + std::string(kDeviceUser),
                                     "user-pw=" + std::string(kDevicePassword), "!", "rtph264depay", "!",
                                     "avdec_h264", "!"};
    if (convert)
        command.insert(command.end(), {"videoconvert", "!"});
    command.insert(command.end(), {"fakesink", "sync=true"});
    return command;
}

// ffmpeg -rtsp_transport tcp -i URL -f null -  (decodes every frame, shows none).
// ffmpeg sets up every track the server offers, the audio back channel
// too, which only one client of a shared media may hold: a second ffmpeg
// on the same key is refused (503), so each needs a key of its own.
// With a size, each picture is also shrunk to it (bilinear), as a tile's
// decoder does: -vf scale=W:H:flags=bilinear before the null output.
inline std::vector<std::string> FfmpegDecodeCommand(const Rig& rig, int channel, int key = 1,
                                                    const QSize& scaleTo = QSize())
{
    std::string url = rig.rtspUrl(channel, key);
    url.insert(url.find("://") + 3, std::string(kDeviceUser) + ":" + kDevicePassword + "@");
    std::vector<std::string> command{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error",
                                     "-rtsp_transport", "tcp", "-i", url};
    if (scaleTo.isValid())
        command.insert(command.end(), {"-vf", "scale=" + std::to_string(scaleTo.width()) + ":"
                                                  + std::to_string(scaleTo.height()) + ":flags=bilinear"});
    command.insert(command.end(), {"-f", "null", "-"});
    return command;
}

struct PeerRun
{
    double cpuSeconds = 0.0; // summed over the peers, over the window
    double peakRssMiB = 0.0; // summed peak RSS of the peers
    int alive = 0;           // peers still running at the end of the window
    std::string failure;     // the end of the first stopped peer's output
};

// Starts one process per command, lets them settle for `warmupSeconds`,
// then counts their CPU seconds over `seconds` and reads their peak RSS
// before stopping them.
inline PeerRun RunPeers(const std::vector<std::vector<std::string>>& commands, int warmupSeconds, int seconds)
{
    CorvaneTest::TempDir logs;
    std::vector<std::unique_ptr<CorvaneTest::ChildProcess>> peers;
    for (size_t p = 0; p < commands.size(); ++p)
        peers.push_back(
            std::make_unique<CorvaneTest::ChildProcess>(commands[p], logs.file("peer" + std::to_string(p) + ".log")));
    RunEventsFor(warmupSeconds * 1000);
    std::vector<double> start;
    for (auto& peer : peers)
        start.push_back(ChildCpuSeconds(peer->pid()));
    RunEventsFor(seconds * 1000);
    PeerRun run;
    for (size_t p = 0; p < peers.size(); ++p) {
        const double now = ChildCpuSeconds(peers[p]->pid());
        run.cpuSeconds += std::max(0.0, now - start[p]);
        run.peakRssMiB += StatusMiB(std::to_string(peers[p]->pid()), "VmHWM");
        const bool alive = now > 0.0 && peers[p]->running();
        run.alive += alive ? 1 : 0;
        if (!alive && run.failure.empty()) {
            const std::string output = CorvaneTest::ReadFile(logs.file("peer" + std::to_string(p) + ".log"));
            run.failure = output.substr(output.size() > 300 ? output.size() - 300 : 0);
        }
    }
    return run;
}

enum class PeerDecoder
{
    GstLaunch,    // GstDecodeCommand with videoconvert, as a tile converts for its surface
    Ffmpeg,       // FfmpegDecodeCommand
    FfmpegScaled, // FfmpegDecodeCommand shrinking each picture to the tile's size
};

// RunPeers with one peer per tile, reading what the tile reads: tile t's
// channel (t % kChannels + 1) and, like the tiles, a stream of its own (media
// session key t / kChannels + 1).
inline PeerRun RunDecodePeers(const Rig& rig, PeerDecoder decoder, int tiles, int warmupSeconds, int seconds,
                              const QSize& tileSize = QSize())
{
    std::vector<std::vector<std::string>> commands;
    for (int t = 0; t < tiles; ++t) {
        const int channel = t % kChannels + 1;
        const int key = t / kChannels + 1;
        commands.push_back(decoder == PeerDecoder::GstLaunch ? GstDecodeCommand(rig, channel, true, key)
                           : decoder == PeerDecoder::Ffmpeg  ? FfmpegDecodeCommand(rig, channel, key)
                                                             : FfmpegDecodeCommand(rig, channel, key, tileSize));
    }
    return RunPeers(commands, warmupSeconds, seconds);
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
