// Latency the viewer adds to live device video: with LiveBufferLength 0,
// for 1 and then --tiles live 1080p30 tiles through the real core, the
// viewer's link, the device media control and its frame source, the time
// from the moment the core hands a video frame to the media control's frame
// handler (the moment its last RTP packet completed it) to the frame
// source's newVideoFrame signal for the picture decoded from it, matched by
// the frame's timestamp. Both moments are taken in this process on the same
// monotonic clock. Prints p50/p95/max per tile count and how many pictures
// were matched, and how many frames per second per tile the core handed over
// (30 when the server sends in real time). The decoder manager's overload
// protection is off unless asked for (see DeviceTilesCpuBench.cpp); the run
// says whether the machine's load would have triggered it.
//
//   bench_DeviceTilesLatencyBench [--seconds 15] [--tiles 16] [--tile 1920x1080]
//                                 [--overload-protection off|on]

#include "TileBenchSupport.h"

#include <DecoderManager/DecoderManager.h>
#include <Runnable/MediaThreadPool.h>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

using namespace BenchRig;
using Corvane::Media::FrameSourceBase;

namespace {

// Arrival times of one channel's frames, by timestamp, and the latencies of
// the pictures matched to them.
struct Channel
{
    std::mutex lock;
    std::map<std::int64_t, std::int64_t> arrivals; // frame timestamp (ms) -> arrival (steady us)
    std::vector<double> latenciesMs;
    int unmatched = 0;
    bool measuring = false;
};

bool Measure(Rig& rig, int tiles, int seconds, QSize tile)
{
    std::unordered_map<std::string, std::unique_ptr<Channel>> channels;
    for (int t = 1; t <= tiles; ++t)
        channels[std::to_string(t)] = std::make_unique<Channel>();
    rig.link->tap = [&channels](const QObject*, const std::string& channelId, const MediaSourceFrameBase& frame) {
        if (frame.getMediaType() != 1)
            return;
        const auto found = channels.find(channelId);
        if (found == channels.end())
            return;
        const std::int64_t now = SteadyUsec();
        std::lock_guard<std::mutex> hold(found->second->lock);
        auto& arrivals = found->second->arrivals;
        arrivals[frame.timestampMsec] = now;
        while (arrivals.size() > 300)
            arrivals.erase(arrivals.begin());
    };

    std::vector<std::unique_ptr<Corvane::Media::CoreServiceMediaControl>> controls;
    for (int t = 1; t <= tiles; ++t) {
        controls.push_back(rig.makeControl(t, tile));
        Channel* channel = channels[std::to_string(t)].get();
        QObject::connect(
            controls.back()->frameSource(), &FrameSourceBase::newVideoFrame, rig.receiver(),
            [channel](const QVideoFrame&, qlonglong playbackTimeMsec, bool) {
                const std::int64_t now = SteadyUsec();
                std::lock_guard<std::mutex> hold(channel->lock);
                if (!channel->measuring)
                    return;
                const auto found = channel->arrivals.find(playbackTimeMsec);
                if (found == channel->arrivals.end()) {
                    ++channel->unmatched;
                    return;
                }
                channel->latenciesMs.push_back(static_cast<double>(now - found->second) / 1000.0);
                channel->arrivals.erase(found);
            },
            Qt::DirectConnection);
        controls.back()->open();
    }
    RunEventsFor(5000); // opens, first key frames, decoders settle
    for (auto& [id, channel] : channels) {
        std::lock_guard<std::mutex> hold(channel->lock);
        channel->measuring = true;
    }
    auto* decoders = Corvane::Media::DecoderManager::instance();
    const long framesBefore = rig.link->videoFrames.load();
    const int overloadBefore = decoders->overloadSamples();
    const int iFrameBefore = decoders->iFrameModeEntries();
    RunEventsFor(seconds * 1000);
    const double streamFps = static_cast<double>(rig.link->videoFrames.load() - framesBefore) / seconds / tiles;
    const int overloadSamples = decoders->overloadSamples() - overloadBefore;
    const int iFrameEntries = decoders->iFrameModeEntries() - iFrameBefore;
    std::vector<double> all;
    int unmatched = 0;
    for (auto& [id, channel] : channels) {
        std::lock_guard<std::mutex> hold(channel->lock);
        channel->measuring = false;
        all.insert(all.end(), channel->latenciesMs.begin(), channel->latenciesMs.end());
        unmatched += channel->unmatched;
    }
    controls.clear();
    RunEventsFor(1000);
    rig.link->tap = nullptr;

    std::printf("tiles %2d: p50 %.1f ms, p95 %.1f ms, max %.1f ms over %zu pictures (%.1f/s per tile), "
                "%d pictures without a matching frame\n",
                tiles, Percentile(all, 0.5), Percentile(all, 0.95), Percentile(all, 1.0), all.size(),
                static_cast<double>(all.size()) / seconds / tiles, unmatched);
    std::printf("          streams %.1f frames/s per tile%s; decoder overload protection %s: machine-wide CPU "
                "average above 70 %% in %d of %d samples, key-frame-only mode entered %d times\n",
                streamFps, streamFps > 31.5 ? " (FASTER THAN REAL TIME: not valid)" : "",
                decoders->overloadProtection() ? "on" : "off", overloadSamples, seconds * 5, iFrameEntries);
    // A stream faster than real time (the server's clip ran out and looped)
    // makes the figures meaningless: fail the run.
    return !all.empty() && streamFps <= 31.5;
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 15;
    int tiles = kChannels;
    int tileWidth = 1920;
    int tileHeight = 1080;
    bool overloadProtection = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--tiles"))
            tiles = std::max(1, std::min(kChannels, std::atoi(argv[i + 1])));
        else if (!std::strcmp(argv[i], "--tile"))
            std::sscanf(argv[i + 1], "%dx%d", &tileWidth, &tileHeight);
        else if (!std::strcmp(argv[i], "--overload-protection"))
            overloadProtection = !std::strcmp(argv[i + 1], "on");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    av_log_set_level(AV_LOG_ERROR);
    // As the viewer starts: one pool thread per frame source's worker (the
    // default pool has one per core, and the workers beyond waited forever).
    Corvane::Media::MediaThreadPool::Initialize();
    Corvane::Media::DecoderManager::instance()->setOverloadProtection(overloadProtection);

    Rig rig;
    // Two runs, each opening its streams afresh after 5 s of settling.
    if (!rig.start(2 * (seconds + 10) + 30)) {
        std::fprintf(stderr, "set-up failed: %s\n%s\n", rig.error.c_str(), rig.logs().c_str());
        return 1;
    }
    rig.link->Settings()->setLiveBufferLength(0);
    std::printf("measured: frame handed to the media control's frame handler (its last RTP packet in) -> the "
                "frame source's newVideoFrame signal for its picture, same process, steady clock; "
                "LiveBufferLength 0, 1080p30 H.264, %d s per run\n",
                seconds);
    bool ok = Measure(rig, 1, seconds, QSize(tileWidth, tileHeight));
    if (tiles > 1)
        ok = Measure(rig, tiles, seconds, QSize(tileWidth, tileHeight)) && ok;
    rig.stop();
    return ok ? 0 : 1;
}
