// The media controller with the real viewer against the emulated recorder
// (the clock archive of the end-to-end tests: every picture shows its own
// second; 16 channels recorded since yesterday), in three halves, each over
// three rounds:
// - Seek: for 100 random recorded seconds of yesterday, from the
//   controller's seek request (what a timeline click runs once its 300 ms
//   double-click wait is over) to the focused tile presenting a picture of
//   that second, read back through the test hook. Beside it the peer's
//   floor: a bare RTSP PLAY with the same "Range: clock=T-" to its first
//   video packet. Which of the two goes first alternates by round. A round
//   where a seek did not show its second, or a floor got no packet, gives
//   no verdict.
// - Linked: 16 linked tiles at x4 for 60 s; every 100 ms the presented
//   recorded time of each tile (all read in one call of the test hook, at
//   one moment of the program's GUI thread) and their spread. A sample's
//   spread comes in whole pictures (the tiles show the clip's pictures, or
//   its key frames only when the viewer's decoders protect an overloaded
//   machine), so beside it each tile's mean distance from the wall's median
//   time: over samples taken at every phase of the pictures that is the
//   tile's true lead or lag, and the spread of those is the wall's spread
//   apart from the pictures' steps. Then the focused tile pauses and steps
//   forward: every tile must stop, then move to the same picture.
// - CPU: the viewer process's CPU time while the 16 tiles play for 60 s,
//   once with the controller shown in multi-channel mode (16 timeline rows)
//   and once folded; the order alternates by round.
// Medians, p95 and spreads are printed with the machine's load.
// Run by hand (Release): scripts/bench.sh MediaControllerBench (inside
// tests/e2e/run_isolated.sh, like the end-to-end tests);
//   bench_MediaControllerBench [--halves seek,linked,cpu]
// runs only the halves named (all three by default).

#include <DevicePeers.h>
#include <HookClient.h>
#include <ResourcePanel.h>
#include <ViewerSession.h>

#include <TestSupport.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTime>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneTest;

namespace {

constexpr int kSeeks = 100;
constexpr int kRounds = 3;
constexpr int kTiles = 16;
constexpr int kLinkedSeconds = 60;
constexpr int kCpuSeconds = 60;
// The clock clip's pictures a second (tests/peers/clock_clip.py).
constexpr int kClipFps = 2;
constexpr const char* kPassword = "Quay#Signal58";

struct Stats
{
    double median = 0;
    double p95 = 0;
    double min = 0;
    double max = 0;
};

Stats Summarise(std::vector<double> values)
{
    Stats s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.median = values[values.size() / 2];
    s.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
    s.min = values.front();
    s.max = values.back();
    return s;
}

std::string Load()
{
    std::ifstream file("/proc/loadavg");
    std::string line;
    std::getline(file, line);
    return line;
}

// A bare recorder PLAY from `timeMs` to its first video packet, in ms; -1
// when the peer did not answer.
double PeerFloor(int port, std::int64_t timeMs)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(3000))
        return -1;
    const QByteArray url = "rtsp://127.0.0.1:" + QByteArray::number(port) + "/PlaybackChannel/0/media.qmf";
    auto exchange = [&](const QByteArray& request) {
        socket.write(request);
        QByteArray reply;
        while (!reply.contains("\r\n\r\n") && socket.waitForReadyRead(3000))
            reply += socket.readAll();
        const int length = reply.indexOf("Content-Length:");
        if (length >= 0) {
            const int size = reply.mid(length + 15, reply.indexOf("\r\n", length) - length - 15).trimmed().toInt();
            while (reply.size() - (reply.indexOf("\r\n\r\n") + 4) < size && socket.waitForReadyRead(3000))
                reply += socket.readAll();
        }
        return reply.startsWith("RTSP/1.0 200");
    };
    if (!exchange("DESCRIBE " + url + " RTSP/1.0\r\nCSeq: 1\r\n\r\n")
        || !exchange("SETUP " + url + "/trackID=0 RTSP/1.0\r\nCSeq: 2\r\n"
                     "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n\r\n"))
        return -1;
    const QByteArray range = QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC).toString("yyyyMMddThhmmssZ").toLatin1();
    QElapsedTimer clock;
    clock.start();
    socket.write("PLAY " + url + " RTSP/1.0\r\nCSeq: 3\r\nSession: emu42\r\nRange: clock=" + range
                 + "-\r\nScale: 1.0\r\n\r\n");
    QByteArray data;
    while (clock.elapsed() < 5000 && socket.waitForReadyRead(5000)) {
        data += socket.readAll();
        // The reply, then interleaved packets: sender reports (channel 1)
        // may come first; the first of channel 0 is the video.
        const int end = data.indexOf("\r\n\r\n");
        for (int at = end < 0 ? data.size() : end + 4; at + 4 <= data.size() && data.at(at) == '$';) {
            if (data.at(at + 1) == 0)
                return clock.nsecsElapsed() / 1e6;
            at += 4 + ((int(uchar(data.at(at + 2))) << 8) | int(uchar(data.at(at + 3))));
        }
    }
    return -1;
}

