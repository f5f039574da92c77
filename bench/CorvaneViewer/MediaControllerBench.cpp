// Seeks of the media controller with the real viewer against the emulated
// recorder (the clock archive of the end-to-end tests: every picture shows
// its own second). For 100 random recorded seconds of yesterday: from the
// controller's seek request (what a timeline click runs once its 300 ms
// double-click wait is over) to the focused tile presenting a picture of
// that second, read back through the test hook. Beside it the peer's floor:
// a bare RTSP PLAY with the same "Range: clock=T-" to its first video
// packet. Medians, p95 and spreads are printed with the machine's load.
// Run by hand (Release): scripts/bench.sh MediaControllerBench.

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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneTest;

namespace {

constexpr int kSeeks = 100;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("machine load before: %s\n", Load().c_str());
    const std::int64_t from = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toSecsSinceEpoch();
    const std::int64_t to = QDateTime::currentSecsSinceEpoch();
    DevicePeers peers;
    if (!peers.startClockArchive("{\"channels\": {\"0\": {\"ids\": [0], \"periods\": {\"0\": [["
                                 + std::to_string(from) + ", " + std::to_string(to) + ", \"Normal\"]]}}}, "
                                 "\"growRate\": 1}")) {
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
    ResourcePanel panel(viewer);
    if (!panel.registerByAddress(peers.archiveHttpPort())) {
        std::printf("the recorder was not registered\n");
        return 1;
    }
    const auto rows = panel.waitForRows({ResourcePanel::kChannel, ResourcePanel::kCamera}, 1, std::chrono::seconds(30));
    if (rows.empty() || !panel.dropOnGrid(rows.front().objectName, 0)) {
        std::printf("no tile\n");
        return 1;
    }
    auto position = [&] {
        return hook.send({{"cmd", "get"}, {"name", "videoItem"}, {"index", 0}, {"property", "player.position"}})
            .value("value")
            .toDouble();
    };
    HookClient::waitFor([&] { return position() > 0; }, std::chrono::seconds(30));
    hook.click("videoItem", {{"index", 0}});
    hook.click("liveButton");
    HookClient::waitFor(
        [&] { return !hook.get("mediaControllerView", "focusedIsLive").toBool(); }, std::chrono::seconds(10));

    // The hook's own round trip, to read the figures against.
    std::vector<double> roundTrips;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        position();
        roundTrips.push_back(t.nsecsElapsed() / 1e6);
    }

    const std::int64_t first = QDateTime(QDate::currentDate().addDays(-1), QTime(8, 0)).toMSecsSinceEpoch();
    std::vector<double> seeks;
    std::vector<double> floors;
    int missed = 0;
    for (int i = 0; i < kSeeks; ++i) {
        const std::int64_t target = first + std::int64_t(QRandomGenerator::global()->bounded(12 * 3600)) * 1000;
        QElapsedTimer t;
        t.start();
        const QJsonObject asked = hook.send({{"cmd", "invoke"},
                                             {"name", "mediaControllerView"},
                                             {"method", "requestSeektoRecordExist"},
                                             {"args", QJsonArray{double(target)}}});
        bool shown = asked.value("ok").toBool();
        while (shown) {
            const double at = position();
            if (at >= double(target) && at < double(target + 1000))
                break;
            if (t.elapsed() > 5000)
                shown = false;
        }
        if (shown)
            seeks.push_back(t.nsecsElapsed() / 1e6);
        else
            ++missed;
        const double floor = PeerFloor(peers.archiveRtspPort(), target);
        if (floor >= 0)
            floors.push_back(floor);
    }
    const Stats ours = Summarise(seeks);
    const Stats peer = Summarise(floors);
    const Stats hookTrip = Summarise(roundTrips);
    std::printf("seek to the target second's first picture, %zu of %d (missed %d):\n", seeks.size(), kSeeks, missed);
    std::printf("  viewer: median %.1f ms, p95 %.1f ms, min %.1f, max %.1f\n", ours.median, ours.p95, ours.min,
                ours.max);
    std::printf("  peer floor (bare PLAY to first video packet): median %.1f ms, p95 %.1f ms, min %.1f, max %.1f\n",
                peer.median, peer.p95, peer.min, peer.max);
    std::printf("  hook round trip: median %.1f ms, p95 %.1f ms\n", hookTrip.median, hookTrip.p95);
    if (peer.median > 0)
        std::printf("  ratio viewer/peer (medians): %.1f\n", ours.median / peer.median);
    std::printf("  p95 within 500 ms: %s\n", !seeks.empty() && ours.p95 <= 500 ? "yes" : "no");
    std::printf("machine load after: %s\n", Load().c_str());
    return 0;
}
