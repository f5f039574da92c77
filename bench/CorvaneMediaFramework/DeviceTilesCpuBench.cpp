// CPU cost of live device tiles: --tiles media controls open 1080p30 H.264
// live streams of an emulated recorder through the real core (device
// client, RTSP/RTP), the viewer's link, the device media control and its
// frame source, which decodes every frame (software decoder) and signals
// each picture. The CPU seconds of this whole process over --seconds
// (after --warmup) are compared with as many
//   gst-launch-1.0 rtspsrc protocols=tcp ! rtph264depay ! avdec_h264 ! fpsdisplaysink video-sink=fakesink sync=true
// reading the same streams from the same RTSP server over the same window.
// The server runs in its own process and is counted for neither side.
// Prints both, pictures per second per tile, the frames per second per tile
// the core handed over (30 when the server sends in real time), and the
// ratio ours / peer.
//
// The decoder manager's overload protection (key frames only while the
// whole machine stays above 70 % CPU) is off unless asked for: on a shared
// machine other programs' load would switch it on and the run would measure
// key-frame decoding. Either way the run says whether the load would have
// triggered it.
//
//   bench_DeviceTilesCpuBench [--seconds 60] [--warmup 5] [--tiles 16] [--tile 1920x1080]
//                             [--overload-protection off|on]

#include "TileBenchSupport.h"

#include <DecoderManager/DecoderManager.h>
#include <Runnable/MediaThreadPool.h>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cstring>

using namespace BenchRig;
using Corvane::Media::FrameSourceBase;

int main(int argc, char** argv)
{
    int seconds = 60;
    int warmup = 5;
    int tiles = kChannels;
    int tileWidth = 1920;
    int tileHeight = 1080;
    bool overloadProtection = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--warmup"))
            warmup = std::atoi(argv[i + 1]);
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
    auto* decoders = Corvane::Media::DecoderManager::instance();
    decoders->setOverloadProtection(overloadProtection);

    Rig rig;
    // Our tiles (up to 30 s to come up, the warm-up, the window) and then the
    // peers (the same again) may read each stream's clip.
    if (!rig.start(2 * (warmup + seconds) + 60)) {
        std::fprintf(stderr, "set-up failed: %s\n%s\n", rig.error.c_str(), rig.logs().c_str());
        return 1;
    }

    std::vector<std::unique_ptr<Corvane::Media::CoreServiceMediaControl>> controls;
    std::vector<std::unique_ptr<std::atomic<int>>> pictures;
    for (int t = 0; t < tiles; ++t) {
        controls.push_back(rig.makeControl(t + 1, QSize(tileWidth, tileHeight)));
        pictures.push_back(std::make_unique<std::atomic<int>>(0));
        QObject::connect(
            controls.back()->frameSource(), &FrameSourceBase::newVideoFrame, rig.receiver(),
            [count = pictures.back().get()](const QVideoFrame&, qlonglong, bool) { ++*count; },
            Qt::DirectConnection);
        controls.back()->open();
    }
    const bool flowing = WaitFor(
        [&] {
            for (auto& count : pictures)
                if (count->load() == 0)
                    return false;
            return true;
        },
        std::chrono::seconds(30));
    int showing = 0;
    for (auto& count : pictures)
        showing += count->load() > 0 ? 1 : 0;
    if (!flowing)
        std::printf("only %d of %d tiles showed a picture within 30 s\n", showing, tiles);
    RunEventsFor(warmup * 1000);
    int before = 0;
    for (auto& count : pictures)
        before += count->load();
    const long framesBefore = rig.link->videoFrames.load();
    const int overloadBefore = decoders->overloadSamples();
    const int iFrameBefore = decoders->iFrameModeEntries();
    const double ourStart = ProcessCpuSeconds();
    RunEventsFor(seconds * 1000);
    const double ours = ProcessCpuSeconds() - ourStart;
    const long frames = rig.link->videoFrames.load() - framesBefore;
    const int overloadSamples = decoders->overloadSamples() - overloadBefore;
    const int iFrameEntries = decoders->iFrameModeEntries() - iFrameBefore;
    int shown = -before;
    for (auto& count : pictures)
        shown += count->load();
    controls.clear();
    RunEventsFor(1000);

    // The peer: one gst-launch per tile on the same streams.
    std::vector<std::vector<std::string>> commands;
    for (int t = 0; t < tiles; ++t)
        commands.push_back(GstDecodeCommand(rig, t + 1, false));
    const PeerRun peers = RunPeers(commands, warmup + 2, seconds);
    const double peer = peers.cpuSeconds;
    const int peersAlive = peers.alive;
    rig.stop();

    std::printf("live tiles: %d x 1080p30 H.264 (tile %dx%d), window: %d s after %d s warm-up\n", tiles, tileWidth,
                tileHeight, seconds, warmup);
    const double streamFps = static_cast<double>(frames) / seconds / tiles;
    std::printf("streams: %.1f frames/s per tile handed over by the core%s\n", streamFps,
                streamFps > 31.5 ? " -- FASTER THAN REAL TIME, the figures below are not valid" : "");
    std::printf("decoder overload protection %s: machine-wide CPU average above 70 %% in %d of %d samples, "
                "key-frame-only mode entered %d times%s\n",
                overloadProtection ? "on" : "off", overloadSamples, seconds * 5, iFrameEntries,
                iFrameEntries > 0 ? " -- key frames only for part of the window, not comparable" : "");
    std::printf("ours: %.2f CPU s (%.2f cores), %.1f pictures/s per tile\n", ours, ours / seconds,
                static_cast<double>(shown) / seconds / tiles);
    std::printf("peer: %.2f CPU s (%.2f cores), %d of %d gst-launch running\n", peer, peer / seconds, peersAlive,
                tiles);
    std::printf("ratio ours / peer: %.3f\n", peer > 0 ? ours / peer : 0.0);
    // A stream faster than real time (the server's clip ran out and looped)
    // makes every figure above meaningless: fail the run.
    return streamFps > 31.5 ? 2 : 0;
}