// The viewer's CPU time so far (user + system), in seconds; -1 when its
// process cannot be read.
double ProcessCpuSeconds(int pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold blanks) in brackets.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
        }
    }
    return -1;
}

double Spread(const std::vector<double>& values)
{
    if (values.empty())
        return 0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low;
}

class Bench
{
public:
    Bench(ViewerSession& viewer, DevicePeers& peers)
        : m_viewer(viewer)
        , m_hook(viewer.hook())
        , m_peers(peers)
    {
    }

    QJsonValue tile(int index, const QString& property)
    {
        return m_hook.send({{"cmd", "get"}, {"name", "videoItem"}, {"index", index}, {"property", property}})
            .value("value");
    }
    double position(int index = 0) { return tile(index, QStringLiteral("player.position")).toDouble(); }
    QJsonValue controller(const QString& property) { return m_hook.get("mediaControllerView", property); }
    bool invoke(const QString& method, const QJsonArray& args, const QString& name = QStringLiteral("mediaControllerView"))
    {
        return m_hook.send({{"cmd", "invoke"}, {"name", name}, {"method", method}, {"args", args}}).value("ok").toBool();
    }
    int tileCount()
    {
        int count = 0;
        while (m_hook.send({{"cmd", "find"}, {"name", "videoItem"}, {"index", count}}).value("found").toBool())
            ++count;
        return count;
    }

    // One round of the seek half.
    struct SeekRound
    {
        std::vector<double> seeks;
        std::vector<double> floors;
        int missed = 0;
        int floorsFailed = 0;
        bool valid() const { return missed == 0 && floorsFailed == 0; }
    };
    SeekRound seekRound(int round)
    {
        SeekRound r;
        const std::int64_t first = QDateTime(QDate::currentDate().addDays(-1), QTime(8, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < kSeeks; ++i) {
            const std::int64_t target = first + std::int64_t(QRandomGenerator::global()->bounded(12 * 3600)) * 1000;
            auto floor = [&] {
                const double ms = PeerFloor(m_peers.archiveRtspPort(), target);
                if (ms >= 0)
                    r.floors.push_back(ms);
                else
                    ++r.floorsFailed;
            };
            if (round % 2 == 1)
                floor();
            QElapsedTimer t;
            t.start();
            bool shown = invoke(QStringLiteral("requestSeektoRecordExist"), {double(target)});
            while (shown) {
                const double at = position();
                if (at >= double(target) && at < double(target + 1000))
                    break;
                if (t.elapsed() > 5000)
                    shown = false;
            }
            if (shown)
                r.seeks.push_back(t.nsecsElapsed() / 1e6);
            else
                ++r.missed;
            if (round % 2 == 0)
                floor();
        }
        return r;
    }

    // Every tile plays back, linked, at `speed`; false with *why otherwise.
    bool linkedAt(double speed, std::string* why)
    {
        const int count = tileCount();
        auto all = [&](const std::function<bool(int)>& check) {
            for (int index = 0; index < count; ++index)
                if (!check(index))
                    return false;
            return true;
        };
        auto seekable = [&] {
            return HookClient::waitFor(
                [&] { return all([&](int index) { return tile(index, QStringLiteral("player.seekable")).toBool(); }); },
                std::chrono::seconds(30));
        };
        if (!m_linkedOnce) {
            // As an operator links a wall: the focused tile plays back on
            // its own, then linked mode takes the others along.
            invoke(QStringLiteral("setIsLinkedMode"), {false});
            if (controller(QStringLiteral("focusedIsLive")).toBool()) {
                m_hook.click(QStringLiteral("liveButton"));
                HookClient::waitFor([&] { return tile(0, QStringLiteral("player.seekable")).toBool(); },
                                    std::chrono::seconds(30));
            }
            invoke(QStringLiteral("setIsLinkedMode"), {true});
            seekable();
            m_linkedOnce = true;
        }
        if (tile(0, QStringLiteral("player.playbackState")).toString() == QLatin1String("PausedState"))
            m_hook.click(QStringLiteral("playPauseButton"));
        bool ok = false;
        for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
            invoke(QStringLiteral("requestSpeed"), {speed});
            ok = HookClient::waitFor(
                [&] {
                    return all([&](int index) {
                        return tile(index, QStringLiteral("player.seekable")).toBool()
                            && std::abs(tile(index, QStringLiteral("player.speed")).toDouble() - speed) < 0.01;
                    });
                },
                std::chrono::seconds(10));
        }
        // And the wall moves.
        const double from = position(0);
        ok = ok && HookClient::waitFor([&] { return position(0) > from; }, std::chrono::seconds(10));
        if (!ok) {
            *why = "not every one of the " + std::to_string(count) + " tiles plays back at x" + std::to_string(int(speed))
                + (controller(QStringLiteral("isLinkedMode")).toBool() ? " (linked" : " (not linked")
                + "; seekable, speed, state:";
            for (int index = 0; index < count; ++index)
                *why += std::string(" ") + (tile(index, QStringLiteral("player.seekable")).toBool() ? "y" : "n") + ","
                    + QString::number(tile(index, QStringLiteral("player.speed")).toDouble()).toStdString() + ","
                    + tile(index, QStringLiteral("player.playbackState")).toString().left(4).toStdString();
            *why += ")";
        }
        return ok;
    }

