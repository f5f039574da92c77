// What live tiles cost the operator's machine: 1, 16 and 64 live tiles of
// an emulated 16-channel recorder, each a CorvaneMediaPlayer opening its
// stream through the real core (device client, RTSP/RTP), the viewer's
// link, the device media control and its decoder, presenting onto a surface
// that only counts pictures (the media stack under the viewer's QML tiles,
// without the QML), tiles of a 1920x1080 screen (1: whole, 16: 480x270,
// 64: 240x135). 1 and 16 tiles read 1080p30 H.264, 64 tiles 640x360 at
// 30 fps as sub streams would be (main profile both); tiles beyond the 16
// channels open a stream of their own on a channel already shown. The live
// buffer is off (LiveBufferLength 0). Each peer reads a stream of its own
// too (a media session key per stream of a channel).
//
// For each tile count, over --seconds after --warmup:
//  - CPU seconds per tile-minute of this whole process (core included),
//    against as many
//      gst-launch-1.0 rtspsrc protocols=tcp ! rtph264depay ! avdec_h264 ! videoconvert ! fakesink sync=true
//    and as many
//      ffmpeg -rtsp_transport tcp -i URL -f null -
//    and, for the same work as a tile's (decoding and shrinking), as many
//      ffmpeg -rtsp_transport tcp -i URL -vf scale=W:H:flags=bilinear -f null -
//    on the same streams of the same server (which runs in its own process
//    and is counted for no side);
//  - peak RSS per tile: this process's peak (reset before the tiles open)
//    divided by the tiles, against the peers' summed peak RSS divided by as
//    many; the part the tiles added to this process is printed too;
//  - dropped frames: each frame the core handed over in the window is
//    followed by its timestamp to the picture decoded from it (with a
//    second's grace after the window); those never presented are dropped
//    (pictures replaced in the player's one-frame mailbox are named apart);
//    the peers' drops are not counted (neither keeps a count we can read);
//  - added latency p50/p95/max: from the moment the core hands a video
//    frame to the media control's frame handler (its last RTP packet
//    completed it) to the tile's surface being given the picture decoded
//    from it, matched per stream by the frame's timestamp, same process,
//    steady clock.
// Then the ratios ours / gst-launch and ours / ffmpeg. A run whose streams
// came faster than real time (the server's clip ran out) is not valid and
// the program fails.
//
// The decoder manager's overload protection is off unless asked for (see
// DeviceTilesCpuBench.cpp); the run says whether the machine's load would
// have triggered it.
//
//   bench_LiveTilesBench [--seconds 60] [--warmup 5] [--tiles 1,16,64] [--overload-protection off|on]

#include "TileBenchSupport.h"

#include <DecoderManager/DecoderManager.h>
#include <Player/CorvaneMediaPlayer.h>
#include <Runnable/MediaThreadPool.h>

#include <QGuiApplication>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

using namespace BenchRig;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::CorvaneMediaPlayer;

namespace {

struct Options
{
    int seconds = 60;
    int warmup = 5;
    bool overloadProtection = false;
};

// One tile's stream: arrival times of its frames by timestamp, and the
// latencies of the pictures presented from them.
struct TileClock
{
    struct Arrival
    {
        std::int64_t steadyUs = 0;
        bool inWindow = false; // handed over while the window was open
    };
    std::map<std::int64_t, Arrival> arrivals; // frame timestamp (ms) -> arrival
    std::vector<double> latenciesMs;
    long presented = 0; // frames of the window presented (also just after it closed)
    long skipped = 0;   // frames of the window passed over by a later picture or never presented
    int unmatched = 0;

