// What live tiles cost the operator's machine: 1, 16 and 64 live tiles of
// an emulated 16-channel recorder, each a CorvaneMediaPlayer opening its
// stream through the real core (device client, RTSP/RTP), the viewer's
// link, the device media control and its decoder, presenting onto a surface
// that only counts pictures (the media stack under the viewer's QML tiles,
// without the QML), tiles of a 1920x1080 screen (1: whole, 16: 480x270,
// 64: 240x135). 1 and 16 tiles read 1080p30 H.264, 64 tiles 640x360 at
// 30 fps as sub streams would be; tiles beyond the 16
// channels open a stream of their own on a channel already shown. The live
// buffer is off (LiveBufferLength 0) unless --live-buffer gives one (the
// latency figures then include it). A tile that trails the live edge by more
// than its buffer plus 300 ms skips to the newest key frame: on a loaded
// machine scheduling delays and bursts trigger that although the processor
// time would suffice, with or without a buffer, and the round then says how
// many frames were skipped. Each peer reads a stream of its own too (a media
// session key per stream of a channel).
//
// For each tile count, in --rounds rounds (3 by default) whose order of
// sides turns by one place each round, over --seconds after --warmup:
//  - CPU seconds per tile-minute of this whole process (core included),
//    against as many
//      gst-launch-1.0 rtspsrc protocols=tcp ! rtph264depay ! avdec_h264 max-threads=T [thread-type=slice]
//        ! videoconvert ! fpsdisplaysink video-sink=fakesink text-overlay=false sync=true
//    and as many
//      ffmpeg -threads T [-thread_type slice] -filter_threads 1 [-skip_loop_filter all] -rtsp_transport tcp
//        -i URL -f null -
//    and, for the same work as a tile's (decoding and shrinking), as many
//      ffmpeg ... -i URL -vf scale=W:H:flags=bilinear -f null -
//    on the same streams of the same server (which runs in its own process
//    and is counted for no side). The peers decode as a tile's decoder does:
//    its threads (VideoDecoder::threadCountFor: two slice threads for a
//    1080p H.264 stream, of which one works on a stream of one slice a
//    picture, one thread for 640x360; --peer-threads N gives them N, 0 the
//    tools' own defaults) and, where the tile is at most half the picture's
//    width and height and so decodes without the deblocking filter, ffmpeg
//    without it too (-skip_loop_filter all; --peer-loop-filter on keeps it;
//    avdec_h264 has no such switch and always deblocks, more work than a
//    tile's); the peers' pictures are counted (fpsdisplaysink, ffmpeg
//    -progress);
//  - CPU milliseconds per picture decoded (ours: presented or replaced in
//    the player's mailbox; the peers' counted pictures), the same work
//    whatever the window's real time;
//  - peak RSS per tile: this process's peak (reset before the tiles open)
//    divided by the tiles, against the peers' summed peak RSS divided by as
//    many, both with one peer process per tile and with all the gst-launch
//    chains in one process (measured once per tile count); the part the
//    tiles added to this process is printed too;
//  - dropped frames: each frame the core handed over in the window is
//    followed by its timestamp to the picture decoded from it (with a
//    second's grace after the window); those never presented are dropped
//    (pictures replaced in the player's one-frame mailbox are named apart);
//  - the GUI thread, which presents every picture: its time on a processor
//    over the window and per picture, and the time it was runnable but
//    waited for a processor (the scheduler's own accounting), so that
//    pictures replaced in the mailbox show whether the thread's own work or
//    the machine's other load held it up;
//  - added latency p50/p95/max: from the moment the core hands a video
//    frame to the media control's frame handler (its last RTP packet
//    completed it) to the tile's surface being given the picture decoded
//    from it, matched per stream by the frame's timestamp, same process,
//    steady clock.
// A round's ratio ours / peer is printed only when both sides did the work:
// every tile showed a picture, our streams came at 30 frames a second and
// not faster (the server's clip ran out) and the tiles presented them in
// real time, every peer process ran the whole window and decoded its stream
// in real time. Otherwise the round says why.
// The medians and spreads of the CPU figures and ratios follow the rounds,
// with the machine's load average.
//
// The decoder manager's overload protection is off unless asked for (see
// DeviceTilesCpuBench.cpp); the run says whether the machine's load would
// have triggered it.
//
// The streams are encoded as a camera encodes (High profile, two B-frames,
// loop filter; --clip main or baseline for the cheaper encodings).
//
//   bench_LiveTilesBench [--seconds 60] [--warmup 5] [--tiles 1,16,64] [--rounds 3] [--peer-threads N]
//       [--peer-loop-filter as-tiles|on] [--clip camera|main|baseline] [--overload-protection off|on]
//       [--live-buffer 0]