    // One round of the linked half: the spreads of the presented recorded
    // times, one per 100 ms sample; empty with *why when a tile stalled.
    // Beside the spreads, each tile's mean distance from the middle of the
    // wall (the median of a sample's times) over the round, in ms: a tile
    // that is always behind or ahead shows there, apart from jitter.
    std::vector<double> linkedRound(std::string* why, double* readSpan, std::vector<double>* tileOffsets,
                                    double* pictureStep)
    {
        std::vector<double> spreads;
        if (!linkedAt(4, why))
            return spreads;
        const int count = tileCount();
        std::vector<double> firstSeen(std::size_t(count), 0);
        std::vector<double> lastSeen(std::size_t(count), 0);
        std::vector<double> steps(std::size_t(count), 0); // each tile's smallest forward step
        std::vector<double> spans;
        QJsonArray indices;
        for (int index = 0; index < count; ++index)
            indices.append(index);
        QElapsedTimer clock;
        clock.start();
        for (int sample = 0; sample < kLinkedSeconds * 10; ++sample) {
            const std::int64_t due = std::int64_t(sample) * 100;
            while (clock.elapsed() < due)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // All tiles in one read of the hook: the same moment of the
            // program's GUI thread.
            const double start = clock.nsecsElapsed() / 1e6;
            const QJsonArray read = m_hook
                                        .send({{"cmd", "get"},
                                               {"name", "videoItem"},
                                               {"indices", indices},
                                               {"property", "player.position"}})
                                        .value("values")
                                        .toArray();
            std::vector<double> times;
            for (int index = 0; index < count && index < read.size(); ++index) {
                const double at = read.at(index).toDouble();
                times.push_back(at);
                if (firstSeen[std::size_t(index)] == 0)
                    firstSeen[std::size_t(index)] = at;
                const double moved = at - lastSeen[std::size_t(index)];
                if (lastSeen[std::size_t(index)] != 0 && moved > 0
                    && (steps[std::size_t(index)] == 0 || moved < steps[std::size_t(index)]))
                    steps[std::size_t(index)] = moved;
                lastSeen[std::size_t(index)] = at;
            }
            if (int(times.size()) != count) {
                *why = "a read gave " + std::to_string(times.size()) + " positions for " + std::to_string(count) + " tiles";
                return {};
            }
            spans.push_back(clock.nsecsElapsed() / 1e6 - start);
            spreads.push_back(Spread(times));
            std::vector<double> sorted = times;
            std::sort(sorted.begin(), sorted.end());
            const double middle = sorted[sorted.size() / 2];
            tileOffsets->resize(std::size_t(count), 0);
            for (int index = 0; index < count; ++index)
                (*tileOffsets)[std::size_t(index)] += (times[std::size_t(index)] - middle) / (kLinkedSeconds * 10);
        }
        *readSpan = Summarise(spans).median;
        // The smallest step a tile's presented time took: the picture
        // interval the tiles really showed.
        *pictureStep = 0;
        for (int index = 0; index < count; ++index) {
            const double moved = steps[std::size_t(index)];
            if (moved > 0 && (*pictureStep == 0 || moved < *pictureStep))
                *pictureStep = moved;
        }
        // At x4 for 60 s each tile moves four minutes; one that moved less
        // than three stalled, and the spread means nothing.
        for (int index = 0; index < count; ++index)
            if (lastSeen[std::size_t(index)] - firstSeen[std::size_t(index)] < 0.75 * 4 * kLinkedSeconds * 1000) {
                *why = "tile " + std::to_string(index) + " moved only "
                    + std::to_string(int((lastSeen[std::size_t(index)] - firstSeen[std::size_t(index)]) / 1000))
                    + " recorded seconds";
                spreads.clear();
                break;
            }
        return spreads;
    }