    // Frames of the window that will not be presented any more.
    void passOver(std::map<std::int64_t, Arrival>::iterator end)
    {
        for (auto it = arrivals.begin(); it != end; ++it)
            skipped += it->second.inWindow ? 1 : 0;
        arrivals.erase(arrivals.begin(), end);
    }
};

// The tiles' clocks by the media control that opened each stream. One
// lock for all: a few thousand frames a second at most.
struct Clocks
{
    std::mutex lock;
    std::unordered_map<const QObject*, TileClock*> byControl;
    bool measuring = false; // frames handed over now belong to the window
    bool matching = false;  // pictures presented now are matched to their frames
};

QSize VideoSize(int tiles) { return tiles > kChannels ? QSize(640, 360) : QSize(1920, 1080); }

// False when the streams came faster than real time (the figures mean nothing).
bool Measure(Rig& rig, int tiles, const Options& options)
{
    const int columns = static_cast<int>(std::lround(std::sqrt(static_cast<double>(tiles))));
    const QSize tileSize(1920 / columns, 1080 / columns);
    const QSize video = VideoSize(tiles);
    auto* decoders = Corvane::Media::DecoderManager::instance();

    Clocks clocks;
    std::vector<TileClock> tileClocks(static_cast<size_t>(tiles));
    rig.link->tap = [&clocks](const QObject* control, const std::string&, const MediaSourceFrameBase& frame) {
        if (frame.getMediaType() != 1)
            return;
        const std::int64_t now = SteadyUsec();
        std::lock_guard<std::mutex> hold(clocks.lock);
        const auto found = clocks.byControl.find(control);
        if (found == clocks.byControl.end())
            return;
        TileClock& clock = *found->second;
        clock.arrivals[frame.timestampMsec] = TileClock::Arrival{now, clocks.measuring};
        if (clock.arrivals.size() > 300)
            clock.passOver(std::next(clock.arrivals.begin(), static_cast<long>(clock.arrivals.size() - 300)));
    };

    const bool peakReset = ResetOwnPeakRss();
    const double rssBefore = OwnRssMiB();
    std::vector<std::unique_ptr<CountingSurface>> surfaces;
    std::vector<std::unique_ptr<CorvaneMediaPlayer>> players;
    for (int t = 0; t < tiles; ++t) {
        surfaces.push_back(std::make_unique<CountingSurface>());
        players.push_back(std::make_unique<CorvaneMediaPlayer>());
        CorvaneMediaPlayer* player = players.back().get();
        TileClock* clock = &tileClocks[static_cast<size_t>(t)];
        // The player sets its position to the picture's playback time just
        // before it hands the picture to the surface.
        surfaces.back()->onPresent = [&clocks, player, clock] {
            const std::int64_t now = SteadyUsec();
            std::lock_guard<std::mutex> hold(clocks.lock);
            if (!clocks.matching)
                return;
            const auto found = clock->arrivals.find(player->position());
            if (found == clock->arrivals.end()) {
                ++clock->unmatched;
                return;
            }
            if (found->second.inWindow) {
                ++clock->presented;
                clock->latenciesMs.push_back(static_cast<double>(now - found->second.steadyUs) / 1000.0);
            }
            // Older frames of the stream were passed over: a picture shows
            // only the newest of what came before it.
            clock->passOver(found);
            clock->arrivals.erase(found);
        };
        player->setVideoSurface(surfaces.back().get());
        player->updateOutputParam(1.0, tileSize.width(), tileSize.height());
        player->setCameraType(CorvaneMediaParam::LiveHigh, QString(), QStringLiteral("rec-1"),
                              QString::number(t % kChannels + 1));
        player->open();
        std::lock_guard<std::mutex> hold(clocks.lock);
        if (player->mediaControl())
            clocks.byControl[player->mediaControl()] = clock;
    }
    const auto presented = [&] { return PresentedPictures(surfaces); };
    const auto mailboxDropped = [&] { return DroppedPictures(players); };
    const int showing = WaitForFirstPictures(surfaces, std::chrono::seconds(60));
    {
        // A control made only once its stream opened is known by now.
        std::lock_guard<std::mutex> hold(clocks.lock);
        for (int t = 0; t < tiles; ++t)
            if (auto* control = players[static_cast<size_t>(t)]->mediaControl())
                clocks.byControl[control] = &tileClocks[static_cast<size_t>(t)];
    }
    RunEventsFor(options.warmup * 1000);

    const long framesBefore = rig.link->videoFrames.load();
    const long presentedBefore = presented();
    const long mailboxBefore = mailboxDropped();
    const int overloadBefore = decoders->overloadSamples();
    const int iFrameBefore = decoders->iFrameModeEntries();
    const double ourStart = ProcessCpuSeconds();
    {
        std::lock_guard<std::mutex> hold(clocks.lock);
        clocks.measuring = true;
        clocks.matching = true;
    }
    RunEventsFor(options.seconds * 1000);
    const double ours = ProcessCpuSeconds() - ourStart;
    const long frames = rig.link->videoFrames.load() - framesBefore;
    const long shown = presented() - presentedBefore;
    const long mailboxDrops = mailboxDropped() - mailboxBefore;
    {
        std::lock_guard<std::mutex> hold(clocks.lock);
        clocks.measuring = false;
    }
    // Frames handed over just before the window closed are still on their
    // way to the screen: they count as presented when they get there.
    RunEventsFor(1000);
    std::vector<double> latencies;
    int unmatched = 0;
    long windowFrames = 0;
    long windowPresented = 0;
    long skipped = 0;
    {
        std::lock_guard<std::mutex> hold(clocks.lock);
        clocks.matching = false;
        for (auto& clock : tileClocks) {
            clock.passOver(clock.arrivals.end());
            latencies.insert(latencies.end(), clock.latenciesMs.begin(), clock.latenciesMs.end());
            unmatched += clock.unmatched;
            windowPresented += clock.presented;
            skipped += clock.skipped;
        }
        windowFrames = windowPresented + skipped;
    }
    const int overloadSamples = decoders->overloadSamples() - overloadBefore;
    const int iFrameEntries = decoders->iFrameModeEntries() - iFrameBefore;
    const double ourPeak = OwnPeakRssMiB();
    for (auto& player : players)
        player->close();
    players.clear();
    surfaces.clear();
    RunEventsFor(1000);
    rig.link->tap = nullptr;

    const PeerRun gst = RunDecodePeers(rig, PeerDecoder::GstLaunch, tiles, options.warmup + 2, options.seconds);
    RunEventsFor(1000);
    const PeerRun ffmpeg = RunDecodePeers(rig, PeerDecoder::Ffmpeg, tiles, options.warmup + 2, options.seconds);
    // A tile the size of the picture shrinks nothing: the decode-only run
    // already is a tile's work.
    const bool shrinks = tileSize.width() < video.width() || tileSize.height() < video.height();
    PeerRun ffmpegScaled = ffmpeg;
    if (shrinks) {
        RunEventsFor(1000);
        ffmpegScaled =
            RunDecodePeers(rig, PeerDecoder::FfmpegScaled, tiles, options.warmup + 2, options.seconds, tileSize);
    }

    const double tileMinutes = static_cast<double>(tiles) * options.seconds / 60.0;
    const double perTileSecond = static_cast<double>(tiles) * options.seconds;
    const double streamFps = static_cast<double>(frames) / perTileSecond;
    const long drops = skipped;
    const auto ratio = [](double ours, double peer) { return peer > 0 ? ours / peer : 0.0; };
    const double oursCpu = ours / tileMinutes;
    const double gstCpu = gst.cpuSeconds / tileMinutes;
    const double ffmpegCpu = ffmpeg.cpuSeconds / tileMinutes;
    const double ffmpegScaledCpu = ffmpegScaled.cpuSeconds / tileMinutes;
    const double oursMem = ourPeak / tiles;
    const double gstMem = gst.peakRssMiB / tiles;
    const double ffmpegMem = ffmpeg.peakRssMiB / tiles;

    std::printf("== %d tiles, %dx%d 30 fps H.264, tile %dx%d, window %d s after %d s warm-up; %d of %d tiles "
                "showed a picture\n",
                tiles, video.width(), video.height(), tileSize.width(), tileSize.height(), options.seconds,
                options.warmup, showing, tiles);
    std::printf("streams: %.1f frames/s per tile handed over by the core%s\n", streamFps,
                streamFps > 31.5 ? " -- FASTER THAN REAL TIME, not valid" : "");
    std::printf("presented: %.1f pictures/s per tile; dropped: %ld of the window's %ld frames (%.3f %%), each "
                "frame followed to its picture; %ld pictures replaced in the player's mailbox before the GUI "
                "thread painted them\n",
                static_cast<double>(shown) / perTileSecond, drops, windowFrames,
                windowFrames > 0 ? 100.0 * static_cast<double>(drops) / static_cast<double>(windowFrames) : 0.0,
                mailboxDrops);
    std::printf("added latency (last RTP packet -> surface, live buffer off): p50 %.1f ms, p95 %.1f ms, max %.1f ms "
                "over %zu pictures, %d pictures without a matching frame\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.95), Percentile(latencies, 1.0),
                latencies.size(), unmatched);
    std::printf("decoder overload protection %s: machine-wide CPU average above 70 %% in %d of %d samples, "
                "key-frame-only mode entered %d times\n",
                options.overloadProtection ? "on" : "off", overloadSamples, options.seconds * 5, iFrameEntries);
    std::printf("CPU s per tile-minute: ours %.2f, gst-launch %.2f (%d of %d running), ffmpeg %.2f (%d of %d "
                "running), ffmpeg shrinking to the tile %.2f (%d of %d running%s)\n",
                oursCpu, gstCpu, gst.alive, tiles, ffmpegCpu, ffmpeg.alive, tiles, ffmpegScaledCpu,
                ffmpegScaled.alive, tiles, shrinks ? "" : "; the decode-only run, nothing to shrink");
    for (const auto& [name, run] : {std::make_pair("gst-launch", &gst), std::make_pair("ffmpeg", &ffmpeg),
                                    std::make_pair("ffmpeg shrinking", static_cast<const PeerRun*>(&ffmpegScaled))})
        if (!run->failure.empty() && (run != &ffmpegScaled || shrinks))
            std::printf("a %s peer stopped early; its last words: %s\n", name, run->failure.c_str());
    std::printf("peak RSS per tile: ours %.1f MiB (process peak %.1f MiB%s, %.1f MiB before the tiles opened), "
                "gst-launch %.1f MiB, ffmpeg %.1f MiB\n",
                oursMem, ourPeak, peakReset ? "" : ", not reset: covers the run so far", rssBefore, gstMem,
                ffmpegMem);
    std::printf("ratio CPU per tile ours / gst-launch: %.3f, ours / ffmpeg: %.3f; memory per tile ours / "
                "gst-launch: %.3f, ours / ffmpeg: %.3f\n",
                ratio(oursCpu, gstCpu), ratio(oursCpu, ffmpegCpu), ratio(oursMem, gstMem), ratio(oursMem, ffmpegMem));
    std::printf("ratio CPU per tile ours / ffmpeg doing a tile's work (decoding and shrinking to %dx%d): %.3f\n",
                tileSize.width(), tileSize.height(), ratio(oursCpu, ffmpegScaledCpu));
    std::fflush(stdout);
    return streamFps <= 31.5;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::vector<int> tileCounts{1, 16, 64};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            options.seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--warmup"))
            options.warmup = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--tiles")) {
            tileCounts.clear();
            for (const auto& count : SplitList(argv[i + 1]))
                tileCounts.push_back(std::max(1, std::atoi(count.c_str())));
        } else if (!std::strcmp(argv[i], "--overload-protection"))
            options.overloadProtection = !std::strcmp(argv[i + 1], "on");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    spdlog::set_level(spdlog::level::err); // queue overflows of overloaded tiles are counted as drops
    av_log_set_level(AV_LOG_ERROR);
    // As the viewer starts: one pool thread per frame source's worker.
    Corvane::Media::MediaThreadPool::Initialize();
    Corvane::Media::DecoderManager::instance()->setOverloadProtection(options.overloadProtection);