#include "BenchRounds.h"
#include "TileBenchSupport.h"

#include <Decoder/VideoDecoder.h>
#include <DecoderManager/DecoderManager.h>
#include <Player/CorvaneMediaPlayer.h>
#include <Runnable/MediaThreadPool.h>

#include <QGuiApplication>

#include <spdlog/spdlog.h>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/log.h>
}

#include <cstring>
#include <fstream>
#include <malloc.h>
#include <cmath>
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
    int rounds = 3;
    int peerThreads = -1; // -1: the tiles' decoding threads
    bool peerLoopFilterOn = false;
    ClipKind clip = ClipKind::Camera;
    bool overloadProtection = false;
    int liveBufferMsec = 0;
};

// Bytes of the heap in use (every arena, and the blocks mapped apart), MiB.
double HeapInUseMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The calling thread's scheduler accounting (/proc/thread-self/schedstat):
// nanoseconds on a processor and nanoseconds runnable but waiting for one.
// The GUI thread presents every picture; the two tell its own cost from
// the time the machine kept it waiting.
struct ThreadSchedule
{
    double cpuSec = 0.0;
    double waitSec = 0.0;
    bool read = false;
};

ThreadSchedule OwnThreadSchedule()
{
    ThreadSchedule schedule;
    std::ifstream in("/proc/thread-self/schedstat");
    unsigned long long onCpu = 0, waiting = 0;
    if (in >> onCpu >> waiting) {
        schedule.cpuSec = static_cast<double>(onCpu) / 1e9;
        schedule.waitSec = static_cast<double>(waiting) / 1e9;
        schedule.read = true;
    }
    return schedule;
}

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

// How the peers decode `video` shown on a tile of `tile`: as the tile's
// decoder (software, not low-delay) unless the options say otherwise.
PeerDecoding PeerDecodingFor(const QSize& video, const QSize& tile, const Options& options)
{
    PeerDecoding decoding;
    const int ours = Corvane::Media::VideoDecoder::threadCountFor(
        AV_CODEC_ID_H264, static_cast<int64_t>(video.width()) * video.height(), false);
    decoding.threads = options.peerThreads >= 0 ? options.peerThreads : ours;
    decoding.sliceThreads = decoding.threads == 2 && (options.peerThreads < 0 || options.peerThreads == ours);
    // VideoDecoder's loop filter choice: H.264 in software shown at half its
    // sides or less.
    decoding.skipLoopFilter =
        !options.peerLoopFilterOn && tile.width() * 2 <= video.width() && tile.height() * 2 <= video.height();
    return decoding;
}

// What one round of our tiles gave.
struct OursRun
{
    double cpuSeconds = 0.0;
    double peakMiB = 0.0;
    double rssBeforeMiB = 0.0;
    double heapBeforeMiB = 0.0; // heap in use before the tiles opened
    double heapAfterMiB = 0.0;  // and once they closed
    double rssAfterMiB = 0.0;
    double rssTrimmedMiB = 0.0; // after malloc_trim
    bool peakReset = false;
    int showing = 0;
    double streamFps = 0.0;
    double presentedFps = 0.0;
    long drops = 0;
    long windowFrames = 0;
    long mailboxDrops = 0;
    long decoded = 0; // pictures decoded in the window: presented or replaced in the mailbox
    std::vector<double> latencies;
    int unmatched = 0;
    int overloadSamples = 0;
    int iFrameEntries = 0;
    ThreadSchedule gui; // the GUI thread over the window
    std::string why; // why the round does not count, empty when it does
};