    // All tiles' presented times in one read of the hook.
    std::vector<double> positions()
    {
        const int count = tileCount();
        QJsonArray indices;
        for (int index = 0; index < count; ++index)
            indices.append(index);
        const QJsonArray read =
            m_hook.send({{"cmd", "get"}, {"name", "videoItem"}, {"indices", indices}, {"property", "player.position"}})
                .value("values")
                .toArray();
        std::vector<double> times;
        for (const QJsonValue& value : read)
            times.push_back(value.toDouble());
        return times;
    }

    // The linked wall follows a pause and a forward step of the focused
    // tile: after the pause no tile moves; after the step all show one
    // picture, past the focused tile's paused one. False with *why
    // otherwise; *stepSpread is the spread after the step.
    bool followsPauseAndStep(std::string* why, double* stepSpread)
    {
        invoke(QStringLiteral("requestPause"), {});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const std::vector<double> paused = positions();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const std::vector<double> still = positions();
        if (paused.size() != still.size() || paused.empty()) {
            *why = "the tiles could not be read after the pause";
            return false;
        }
        for (std::size_t index = 0; index < paused.size(); ++index)
            if (still[index] != paused[index]) {
                *why = "tile " + std::to_string(index) + " moved on after the pause ("
                    + std::to_string(std::int64_t(still[index] - paused[index])) + " ms in 1 s)";
                return false;
            }
        // The step goes from the focused tile's picture to the next key
        // frame; a tile that was a picture ahead at the pause may be there
        // already, so the check is that the whole wall shows that one
        // picture, past the focused tile's paused one.
        invoke(QStringLiteral("requestStep"), {true});
        std::vector<double> stepped;
        const bool together = HookClient::waitFor(
            [&] {
                stepped = positions();
                return stepped.size() == paused.size() && stepped.front() > paused.front()
                    && Spread(stepped) == 0;
            },
            std::chrono::seconds(10));
        *stepSpread = Spread(stepped);
        if (!together) {
            std::string moved;
            for (std::size_t index = 0; index < stepped.size() && index < paused.size(); ++index)
                moved += " " + std::to_string(std::int64_t(stepped[index] - paused[index]));
            *why = "10 s after the step the tiles do not show one picture past the focused one (spread "
                + std::to_string(std::int64_t(*stepSpread)) + " ms; each tile's move, ms:" + moved + ")";
            return false;
        }
        return true;
    }

