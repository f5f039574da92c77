// Resuming a paused playback with the real viewer against the emulated
// recorder: one playback tile of a recorder whose streams serve a
// camera-like clip (1280x720, 30 pictures a second, H.264 High profile, a
// key frame a second; no B-frames, as the emulator picks each picture by its
// time in decode order) by absolute time (tests/emulator/rtsp_emulator.py
// --playback). Two sides, each --resumes times a round:
// - Viewer: the tile is paused with the control bar's play button and its
//   picture left to settle; then the play button is clicked through the
//   test hook, timed from the click to the tile's first new picture (its
//   presented position leaves the paused one; read through the hook, whose
//   own round trip is printed beside), and, beside it, to the first picture
//   past the paused moment. A resume counts only when the new
//   picture came within 5 s and the recorder received exactly one PLAY for
//   it (its RTSP emulator's CONTROL lines).
// - Recorder floor: a bare RTSP client on a connection of its own, PAUSE,
//   then PLAY of the paused moment ("Range: clock=T-"), timed from the PLAY
//   to its first video packet. It counts only when a packet came.
// --rounds rounds (3), the order of the sides turned each round; per round
// p50, p95 and max of both, then the medians and spreads over the rounds,
// the aim (viewer p95 at most 300 ms) and the machine's load before and after.
// The decoders' overload protection is off for the whole run (the machine
// is shared; its load would put the decoders on key frames only).
// Run by hand (Release, not sanitized), inside tests/e2e/run_isolated.sh as
// the end-to-end tests are:
//   bench_ResumeLatencyBench [--resumes 30] [--rounds 3]

#include "BenchRounds.h"

#include <ClockWall.h>
#include <DevicePeers.h>
#include <HookClient.h>
#include <ResourcePanel.h>
#include <ViewerSession.h>

#include <CachedMedia.h>
#include <TestSupport.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneTest;

namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr double kClipFps = 30;
constexpr double kAimMs = 300;

struct Figures
{
    double p50 = 0;
    double p95 = 0;
    double max = 0;
};

Figures Summarise(std::vector<double> values)
{
    Figures f;
    if (values.empty())
        return f;
    std::sort(values.begin(), values.end());
    f.p50 = values[values.size() / 2];
    f.p95 = values[std::min(values.size() - 1, (values.size() * 95 + 99) / 100 - 1)];
    f.max = values.back();
    return f;
}