OursRun MeasureOurs(Rig& rig, int tiles, const Options& options)
{
    const int columns = static_cast<int>(std::lround(std::sqrt(static_cast<double>(tiles))));
    const QSize tileSize(1920 / columns, 1080 / columns);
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

    OursRun run;
    run.peakReset = ResetOwnPeakRss();
    run.rssBeforeMiB = OwnRssMiB();
    run.heapBeforeMiB = HeapInUseMiB();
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
    run.showing = WaitForFirstPictures(surfaces, std::chrono::seconds(60));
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
    const ThreadSchedule guiBefore = OwnThreadSchedule();
    {
        std::lock_guard<std::mutex> hold(clocks.lock);
        clocks.measuring = true;
        clocks.matching = true;
    }
    RunEventsFor(options.seconds * 1000);
    run.cpuSeconds = ProcessCpuSeconds() - ourStart;
    const ThreadSchedule guiAfter = OwnThreadSchedule();
    run.gui.read = guiBefore.read && guiAfter.read;
    run.gui.cpuSec = guiAfter.cpuSec - guiBefore.cpuSec;
    run.gui.waitSec = guiAfter.waitSec - guiBefore.waitSec;
    const long frames = rig.link->videoFrames.load() - framesBefore;
    const long shown = presented() - presentedBefore;
    run.mailboxDrops = mailboxDropped() - mailboxBefore;
    run.decoded = shown + run.mailboxDrops;
    {
        std::lock_guard<std::mutex> hold(clocks.lock);
        clocks.measuring = false;
    }
    // Frames handed over just before the window closed are still on their
    // way to the screen: they count as presented when they get there.
    RunEventsFor(1000);
    long windowPresented = 0;
    {
        std::lock_guard<std::mutex> hold(clocks.lock);
        clocks.matching = false;
        for (auto& clock : tileClocks) {
            clock.passOver(clock.arrivals.end());
            run.latencies.insert(run.latencies.end(), clock.latenciesMs.begin(), clock.latenciesMs.end());
            run.unmatched += clock.unmatched;
            windowPresented += clock.presented;
            run.drops += clock.skipped;
        }
        run.windowFrames = windowPresented + run.drops;
    }
    run.overloadSamples = decoders->overloadSamples() - overloadBefore;
    run.iFrameEntries = decoders->iFrameModeEntries() - iFrameBefore;
    run.peakMiB = OwnPeakRssMiB();
    for (auto& player : players)
        player->close();
    players.clear();
    surfaces.clear();
    RunEventsFor(1000);
    rig.link->tap = nullptr;
    // What the tiles left: the heap in use (a leak would grow it round by
    // round), and the resident size before and after the allocator gives
    // its free memory back (what it keeps for the threads' arenas is no
    // leak).
    run.heapAfterMiB = HeapInUseMiB();
    run.rssAfterMiB = OwnRssMiB();
    malloc_trim(0);
    run.rssTrimmedMiB = OwnRssMiB();

    const double perTileSecond = static_cast<double>(tiles) * options.seconds;
    run.streamFps = static_cast<double>(frames) / perTileSecond;
    run.presentedFps = static_cast<double>(shown) / perTileSecond;
    char why[320] = {};
    if (run.showing < tiles)
        std::snprintf(why, sizeof why, "only %d of %d tiles showed a picture", run.showing, tiles);
    else if (run.streamFps > 31.5)
        std::snprintf(why, sizeof why, "streams came at %.1f frames/s, faster than real time", run.streamFps);
    else if (run.streamFps < 27.0)
        std::snprintf(why, sizeof why, "streams came at %.1f frames/s, slower than real time", run.streamFps);
    else if (run.presentedFps < 27.0)
        std::snprintf(why, sizeof why,
                      "presented only %.1f pictures/s per tile where the streams send 30 (%ld frames skipped to "
                      "the live edge or never presented)",
                      run.presentedFps, run.drops);
    run.why = why;
    return run;
}