    // The viewer's CPU seconds over 60 s of the 16 tiles playing, with the
    // controller shown (multi-channel rows) or folded; -1 with *why.
    double cpuPhase(bool shown, std::string* why)
    {
        if (!linkedAt(1, why))
            return -1;
        if (shown) {
            invoke(QStringLiteral("showAndHide"), {true});
            if (!controller(QStringLiteral("isMultiTimelineMode")).toBool())
                m_hook.click(QStringLiteral("multiTimelineModeButton"));
            const QString last = QStringLiteral("multiGraphRow_") + QString::number(tileCount() - 1);
            if (!HookClient::waitFor([&] { return m_hook.shown(last); }, std::chrono::seconds(30))) {
                *why = "the multi-channel rows did not show (" + last.toStdString() + ")";
                return -1;
            }
        } else {
            invoke(QStringLiteral("showAndHide"), {false});
            if (!HookClient::waitFor([&] { return controller(QStringLiteral("height")).toDouble() == 0; },
                                     std::chrono::seconds(10))) {
                *why = "the controller did not fold";
                return -1;
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(2)); // the animation and the rows' first refresh
        const int count = tileCount();
        std::vector<double> from;
        for (int index = 0; index < count; ++index)
            from.push_back(position(index));
        const double before = ProcessCpuSeconds(m_viewer.viewerPid());
        std::this_thread::sleep_for(std::chrono::seconds(kCpuSeconds));
        const double after = ProcessCpuSeconds(m_viewer.viewerPid());
        for (int index = 0; index < count; ++index)
            if (position(index) - from[std::size_t(index)] < 0.75 * kCpuSeconds * 1000) {
                *why = "tile " + std::to_string(index) + " moved "
                    + std::to_string(int(position(index) - from[std::size_t(index)])) + " ms in " + std::to_string(kCpuSeconds)
                    + " s";
                return -1;
            }
        if (before < 0 || after < 0) {
            *why = "the viewer's /proc entry could not be read";
            return -1;
        }
        return after - before;
    }

private:
    ViewerSession& m_viewer;
    HookClient& m_hook;
    DevicePeers& m_peers;
    bool m_linkedOnce = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string halves = "seek,linked,cpu";
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--halves")
            halves = argv[i + 1];
    const auto wanted = [&](const char* half) { return ("," + halves + ",").find(std::string(",") + half + ",") != std::string::npos; };
    const bool linked = wanted("linked");
    const bool cpu = wanted("cpu");
    std::printf("machine load before: %s\n", Load().c_str());
    const std::int64_t from = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toSecsSinceEpoch();
    const std::int64_t to = QDateTime::currentSecsSinceEpoch();
    std::string channels;
    for (int channel = 0; channel < kTiles; ++channel)
        channels += std::string(channel ? ", " : "") + "\"" + std::to_string(channel) + "\": {\"ids\": [0], \"periods\": {\"0\": [["
            + std::to_string(from) + ", " + std::to_string(to) + ", \"Normal\"]]}}";
    DevicePeers peers;
    if (!peers.startClockArchive("{\"channels\": {" + channels + "}, \"growRate\": 1}", kTiles)) {
        std::printf("the recorder did not start: %s\n", peers.error().c_str());
        return 1;
    }
    ViewerSession viewer("media-controller-bench");
    if (!viewer.start() || !viewer.acceptAgreement() || !viewer.setFirstRunPassword(kPassword)
        || !viewer.waitForView("login") || !viewer.submitLogin("admin", kPassword) || !viewer.waitForView("monitoring")) {
        std::printf("the viewer did not start: %s\n", viewer.error().c_str());
        return 1;
    }
    HookClient& hook = viewer.hook();
    Bench bench(viewer, peers);
    ResourcePanel panel(viewer);
    if (!panel.registerByAddress(peers.archiveHttpPort())) {
        std::printf("the recorder was not registered\n");
        return 1;
    }
    const auto rows =
        panel.waitForRows({ResourcePanel::kChannel, ResourcePanel::kCamera}, kTiles, std::chrono::seconds(60));
    if (rows.size() != std::size_t(kTiles) || !panel.dropOnGrid(rows.front().objectName, 0)) {
        std::printf("no tile (%zu channels)\n", rows.size());
        return 1;
    }
    HookClient::waitFor([&] { return bench.position() > 0; }, std::chrono::seconds(30));
    hook.click("videoItem", {{"index", 0}});
    hook.click("liveButton");
    HookClient::waitFor(
        [&] { return !hook.get("mediaControllerView", "focusedIsLive").toBool(); }, std::chrono::seconds(10));

    // The hook's own round trip, to read the figures against.
    std::vector<double> roundTrips;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        bench.position();
        roundTrips.push_back(t.nsecsElapsed() / 1e6);
    }
    const Stats hookTrip = Summarise(roundTrips);
    std::printf("hook round trip: median %.1f ms, p95 %.1f ms\n", hookTrip.median, hookTrip.p95);