// A bare recorder client on its own connection: PAUSE, then PLAY of the
// moment it paused at, timed to the first video packet.
class RecorderFloor
{
public:
    bool open(int port, std::int64_t fromMs)
    {
        m_url = "rtsp://127.0.0.1:" + QByteArray::number(port) + "/PlaybackChannel/0/media.qmf";
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (!m_socket.waitForConnected(3000))
            return false;
        if (!request("DESCRIBE " + m_url + " RTSP/1.0\r\n") || !request("SETUP " + m_url + "/trackID=0 RTSP/1.0\r\n"
                                                                        "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"))
            return false;
        m_position = fromMs;
        return play() >= 0;
    }
    // One pause and resume; the PLAY's time to its first video packet in
    // ms, -1 when none came within 5 s.
    double resume()
    {
        if (!request("PAUSE " + m_url + " RTSP/1.0\r\nSession: emu42\r\n"))
            return -1;
        m_position += m_played.elapsed();
        drain(300);
        return play();
    }

private:
    double play()
    {
        const QByteArray range =
            QDateTime::fromMSecsSinceEpoch(m_position, Qt::UTC).toString("yyyyMMddThhmmss.zzzZ").toLatin1();
        QElapsedTimer clock;
        clock.start();
        m_socket.write("PLAY " + m_url + " RTSP/1.0\r\nCSeq: " + QByteArray::number(++m_cseq)
                       + "\r\nSession: emu42\r\nRange: clock=" + range + "-\r\nScale: 1.000\r\n\r\n");
        bool answered = false;
        while (clock.elapsed() < 5000) {
            if (m_buffer.isEmpty() && !m_socket.waitForReadyRead(int(5000 - clock.elapsed())))
                break;
            m_buffer += m_socket.readAll();
            while (!m_buffer.isEmpty()) {
                if (m_buffer.startsWith("RTSP/")) {
                    const int end = m_buffer.indexOf("\r\n\r\n");
                    if (end < 0)
                        break;
                    answered = answered || m_buffer.startsWith("RTSP/1.0 200");
                    m_buffer.remove(0, end + 4);
                } else if (m_buffer.at(0) == '$') {
                    if (m_buffer.size() < 4)
                        break;
                    const int length = (int(uchar(m_buffer.at(2))) << 8) | int(uchar(m_buffer.at(3)));
                    if (m_buffer.size() < 4 + length)
                        break;
                    const bool video = m_buffer.at(1) == 0;
                    m_buffer.remove(0, 4 + length);
                    if (answered && video) {
                        m_played.start();
                        return clock.nsecsElapsed() / 1e6;
                    }
                } else {
                    m_buffer.remove(0, 1); // not ours to read
                }
            }
        }
        return -1;
    }
    bool request(const QByteArray& head)
    {
        const int at = head.indexOf("\r\n");
        m_socket.write(head.left(at + 2) + "CSeq: " + QByteArray::number(++m_cseq) + "\r\n" + head.mid(at + 2) + "\r\n");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            const int reply = m_buffer.indexOf("RTSP/1.0 ");
            const int end = reply < 0 ? -1 : m_buffer.indexOf("\r\n\r\n", reply);
            if (end >= 0) {
                const bool ok = m_buffer.mid(reply, 12) == "RTSP/1.0 200";
                int body = 0;
                const int length = m_buffer.indexOf("Content-Length:", reply);
                if (length >= 0 && length < end)
                    body = m_buffer.mid(length + 15, m_buffer.indexOf("\r\n", length) - length - 15).trimmed().toInt();
                if (m_buffer.size() >= end + 4 + body) {
                    m_buffer.remove(0, end + 4 + body);
                    return ok;
                }
            }
            if (!m_socket.waitForReadyRead(int(3000 - clock.elapsed())))
                break;
            m_buffer += m_socket.readAll();
        }
        return false;
    }
    void drain(int msec)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < msec)
            if (m_socket.waitForReadyRead(int(msec - clock.elapsed())))
                m_socket.readAll();
        m_buffer.clear();
    }

    QTcpSocket m_socket;
    QByteArray m_url;
    QByteArray m_buffer;
    int m_cseq = 0;
    std::int64_t m_position = 0;
    QElapsedTimer m_played;
};

class Viewer
{
public:
    Viewer(ViewerSession& session, DevicePeers& peers)
        : m_hook(session.hook())
        , m_peers(peers)
    {
    }
    QJsonValue tile(const QString& property)
    {
        return m_hook.send({{"cmd", "get"}, {"name", "videoItem"}, {"index", 0}, {"property", property}}).value("value");
    }
    double position() { return tile(QStringLiteral("player.position")).toDouble(); }
    int plays()
    {
        int count = 0;
        for (const RecorderControl& control : RecorderControls(m_peers.archiveRtspLog()))
            count += control.method == "PLAY";
        return count;
    }