const char* kSideNames[] = {"ours", "gst-launch", "ffmpeg", "ffmpeg shrinking"};

// Runs the rounds for one tile count and prints them and their medians.
// False when a round did not count.
bool Measure(Rig& rig, int tiles, const Options& options)
{
    const int columns = static_cast<int>(std::lround(std::sqrt(static_cast<double>(tiles))));
    const QSize tileSize(1920 / columns, 1080 / columns);
    const QSize video = VideoSize(tiles);
    const double tileMinutes = static_cast<double>(tiles) * options.seconds / 60.0;
    // A tile the size of the picture shrinks nothing: the decode-only run
    // already is a tile's work.
    const bool shrinks = tileSize.width() < video.width() || tileSize.height() < video.height();
    const int sides = shrinks ? 4 : 3;
    const PeerDecoding decoding = PeerDecodingFor(video, tileSize, options);
    std::printf("== %d tiles, %dx%d 30 fps H.264 (%s), tile %dx%d, window %d s after %d s warm-up, %d rounds; peers "
                "with %s; live buffer %d ms\n",
                tiles, video.width(), video.height(), ClipKindText(options.clip), tileSize.width(),
                tileSize.height(), options.seconds, options.warmup, options.rounds,
                PeerThreadsText(decoding).c_str(), options.liveBufferMsec);
    std::fflush(stdout);
    // cpu[side] and ratios[peer side] over the rounds that counted.
    std::vector<std::vector<double>> cpu(4), ratios(4), memory(4), perPicture(4), pictureRatios(4);
    // CPU milliseconds per picture decoded (0 when none was).
    const auto msPerPicture = [](double cpuSeconds, long pictures) {
        return pictures > 0 ? cpuSeconds * 1000.0 / static_cast<double>(pictures) : 0.0;
    };
    std::vector<double> latencyP50, latencyP95;
    std::vector<double> heapAfter, rssAfter, rssTrimmed; // ours, round by round
    std::vector<double> guiCpu, guiWait; // the GUI thread's share of the window, every round
    bool allCounted = true;
    for (int round = 0; round < options.rounds; ++round) {
        OursRun ours;
        PeerRun peers[4];
        std::string why[4];
        int settled[4] = {};
        for (int side : BenchRounds::Rotation(sides, round)) {
            if (side == 0) {
                ours = MeasureOurs(rig, tiles, options);
                why[0] = ours.why;
            } else {
                const PeerDecoder decoder = side == 1   ? PeerDecoder::GstLaunch
                                            : side == 2 ? PeerDecoder::Ffmpeg
                                                        : PeerDecoder::FfmpegScaled;
                // The peers' window opens once each decodes at the streams'
                // rate (a backlog worked off inside it would be more than a
                // tile's work).
                peers[side] = RunDecodePeers(rig, decoder, tiles, options.warmup + 2, options.seconds, tileSize,
                                             decoding, 30.0, &settled[side]);
                why[side] = PeerShortfall(peers[side], tiles, options.seconds);
            }
            RunEventsFor(1000);
        }
        const double oursCpu = ours.cpuSeconds / tileMinutes;
        const double oursPerPicture = msPerPicture(ours.cpuSeconds, ours.decoded);
        std::printf("round %d (load %s): ours %d of %d tiles showing, streams %.1f frames/s, presented %.1f "
                    "pictures/s per tile, dropped %ld of %ld frames, %ld replaced in the mailbox; latency p50 %.1f "
                    "p95 %.1f max %.1f ms (%zu pictures, %d unmatched); overload samples %d, key-frame-only mode "
                    "%d times\n",
                    round + 1, BenchRounds::LoadAverage().c_str(), ours.showing, tiles, ours.streamFps,
                    ours.presentedFps, ours.drops, ours.windowFrames, ours.mailboxDrops,
                    Percentile(ours.latencies, 0.5), Percentile(ours.latencies, 0.95),
                    Percentile(ours.latencies, 1.0), ours.latencies.size(), ours.unmatched, ours.overloadSamples,
                    ours.iFrameEntries);
        if (ours.gui.read) {
            // Share of a processor over the window, and per picture decoded.
            const double guiShare = 100.0 * ours.gui.cpuSec / options.seconds;
            const double waitShare = 100.0 * ours.gui.waitSec / options.seconds;
            std::printf("  GUI thread: on a processor %.1f %% of the window (%.1f us per picture), runnable but "
                        "waiting for one %.1f %% of it\n",
                        guiShare, ours.decoded > 0 ? 1e6 * ours.gui.cpuSec / static_cast<double>(ours.decoded) : 0.0,
                        waitShare);
            guiCpu.push_back(guiShare);
            guiWait.push_back(waitShare);
        }
        std::printf("  CPU s per tile-minute: ours %.2f", oursCpu);
        for (int side = 1; side < sides; ++side)
            std::printf(", %s %.2f (%.1f pictures/s per tile)", kSideNames[side], peers[side].cpuSeconds / tileMinutes,
                        static_cast<double>(peers[side].frames) / (static_cast<double>(tiles) * options.seconds));
        std::printf("\n  CPU ms per picture decoded: ours %.2f (%ld pictures)", oursPerPicture, ours.decoded);
        for (int side = 1; side < sides; ++side)
            std::printf(", %s %.2f (%ld pictures)", kSideNames[side],
                        msPerPicture(peers[side].cpuSeconds, peers[side].frames), peers[side].frames);
        std::printf("\n  peak RSS per tile: ours %.1f MiB (process peak %.1f MiB%s, %.1f MiB before the tiles "
                    "opened), gst-launch %.1f MiB, ffmpeg %.1f MiB (one process per tile)\n",
                    ours.peakMiB / tiles, ours.peakMiB, ours.peakReset ? "" : ", not reset: covers the run so far",
                    ours.rssBeforeMiB, peers[1].peakRssMiB / tiles, peers[2].peakRssMiB / tiles);
        std::printf("  ours' heap in use %.1f MiB before the tiles opened, %.1f MiB once they closed; RSS then %.1f "
                    "MiB, %.1f MiB once the allocator gave its free memory back\n",
                    ours.heapBeforeMiB, ours.heapAfterMiB, ours.rssAfterMiB, ours.rssTrimmedMiB);
        heapAfter.push_back(ours.heapAfterMiB);
        rssAfter.push_back(ours.rssAfterMiB);
        rssTrimmed.push_back(ours.rssTrimmedMiB);
        for (int side = 0; side < sides; ++side)
            if (!why[side].empty())
                std::printf("  %s did not do the work: %s\n", kSideNames[side], why[side].c_str());
        // ffmpeg probes its stream for seconds before it decodes, then works
        // the backlog off: its window opened once it kept the streams' rate.
        // A peer still above it did more than a tile's work in the window:
        // no ratio per tile against it.
        for (int side = 1; side < sides; ++side) {
            const double perTile = static_cast<double>(peers[side].frames) / (static_cast<double>(tiles) * options.seconds);
            if (settled[side] > 0)
                std::printf("  %s kept the streams' rate %.0f s after its warm-up\n", kSideNames[side],
                            settled[side] / 1000.0);
            if (why[side].empty() && perTile > 31.5) {
                why[side] = "decoded " + std::to_string(perTile) + " pictures/s per tile in the window, a backlog";
                std::printf("  %s did not do a tile's work: %s\n", kSideNames[side], why[side].c_str());
            }
        }
        if (!why[0].empty()) {
            allCounted = false;
            std::printf("  no ratio this round\n");
            continue;
        }
        cpu[0].push_back(oursCpu);
        perPicture[0].push_back(oursPerPicture);
        memory[0].push_back(ours.peakMiB / tiles);
        latencyP50.push_back(Percentile(ours.latencies, 0.5));
        latencyP95.push_back(Percentile(ours.latencies, 0.95));
        std::printf("  ratio CPU per tile");
        for (int side = 1; side < sides; ++side) {
            if (!why[side].empty()) {
                allCounted = false;
                std::printf(", ours / %s: none (the peer did not do the work)", kSideNames[side]);
                continue;
            }
            const double peerCpu = peers[side].cpuSeconds / tileMinutes;
            cpu[side].push_back(peerCpu);
            memory[side].push_back(peers[side].peakRssMiB / tiles);
            ratios[side].push_back(oursCpu / peerCpu);
            const double peerPerPicture = msPerPicture(peers[side].cpuSeconds, peers[side].frames);
            perPicture[side].push_back(peerPerPicture);
            pictureRatios[side].push_back(oursPerPicture / peerPerPicture);
            std::printf(", ours / %s: %.3f (per picture %.3f)", kSideNames[side], oursCpu / peerCpu,
                        oursPerPicture / peerPerPicture);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    // Memory with every chain in one process, as one program holding all
    // the tiles: one run of all the gst-launch chains in one line.
    const PeerRun together = RunDecodePeers(rig, PeerDecoder::GstLaunchOne, tiles, options.warmup + 2,
                                            std::min(options.seconds, 10), tileSize, decoding);
    const std::string togetherWhy = PeerShortfall(together, tiles, std::min(options.seconds, 10));
    RunEventsFor(1000);

    std::printf("-- %d tiles, medians (spread) over the rounds that counted; load %s\n", tiles,
                BenchRounds::LoadAverage().c_str());
    std::printf("CPU s per tile-minute:");
    for (int side = 0; side < sides; ++side)
        std::printf(" %s %s;", kSideNames[side], BenchRounds::Text(BenchRounds::SpreadOf(cpu[side]), "%.2f").c_str());
    std::printf("\nCPU ms per picture decoded:");
    for (int side = 0; side < sides; ++side)
        std::printf(" %s %s;", kSideNames[side],
                    BenchRounds::Text(BenchRounds::SpreadOf(perPicture[side]), "%.2f").c_str());
    const auto series = [](const std::vector<double>& values) {
        std::string text;
        for (double value : values)
            text += (text.empty() ? "" : " -> ") + std::to_string(static_cast<int>(std::lround(value)));
        return text;
    };
    std::printf("\nours once the tiles closed, round by round (MiB): heap in use %s; RSS %s; RSS after giving free "
                "memory back %s\n",
                series(heapAfter).c_str(), series(rssAfter).c_str(), series(rssTrimmed).c_str());
    std::printf("GUI thread, every round: on a processor %s %% of the window, runnable but waiting %s %%\n",
                BenchRounds::Text(BenchRounds::SpreadOf(guiCpu), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(guiWait), "%.1f").c_str());
    std::printf("added latency (live buffer %d ms included): p50 %s ms, p95 %s ms\n", options.liveBufferMsec,
                BenchRounds::Text(BenchRounds::SpreadOf(latencyP50), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(latencyP95), "%.1f").c_str());
    for (int side = 1; side < sides; ++side) {
        if (ratios[side].empty())
            std::printf("ratio CPU per tile ours / %s: none, no round where both sides did the work\n",
                        kSideNames[side]);
        else
            std::printf("ratio CPU per tile ours / %s%s: %s\n", kSideNames[side],
                        side == 3 ? " (a tile's whole work: decoding and shrinking)" : "",
                        BenchRounds::Text(BenchRounds::SpreadOf(ratios[side])).c_str());
    }
    for (int side = 1; side < sides; ++side)
        if (!pictureRatios[side].empty())
            std::printf("ratio CPU per picture ours / %s: %s\n", kSideNames[side],
                        BenchRounds::Text(BenchRounds::SpreadOf(pictureRatios[side])).c_str());
    const double oursMem = BenchRounds::SpreadOf(memory[0]).median;
    std::printf("peak RSS per tile: ours %s MiB; gst-launch %s MiB one process per tile, %.1f MiB with all %d "
                "chains in one process%s; ffmpeg %s MiB one process per tile\n",
                BenchRounds::Text(BenchRounds::SpreadOf(memory[0]), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(memory[1]), "%.1f").c_str(), together.peakRssMiB / tiles,
                tiles, togetherWhy.empty() ? "" : (" (it did not do the work: " + togetherWhy + ")").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(memory[2]), "%.1f").c_str());
    if (!memory[0].empty()) {
        // Ratios only against peer runs that did the work.
        const auto ratio = [&](const std::vector<double>& peer) {
            return peer.empty() ? std::string("none") : std::to_string(oursMem / BenchRounds::SpreadOf(peer).median);
        };
        std::printf("ratio memory per tile ours / gst-launch: %s one process per tile, %s all in one process; "
                    "ours / ffmpeg: %s\n",
                    ratio(memory[1]).c_str(),
                    togetherWhy.empty() ? ratio({together.peakRssMiB / tiles}).c_str() : "none",
                    ratio(memory[2]).c_str());
    }
    std::fflush(stdout);
    return allCounted;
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
        } else if (!std::strcmp(argv[i], "--rounds"))
            options.rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--clip"))
            options.clip = !std::strcmp(argv[i + 1], "main") ? ClipKind::Main
                           : !std::strcmp(argv[i + 1], "baseline") ? ClipKind::Baseline
                                                                   : ClipKind::Camera;
        else if (!std::strcmp(argv[i], "--peer-threads"))
            options.peerThreads = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--peer-loop-filter"))
            options.peerLoopFilterOn = !std::strcmp(argv[i + 1], "on");
        else if (!std::strcmp(argv[i], "--overload-protection"))
            options.overloadProtection = !std::strcmp(argv[i + 1], "on");
        else if (!std::strcmp(argv[i], "--live-buffer"))
            options.liveBufferMsec = std::max(0, std::atoi(argv[i + 1]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    spdlog::set_level(spdlog::level::err); // queue overflows of overloaded tiles are counted as drops
    av_log_set_level(AV_LOG_ERROR);
    // As the viewer starts: one pool thread per frame source's worker.
    Corvane::Media::MediaThreadPool::Initialize();
    Corvane::Media::DecoderManager::instance()->setOverloadProtection(options.overloadProtection);

    std::printf("live tiles against gst-launch (avdec_h264 ! videoconvert ! fpsdisplaysink video-sink=fakesink "
                "sync=true) and ffmpeg (-f null); figures from one machine, whatever else it runs; load average "
                "before: %s\n",
                BenchRounds::LoadAverage().c_str());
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
        // Per tile count and round: our tiles (up to a minute to come up, the
        // warm-up, the window), then each peer (the same again); then the
        // peers in one process.
        const int clipSeconds =
            static_cast<int>(counts.size())
            * (options.rounds * (4 * (options.warmup + 4 + options.seconds) + 60) + options.warmup + 20);
        Rig rig;
        // Every tile beyond the 16 channels opens a stream of its own, with a
        // session key of its own.
        if (!rig.start(clipSeconds, size, maxTiles + 8, options.clip)) {
            std::fprintf(stderr, "set-up failed: %s\n%s\n", rig.error.c_str(), rig.logs().c_str());
            return 1;
        }
        rig.link->Settings()->setLiveBufferLength(options.liveBufferMsec);
        CorvaneMediaPlayer::setCoreLink(rig.link);
        for (int count : counts)
            valid = Measure(rig, count, options) && valid;
        CorvaneMediaPlayer::setCoreLink(nullptr);
        rig.stop();
    }
    return valid ? 0 : 2;
}