    // --- seek -----------------------------------------------------------------------
    std::printf("seek to the target second's first picture, %d seeks a round:\n", kSeeks);
    std::vector<double> seekP95s;
    std::vector<double> seekMedians;
    std::vector<double> floorMedians;
    bool seeksValid = true;
    for (int round = 0; round < (wanted("seek") ? kRounds : 0); ++round) {
        const Bench::SeekRound r = bench.seekRound(round);
        const Stats ours = Summarise(r.seeks);
        const Stats peer = Summarise(r.floors);
        std::printf(" round %d (%s first): viewer median %.1f ms, p95 %.1f ms (min %.1f, max %.1f); peer floor median "
                    "%.1f ms, p95 %.1f ms\n",
                    round + 1, round % 2 ? "peer" : "viewer", ours.median, ours.p95, ours.min, ours.max, peer.median,
                    peer.p95);
        if (!r.valid()) {
            std::printf("  no verdict for this round: %d of %d seeks did not show their second within 5 s, %d bare "
                        "PLAYs got no video packet within 5 s\n",
                        r.missed, kSeeks, r.floorsFailed);
            seeksValid = false;
            continue;
        }
        seekP95s.push_back(ours.p95);
        seekMedians.push_back(ours.median);
        floorMedians.push_back(peer.median);
    }
    if (!wanted("seek")) {
        std::printf(" not run (--halves)\n");
    } else if (seeksValid) {
        const Stats p95 = Summarise(seekP95s);
        const Stats median = Summarise(seekMedians);
        const Stats floor = Summarise(floorMedians);
        std::printf(" over the rounds: viewer p95 median %.1f ms (spread %.1f), viewer median %.1f ms (spread %.1f), "
                    "peer floor median %.1f ms (spread %.1f)\n",
                    p95.median, Spread(seekP95s), median.median, Spread(seekMedians), floor.median,
                    Spread(floorMedians));
        if (floor.median > 0)
            std::printf(" ratio viewer/peer (medians): %.1f\n", median.median / floor.median);
        std::printf(" p95 within 500 ms: %s\n", p95.median <= 500 ? "yes" : "no");
    } else {
        std::printf(" no verdict: a round had failed seeks or floor measurements (above)\n");
    }

