// CPU cost and dropped frames of the viewer's video tiles: --players
// CorvaneMediaPlayer objects, as many tiles of a 1920x1080 screen (16: 4x4
// of 480x270, 64: 8x8 of 240x135), each opening a live stream of an
// emulated 16-channel recorder through the real core (players beyond 16
// share channels, each with a stream of its own) and presenting its
// pictures on a surface that only counts them. The CPU seconds of this whole
// process over --seconds (after --warmup) are compared with as many
//   gst-launch-1.0 rtspsrc protocols=tcp ! rtph264depay ! avdec_h264 ! videoconvert ! fpsdisplaysink video-sink=fakesink sync=true
// reading the same channels, each a stream of its own as the players do,
// from the same RTSP server over the same window.
// The server runs in its own process and is counted for neither side.
//
// Runs every combination of --players (16,64) and --video (1080p,360p:
// 1920x1080 or 640x360 at 30 fps H.264), one rig per video. For each it
// prints the frames per second per tile the core handed over, the pictures
// presented, the frames dropped (handed over but never presented: those the
// player's one-frame mailbox replaced before the GUI thread painted them are
// named apart), both CPU figures and the ratio ours / peer. The peer's drops
// are not counted here (its sink, fpsdisplaysink, only counts the pictures
// it was given; the live-tiles benchmark reads that count).
//
// The decoder manager's overload protection is off unless asked for (see
// DeviceTilesCpuBench.cpp); the run says whether the machine's load would
// have triggered it.
//
//   bench_PlayerTilesCpuBench [--seconds 60] [--warmup 5] [--players 16,64] [--video 1080p,360p]
//                             [--overload-protection off|on]

#include "TileBenchSupport.h"

#include <DecoderManager/DecoderManager.h>
#include <Runnable/MediaThreadPool.h>
#include <Player/CorvaneMediaPlayer.h>

#include <QGuiApplication>
#include <QVideoSurfaceFormat>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cmath>
#include <cstring>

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