    std::printf("live tiles against gst-launch (avdec_h264 ! videoconvert ! fakesink sync=true) and ffmpeg "
                "(-f null); figures from one machine, whatever else it runs\n");
    bool valid = true;
    // One rig per video size, each serving its tile counts in turn, in the
    // order asked for.
    std::vector<std::pair<QSize, std::vector<int>>> byVideo;
    for (int count : tileCounts) {
        const auto same = std::find_if(byVideo.begin(), byVideo.end(),
                                       [&](const auto& group) { return group.first == VideoSize(count); });
        if (same != byVideo.end())
            same->second.push_back(count);
        else
            byVideo.push_back({VideoSize(count), {count}});
    }
    for (const auto& [size, counts] : byVideo) {
        int maxTiles = 0;
        for (int count : counts)
            maxTiles = std::max(maxTiles, count);
        // Per tile count: our tiles (up to a minute to come up, the warm-up,
        // the window), then each peer (the same again).
        const int clipSeconds = static_cast<int>(counts.size()) * (4 * (options.warmup + 3 + options.seconds) + 60);
        Rig rig;
        // Every tile beyond the 16 channels opens a stream of its own, with a
        // session key of its own.
        if (!rig.start(clipSeconds, size, maxTiles + 8, true)) {
            std::fprintf(stderr, "set-up failed: %s\n%s\n", rig.error.c_str(), rig.logs().c_str());
            return 1;
        }
        rig.link->Settings()->setLiveBufferLength(0);
        CorvaneMediaPlayer::setCoreLink(rig.link);
        for (int count : counts)
            valid = Measure(rig, count, options) && valid;
        CorvaneMediaPlayer::setCoreLink(nullptr);
        rig.stop();
    }
    return valid ? 0 : 2;
}