    // --- 16 tiles -----------------------------------------------------------------------
    // The seek half's tile closed, the recorder's row dropped on the empty
    // wall: its 16 channels in one block.
    hook.click("videoItem", {{"index", 0}});
    hook.click("tileCloseButton");
    HookClient::waitFor([&] { return bench.tileCount() == 0; }, std::chrono::seconds(10));
    // The recorder's channels sit in a group of their own (the tree's root
    // is a group too).
    QString recorderRow;
    for (const auto& row : panel.rows({ResourcePanel::kGroup, ResourcePanel::kDevice}))
        if (row.name != QLatin1String("Root"))
            recorderRow = row.objectName;
    if (recorderRow.isEmpty() || !panel.dropOnGrid(recorderRow, 0)) {
        std::printf("the recorder's row could not be dropped (%d tiles): no linked or CPU figures\n", bench.tileCount());
        return 1;
    }
    if (!HookClient::waitFor([&] { return bench.tileCount() == kTiles; }, std::chrono::seconds(30))) {
        std::printf("the wall holds %d tiles, not %d (\"%s\"): no linked or CPU figures\n", bench.tileCount(), kTiles,
                    hook.get("gridNotificationText", "text").toString().toUtf8().constData());
        return 1;
    }
    hook.click("videoItem", {{"index", 0}});
    std::vector<double> spreadP95s;
    std::vector<double> spreadMedians;
    std::vector<double> cpuShown;
    std::vector<double> cpuFolded;
    bool linkedValid = true;
    std::vector<double> offsetSpreads;
    std::vector<double> pictureSteps;
    bool followed = true;
    bool cpuValid = true;
    for (int round = 0; round < kRounds; ++round) {
        std::string why;
        double readSpan = 0;
        std::vector<double> offsets;
        double pictureStep = 0;
        const std::vector<double> spreads = linked ? bench.linkedRound(&why, &readSpan, &offsets, &pictureStep)
                                                   : std::vector<double>{};
        if (linked && spreads.empty()) {
            std::printf(" linked round %d: no verdict: %s\n", round + 1, why.c_str());
            linkedValid = false;
        } else if (linked) {
            const Stats s = Summarise(spreads);
            std::printf(" linked round %d: spread of the 16 presented times at x4, %zu samples: median %.0f ms, p95 "
                        "%.0f ms, max %.0f ms (the read of all tiles takes %.1f ms)\n",
                        round + 1, spreads.size(), s.median, s.p95, s.max, readSpan);
            spreadP95s.push_back(s.p95);
            spreadMedians.push_back(s.median);
            std::string line;
            for (double offset : offsets)
                line += " " + std::to_string(int(std::lround(offset)));
            std::printf("  each tile's mean distance from the wall's median time, ms:%s; their spread %.0f ms; the "
                        "tiles showed a picture every %.0f ms of recorded time\n",
                        line.c_str(), Spread(offsets), pictureStep);
            offsetSpreads.push_back(Spread(offsets));
            pictureSteps.push_back(pictureStep);
            double stepSpread = 0;
            why.clear();
            if (bench.followsPauseAndStep(&why, &stepSpread)) {
                std::printf("  pause and step: all %d tiles stopped, then all showed the stepped picture\n", kTiles);
            } else {
                std::printf("  pause and step: not followed: %s\n", why.c_str());
                followed = false;
            }
        }
        if (!cpu)
            continue;
        // Shown first in rounds 1 and 3, folded first in round 2.
        double shown = -1;
        double folded = -1;
        for (int phase = 0; phase < 2; ++phase) {
            const bool show = (phase == 0) == (round % 2 == 0);
            why.clear();
            const double seconds = bench.cpuPhase(show, &why);
            if (seconds < 0)
                std::printf(" CPU round %d, controller %s: no figure: %s\n", round + 1, show ? "shown" : "folded",
                            why.c_str());
            (show ? shown : folded) = seconds;
        }
        bench.invoke(QStringLiteral("showAndHide"), {true});
        if (shown < 0 || folded < 0) {
            cpuValid = false;
            continue;
        }
        std::printf(" CPU round %d: shown %.2f s, folded %.2f s of %d s: shown minus folded %.1f %% of one core\n",
                    round + 1, shown, folded, kCpuSeconds, (shown - folded) / kCpuSeconds * 100);
        cpuShown.push_back(shown);
        cpuFolded.push_back(folded);
    }
    if (!linked) {
        std::printf("linked: not run (--halves)\n");
    } else if (linkedValid) {
        const Stats p95 = Summarise(spreadP95s);
        const Stats offsets = Summarise(offsetSpreads);
        const double picture = Summarise(pictureSteps).median;
        std::printf("linked: spread of the samples p95 median %.0f ms (spread over rounds %.0f), median of medians %.0f "
                    "ms; the tiles showed a picture every %.0f ms (the clip has one every %d ms; key frames only "
                    "when the viewer protects an overloaded machine): p95 within one shown picture: %s\n",
                    p95.median, Spread(spreadP95s), Summarise(spreadMedians).median, picture, 1000 / kClipFps,
                    picture > 0 && p95.median <= picture ? "yes" : "no");
        std::printf("linked: spread of the tiles' mean positions median %.0f ms (lowest-highest %.0f-%.0f); within one "
                    "frame interval of the clip (%d ms at %d fps): %s; within 33 ms (one frame at 30 fps): %s\n",
                    offsets.median, offsets.min, offsets.max, 1000 / kClipFps, kClipFps,
                    offsets.median <= 1000.0 / kClipFps ? "yes" : "no", offsets.median <= 33 ? "yes" : "no");
        std::printf("linked: pause and step followed by every tile in every round: %s\n", followed ? "yes" : "no");
    } else {
        std::printf("linked: no verdict (a round stalled, above)\n");
    }
    if (!cpu) {
        std::printf("CPU: not run (--halves)\n");
    } else if (cpuValid) {
        std::vector<double> extra;
        for (std::size_t i = 0; i < cpuShown.size(); ++i)
            extra.push_back((cpuShown[i] - cpuFolded[i]) / kCpuSeconds * 100);
        const Stats e = Summarise(extra);
        std::printf("CPU: shown %.2f s, folded %.2f s (medians); shown minus folded median %.1f %% of one core "
                    "(spread %.1f); within 10 %%: %s\n",
                    Summarise(cpuShown).median, Summarise(cpuFolded).median, e.median, Spread(extra),
                    e.median <= 10 ? "yes" : "no");
    } else {
        std::printf("CPU: no verdict (a phase failed, above)\n");
    }
    std::printf("machine load after: %s\n", Load().c_str());
    return 0;
}