// One combination: `players` tiles on the rig's streams, then as many peers.
// False when the streams came faster than real time (the figures mean nothing).
bool Measure(Rig& rig, int players, const std::string& video, const Options& options)
{
    const int columns = static_cast<int>(std::lround(std::sqrt(static_cast<double>(players))));
    const QSize tile(1920 / columns, 1080 / columns);
    auto* decoders = Corvane::Media::DecoderManager::instance();

    std::vector<std::unique_ptr<CountingSurface>> surfaces;
    std::vector<std::unique_ptr<CorvaneMediaPlayer>> tiles;
    for (int p = 0; p < players; ++p) {
        surfaces.push_back(std::make_unique<CountingSurface>());
        tiles.push_back(std::make_unique<CorvaneMediaPlayer>());
        CorvaneMediaPlayer& player = *tiles.back();
        player.setVideoSurface(surfaces.back().get());
        player.updateOutputParam(1.0, tile.width(), tile.height());
        player.setCameraType(CorvaneMediaParam::LiveHigh, QString(), QStringLiteral("rec-1"),
                             QString::number(p % kChannels + 1));
        player.open();
    }
    const auto presented = [&] { return PresentedPictures(surfaces); };
    const auto dropped = [&] { return DroppedPictures(tiles); };
    const int showing = WaitForFirstPictures(surfaces, std::chrono::seconds(60));
    RunEventsFor(options.warmup * 1000);

    const long framesBefore = rig.link->videoFrames.load();
    const long presentedBefore = presented();
    const long droppedBefore = dropped();
    const int overloadBefore = decoders->overloadSamples();
    const int iFrameBefore = decoders->iFrameModeEntries();
    const double ourStart = ProcessCpuSeconds();
    RunEventsFor(options.seconds * 1000);
    const double ours = ProcessCpuSeconds() - ourStart;
    const long frames = rig.link->videoFrames.load() - framesBefore;
    const long shown = presented() - presentedBefore;
    const long mailboxDrops = dropped() - droppedBefore;
    const int overloadSamples = decoders->overloadSamples() - overloadBefore;
    const int iFrameEntries = decoders->iFrameModeEntries() - iFrameBefore;
    for (auto& player : tiles)
        player->close();
    tiles.clear();
    surfaces.clear();
    RunEventsFor(1000);

    const PeerRun peers = RunDecodePeers(rig, PeerDecoder::GstLaunch, players, options.warmup + 2, options.seconds);
    const double peer = peers.cpuSeconds;
    const int peersAlive = peers.alive;

    const double perTile = static_cast<double>(options.seconds) * players;
    std::printf("== %d players, %s30 H.264, tile %dx%d, window %d s after %d s warm-up; %d of %d tiles showed a "
                "picture\n",
                players, video.c_str(), tile.width(), tile.height(), options.seconds, options.warmup, showing,
                players);
    std::printf("streams: %.1f frames/s per tile handed over by the core%s\n", static_cast<double>(frames) / perTile,
                static_cast<double>(frames) / perTile > 31.5 ? " -- FASTER THAN REAL TIME, not valid" : "");
    std::printf("presented: %.1f pictures/s per tile; dropped: %ld of %ld frames (%.2f %%), of them %ld replaced in "
                "the mailbox before the GUI thread painted them\n",
                static_cast<double>(shown) / perTile, std::max(0L, frames - shown), frames,
                frames > 0 ? 100.0 * static_cast<double>(std::max(0L, frames - shown)) / static_cast<double>(frames)
                           : 0.0,
                mailboxDrops);
    std::printf("decoder overload protection %s: machine-wide CPU average above 70 %% in %d of %d samples, "
                "key-frame-only mode entered %d times\n",
                options.overloadProtection ? "on" : "off", overloadSamples, options.seconds * 5, iFrameEntries);
    std::printf("ours: %.2f CPU s (%.2f cores); peer: %.2f CPU s (%.2f cores), %d of %d gst-launch running\n", ours,
                ours / options.seconds, peer, peer / options.seconds, peersAlive, players);
    std::printf("ratio ours / peer: %.3f\n", peer > 0 ? ours / peer : 0.0);
    std::fflush(stdout);
    return static_cast<double>(frames) / perTile <= 31.5;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::vector<std::string> playerCounts{"16", "64"};
    std::vector<std::string> videos{"1080p", "360p"};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            options.seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--warmup"))
            options.warmup = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--players"))
            playerCounts = SplitList(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--video"))
            videos = SplitList(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--overload-protection"))
            options.overloadProtection = !std::strcmp(argv[i + 1], "on");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    spdlog::set_level(spdlog::level::err); // queue overflows of overloaded tiles are counted as drops
    av_log_set_level(AV_LOG_ERROR);
    // As the viewer starts: one pool thread per frame source's worker (the
    // default pool has one per core, and the workers beyond waited forever).
    Corvane::Media::MediaThreadPool::Initialize();
    Corvane::Media::DecoderManager::instance()->setOverloadProtection(options.overloadProtection);

    int maxPlayers = 0;
    for (const auto& count : playerCounts)
        maxPlayers = std::max(maxPlayers, std::atoi(count.c_str()));
    std::printf("players on a 1920x1080 screen against gst-launch (avdec_h264 ! videoconvert ! fpsdisplaysink "
                "video-sink=fakesink sync=true); figures from one machine, whatever else it runs\n");
    bool valid = true;
    for (const auto& video : videos) {
        const QSize size = video == "360p" ? QSize(640, 360) : QSize(1920, 1080);
        Rig rig;
        // Per combination: our tiles (up to a minute to come up, the warm-up,
        // the window), then the peers (the same again).
        const int clipSeconds = static_cast<int>(playerCounts.size()) * (2 * (options.warmup + options.seconds) + 90);
        // Every player beyond the 16 channels opens a stream of its own, with
        // a session key of its own.
        if (!rig.start(clipSeconds, size, maxPlayers + 8)) {
            std::fprintf(stderr, "set-up failed: %s\n%s\n", rig.error.c_str(), rig.logs().c_str());
            return 1;
        }
        CorvaneMediaPlayer::setCoreLink(rig.link);
        for (const auto& count : playerCounts)
            valid = Measure(rig, std::max(1, std::atoi(count.c_str())), video, options) && valid;
        CorvaneMediaPlayer::setCoreLink(nullptr);
        rig.stop();
    }
    return valid ? 0 : 2;
}