    // One pause and resume from the control bar. The click-to-picture time
    // in ms; -1 when no new picture came within 5 s; *playsSent the PLAYs
    // the recorder received for the resume; *past the time until the tile
    // showed a moment past the paused one (the recorder resumes from the
    // whole second the request names, so the first pictures may replay up
    // to a second), -1 when it did not within 5 s.
    double resume(int* playsSent, double* past)
    {
        if (tile(QStringLiteral("player.playbackState")).toString() != QLatin1String("PausedState")) {
            m_hook.click(QStringLiteral("playPauseButton"));
            HookClient::waitFor(
                [&] { return tile(QStringLiteral("player.playbackState")).toString() == QLatin1String("PausedState"); },
                std::chrono::seconds(5));
        }
        // The pictures in flight at the pause are shown; then it holds.
        double held = position();
        for (QElapsedTimer still; !still.isValid() || still.elapsed() < 400;) {
            if (!still.isValid())
                still.start();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const double now = position();
            if (now != held) {
                held = now;
                still.restart();
            }
        }
        const int before = plays();
        QElapsedTimer clock;
        clock.start();
        m_hook.click(QStringLiteral("playPauseButton"));
        double ms = -1;
        *past = -1;
        while (clock.elapsed() < 5000) {
            const double now = position();
            if (now != held && ms < 0)
                ms = clock.nsecsElapsed() / 1e6;
            if (now > held) {
                *past = clock.nsecsElapsed() / 1e6;
                break;
            }
        }
        // Time for a second request, were one sent; and a moment of play.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        *playsSent = plays() - before;
        return ms;
    }

private:
    HookClient& m_hook;
    DevicePeers& m_peers;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int resumes = 30;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--resumes")
            resumes = std::max(1, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    std::printf("machine load before: %s\n", BenchRounds::LoadAverage().c_str());
    std::string why;
    const std::string clip = CachedMedia("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -t 60 "
                                         "-pix_fmt yuv420p -c:v libx264 -preset veryfast -profile:v high -g 30 -bf 0 "
                                         "-f h264 {out}",
                                         ".h264", &why);
    if (clip.empty()) {
        std::printf("the clip could not be made: %s\n", why.c_str());
        return 1;
    }
    const std::int64_t from = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toSecsSinceEpoch();
    const std::int64_t to = QDateTime::currentSecsSinceEpoch();
    DevicePeers peers;
    peers.setArchiveClip(clip, kClipFps);
    if (!peers.startClockArchive("{\"channels\": {\"0\": {\"ids\": [0], \"periods\": {\"0\": [[" + std::to_string(from)
                                     + ", " + std::to_string(to) + ", \"Normal\"]]}}}, \"growRate\": 1}",
                                 1)) {
        std::printf("the recorder did not start: %s\n", peers.error().c_str());
        return 1;
    }
    ViewerSession session("resume-latency-bench");
    if (!session.start() || !session.acceptAgreement() || !session.setFirstRunPassword(kPassword)
        || !session.waitForView("login") || !session.submitLogin("admin", kPassword)
        || !session.waitForView("monitoring")) {
        std::printf("the viewer did not start: %s\n", session.error().c_str());
        return 1;
    }
    HookClient& hook = session.hook();
    // Every picture decoded whatever the machine's load: the machine is
    // shared, and its load would put the decoders on key frames only, where
    // the next new picture is a second away whatever the resume does.
    if (!hook.send({{"cmd", "invoke"},
                    {"context", "decoderManager"},
                    {"method", "setOverloadProtection"},
                    {"args", QJsonArray{false}}})
             .value("ok")
             .toBool()) {
        std::printf("the decoders' overload protection could not be switched off\n");
        return 1;
    }
    ResourcePanel panel(session);
    if (!panel.registerByAddress(peers.archiveHttpPort())) {
        std::printf("the recorder was not registered\n");
        return 1;
    }
    const auto rows = panel.waitForRows({ResourcePanel::kChannel, ResourcePanel::kCamera}, 1, std::chrono::seconds(60));
    if (rows.empty() || !panel.dropOnGrid(rows.front().objectName, 0)) {
        std::printf("no tile\n");
        return 1;
    }
    Viewer viewer(session, peers);
    HookClient::waitFor([&] { return viewer.position() > 0; }, std::chrono::seconds(30));
    hook.click("videoItem", {{"index", 0}});
    hook.click("liveButton");
    if (!HookClient::waitFor(
            [&] {
                return viewer.tile(QStringLiteral("player.seekable")).toBool()
                    && viewer.tile(QStringLiteral("player.status")).toString() == QLatin1String("Loaded");
            },
            std::chrono::seconds(30))) {
        std::printf("the tile does not play back: %s\n", session.logTail(4000).c_str());
        return 1;
    }
    std::vector<double> trips;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        viewer.position();
        trips.push_back(t.nsecsElapsed() / 1e6);
    }
    const Figures trip = Summarise(trips);
    std::printf("hook round trip: median %.1f ms, p95 %.1f ms\n", trip.p50, trip.p95);
    RecorderFloor floor;
    if (!floor.open(peers.archiveRtspPort(), QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).toMSecsSinceEpoch())) {
        std::printf("the bare recorder client could not start playing\n");
        return 1;
    }

    std::printf("resume after pause, %d resumes a side a round, %d rounds:\n", resumes, rounds);
    std::vector<double> viewerP95s, viewerP50s, pastP95s, floorP95s, floorP50s;
    bool valid = true;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> ours, oursPast, theirs;
        int missed = 0, doubled = 0, floorsFailed = 0;
        for (int side : BenchRounds::Rotation(2, round)) {
            for (int i = 0; i < resumes; ++i) {
                if (side == 0) {
                    int plays = 0;
                    double past = -1;
                    const double ms = viewer.resume(&plays, &past);
                    if (ms < 0 || past < 0)
                        ++missed;
                    else if (plays != 1)
                        ++doubled;
                    else
                        ours.push_back(ms), oursPast.push_back(past);
                } else {
                    const double ms = floor.resume();
                    if (ms < 0)
                        ++floorsFailed;
                    else
                        theirs.push_back(ms);
                }
            }
        }
        const Figures o = Summarise(ours);
        const Figures op = Summarise(oursPast);
        const Figures t = Summarise(theirs);
        std::printf(" round %d (%s first): viewer p50 %.1f ms, p95 %.1f ms, max %.1f ms (past the paused moment: p50 "
                    "%.1f ms, p95 %.1f ms); recorder floor p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
                    round + 1, round % 2 ? "recorder" : "viewer", o.p50, o.p95, o.max, op.p50, op.p95, t.p50, t.p95,
                    t.max);
        if (missed || doubled || floorsFailed) {
            std::printf("  no verdict for this round: %d resumes showed no new picture (or none past the paused "
                        "moment) within 5 s, %d resumes sent the recorder other than one PLAY, %d bare PLAYs got no "
                        "video packet within 5 s\n",
                        missed, doubled, floorsFailed);
            valid = false;
            continue;
        }
        viewerP95s.push_back(o.p95);
        viewerP50s.push_back(o.p50);
        pastP95s.push_back(op.p95);
        floorP95s.push_back(t.p95);
        floorP50s.push_back(t.p50);
    }
    std::printf("machine load after: %s\n", BenchRounds::LoadAverage().c_str());
    if (!valid) {
        std::printf("no verdict: a round had resumes without a new picture or with other than one PLAY, or floor "
                    "measurements without a packet (above)\n");
        return 2;
    }
    const auto p95 = BenchRounds::SpreadOf(viewerP95s);
    std::printf(" over the rounds: viewer p95 %s ms, viewer p50 %s ms, viewer p95 past the paused moment %s ms; "
                "recorder floor p95 %s ms, p50 %s ms\n",
                BenchRounds::Text(p95, "%.1f").c_str(), BenchRounds::Text(BenchRounds::SpreadOf(viewerP50s), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(pastP95s), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(floorP95s), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(floorP50s), "%.1f").c_str());
    std::printf(" aim, viewer p95 at most %.0f ms (median of the rounds): %s\n", kAimMs, p95.median <= kAimMs ? "met" : "not met");
    return 0;
}
