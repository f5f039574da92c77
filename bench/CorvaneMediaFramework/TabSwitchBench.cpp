// Switching between two layout tabs of 16 live tiles each: the hidden tab's
// tiles release their streams, the shown tab's tiles open theirs. Through
// the real core, the viewer's link and the device media controls (the rig of
// DeviceTilesRig.h: an emulated 16-channel recorder, 1080p30 H.264 from
// GStreamer's RTSP server, a key frame a second), the time from the switch
// to every shown tile's first picture drawn on the screen, over --switches
// switches a round. Each tile is a media player drawn by a QML VideoOutput
// in a window of an X server of the benchmark's own (Xvfb, OpenGL as Mesa
// draws it there), as the viewer's tiles are: a picture counts once the
// frame that carries it was drawn and swapped (the picture was handed to
// the tile before the scene graph took the frame's state, and that frame
// then reached the screen). The decoders' overload protection is off
// (ffmpeg has none; on a shared machine key frames only would make every
// tile wait for a key frame). Beside it, as the reference, 16
//   ffmpeg -rtsp_transport tcp -i URL -frames:v 1 -progress FILE -f null -
// started together, one per channel, each timed from its start to its exit,
// as many rounds of 16 as switches; -progress only lets us check that each
// one really decoded a picture. Both sides wait for a key frame of a stream
// they join. --rounds rounds (3), the order of the sides turned each round;
// prints p50, p95 and max of both per round and their median and spread
// over the rounds, the CPU each side spent (ours: this process, which holds
// the core and the tiles; ffmpeg: its processes, from wait4), and the
// machine's load. For ours it also gives the time from the switch to each
// tile's first video frame from the recorder (the RTSP set-up and the
// server's first frame) apart from the picture, so that a slow switch shows
// which half it lost its time in.
//
// The server shares one media per mount among its clients and refuses a
// client that comes while the media of the last one is being torn down
// ("503 Service Unavailable"). So the reference has session keys of its own
// (the tiles play on the recorder's live key, EMUKEY-1; the reference
// rounds take EMUKEY-2 and EMUKEY-3 by turns, so that a mount rests a whole
// round before it is asked again), and each reference round starts only
// once every client before it has gone (the server holds no open
// connection) and a second more, for the server to tear their medias down.
// (Some connections their client closed stay half-closed in the server for
// good; they are not waited for.)
//
// Only the clients are measured, so only the clients may be pinned: run the
// benchmark itself unpinned and give --client-cpus (say 6,7). The RTSP
// server and the emulated recorder are started first and keep every core;
// then this process (core, tiles, decoders) moves onto those cores, and the
// ffmpeg processes, started from it, run on the same ones.
//
//   bench_TabSwitchBench [--switches 20] [--rounds 3] [--client-cpus 6,7]
//                        [--clip-seconds 20]

#include "TileBenchSupport.h"

#include <DecoderManager/DecoderManager.h>
#include <Player/CorvaneMediaPlayer.h>
#include <Runnable/MediaThreadPool.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariant>
#include <QVariantList>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

extern "C" {
#include <libavutil/log.h>
}

#include "BenchRounds.h"

#include <dirent.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <unordered_map>

extern char** environ;

using namespace BenchRig;
using Corvane::Media::CoreServiceMediaControl;
using Corvane::Media::FrameSourceBase;

namespace {

constexpr int kTiles = kChannels;
constexpr auto kPictureTimeout = std::chrono::seconds(10);

// One tab: 16 players, each drawn by a VideoOutput of the window.
struct Tab
{
    std::vector<std::unique_ptr<Corvane::Media::CorvaneMediaPlayer>> tiles;
    // Steady-clock time of each tile's first picture drawn since it was
    // opened (0: none yet); written on the scene graph's render thread.
    std::unique_ptr<std::atomic<std::int64_t>[]> firstPicture;
    // Each tile's first picture handed to its VideoOutput (0: none yet).
    std::unique_ptr<std::atomic<std::int64_t>[]> firstHanded;
    // Steady-clock time of each tile's first video frame from the recorder
    // since it was opened (0: none yet); written on the core's thread.
    std::unique_ptr<std::atomic<std::int64_t>[]> firstFrame;
};

void MakeTab(Tab& tab)
{
    tab.firstPicture = std::make_unique<std::atomic<std::int64_t>[]>(kTiles);
    tab.firstHanded = std::make_unique<std::atomic<std::int64_t>[]>(kTiles);
    tab.firstFrame = std::make_unique<std::atomic<std::int64_t>[]>(kTiles);
    for (int t = 0; t < kTiles; ++t) {
        tab.firstPicture[t] = 0;
        tab.firstHanded[t] = 0;
        tab.firstFrame[t] = 0;
        auto player = std::make_unique<Corvane::Media::CorvaneMediaPlayer>();
        player->updateOutputParam(1.0, 480, 270);
        player->setCameraType(Corvane::Media::CorvaneMediaParam::LiveHigh, QString(), QStringLiteral("rec-1"),
                              QString::number(t + 1));
        std::atomic<std::int64_t>* handed = &tab.firstHanded[t];
        Corvane::Media::CorvaneMediaPlayer* raw = player.get();
        QObject::connect(raw, &Corvane::Media::CorvaneMediaPlayer::pictureShownChanged, raw, [raw, handed] {
            std::int64_t none = 0;
            if (raw->pictureShown())
                handed->compare_exchange_strong(none, SteadyUsec());
        });
        tab.tiles.push_back(std::move(player));
    }
}

bool AllSet(const std::unique_ptr<std::atomic<std::int64_t>[]>& times)
{
    for (int t = 0; t < kTiles; ++t)
        if (times[t] == 0)
            return false;
    return true;
}

// The window: two grids of 16 VideoOutputs, one per tab, the shown one
// visible. A picture is drawn when the frame whose state the scene graph
// took after the picture was handed over has been swapped.
class TabWindow
{
public:
    bool make(Tab& first, Tab& second)
    {
        m_component = std::make_unique<QQmlComponent>(&m_engine);
        m_component->setData(R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import QtMultimedia 5.15
Window {
    id: root
    width: 1920; height: 1080; visible: true; color: "black"
    property var first: []
    property var second: []
    property bool showFirst: true
    Grid {
        visible: root.showFirst; columns: 4
        Repeater { model: root.first.length; VideoOutput { width: 480; height: 270; source: root.first[index] } }
    }
    Grid {
        visible: !root.showFirst; columns: 4
        Repeater { model: root.second.length; VideoOutput { width: 480; height: 270; source: root.second[index] } }
    }
})",
                             QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(m_component->create()));
        if (!m_window) {
            std::fprintf(stderr, "the window could not be made: %s\n", qPrintable(m_component->errorString()));
            return false;
        }
        QVariantList a, b;
        for (auto& tile : first.tiles)
            a.append(QVariant::fromValue<QObject*>(tile.get()));
        for (auto& tile : second.tiles)
            b.append(QVariant::fromValue<QObject*>(tile.get()));
        m_window->setProperty("first", a);
        m_window->setProperty("second", b);
        m_tabs = {&first, &second};
        // On the render thread while the GUI thread waits: what was handed
        // over by now is in this frame.
        QObject::connect(
            m_window.get(), &QQuickWindow::beforeSynchronizing, m_window.get(),
            [this] {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_inFrame.clear();
                for (Tab* tab : m_tabs)
                    for (int t = 0; t < kTiles; ++t)
                        if (tab->firstHanded[t] != 0 && tab->firstPicture[t] == 0)
                            m_inFrame.push_back(&tab->firstPicture[t]);
            },
            Qt::DirectConnection);
        QObject::connect(
            m_window.get(), &QQuickWindow::frameSwapped, m_window.get(),
            [this] {
                const std::int64_t now = SteadyUsec();
                std::lock_guard<std::mutex> lock(m_mutex);
                for (auto* drawn : m_inFrame) {
                    std::int64_t none = 0;
                    drawn->compare_exchange_strong(none, now);
                }
                m_inFrame.clear();
            },
            Qt::DirectConnection);
        return true;
    }
    void show(bool first) { m_window->setProperty("showFirst", first); }

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    std::unique_ptr<QQuickWindow> m_window;
    std::vector<Tab*> m_tabs;
    std::mutex m_mutex;
    std::vector<std::atomic<std::int64_t>*> m_inFrame;
};

// Counts the media controls' "VIDEO Queue overflow" warnings: a tile whose
// decoder fell more than 100 frames behind dropped its queue (the cores
// given to the clients are too few for 16 streams).
class OverflowCount : public spdlog::sinks::base_sink<std::mutex>
{
public:
    std::atomic<int> overflows{0};

protected:
    void sink_it_(const spdlog::details::log_msg& message) override
    {
        const std::string_view text(message.payload.data(), message.payload.size());
        if (text.find("Queue overflow") != std::string_view::npos)
            ++overflows;
    }
    void flush_() override {}
};

// Notes, on the core's thread, each tile's first video frame since it was
// opened. A player makes a new media control at each open, so the map is
// renewed after the opens of each switch.
class FirstFrameTap
{
public:
    explicit FirstFrameTap(Rig& rig)
    {
        auto map = m_map;
        auto lock = m_lock;
        rig.link->tap = [map, lock](const QObject* control, const std::string&, const MediaSourceFrameBase& frame) {
            if (frame.getMediaType() != 1)
                return;
            std::lock_guard<std::mutex> hold(*lock);
            const auto found = map->find(control);
            if (found == map->end())
                return;
            std::int64_t none = 0;
            found->second->compare_exchange_strong(none, SteadyUsec());
        };
    }
    void track(Tab& tab)
    {
        std::lock_guard<std::mutex> hold(*m_lock);
        for (int t = 0; t < kTiles; ++t)
            if (QObject* control = tab.tiles[static_cast<size_t>(t)]->mediaControl())
                (*m_map)[control] = &tab.firstFrame[t];
    }
    void forget(Tab& tab)
    {
        std::lock_guard<std::mutex> hold(*m_lock);
        for (auto it = m_map->begin(); it != m_map->end();)
            it = it->second >= &tab.firstFrame[0] && it->second < &tab.firstFrame[0] + kTiles ? m_map->erase(it)
                                                                                            : std::next(it);
    }

private:
    std::shared_ptr<std::unordered_map<const QObject*, std::atomic<std::int64_t>*>> m_map =
        std::make_shared<std::unordered_map<const QObject*, std::atomic<std::int64_t>*>>();
    std::shared_ptr<std::mutex> m_lock = std::make_shared<std::mutex>();
};

// What a side spent in one round: latencies, missed pictures, CPU seconds.
struct SideRound
{
    std::vector<double> latencies;
    // Ours: from the switch to each shown tile's first video frame, and to
    // its first picture handed to its VideoOutput.
    std::vector<double> frameArrivals;
    std::vector<double> handedOver;
    // Ours: queue overflows of the tiles during the round.
    int overflows = 0;
    int missed = 0;
    // Why pictures were missed: no picture in time; ffmpeg failed to start
    // or exited with an error; ffmpeg exited cleanly without a picture.
    int timedOut = 0;
    int failed = 0;
    int noPicture = 0;
    // Reference rounds that started while the server still held connections.
    int unreleased = 0;
    double cpuSeconds = 0.0;
};

// Shows `shown` and hides `hidden`; the milliseconds from the switch to each
// shown tile's first picture drawn are appended (a tile without one in time
// adds nothing and counts as missed).
void Switch(Tab& hidden, Tab& shown, TabWindow& window, bool showFirst, FirstFrameTap& tap, SideRound& side)
{
    const double cpuBefore = ProcessCpuSeconds();
    const std::int64_t start = SteadyUsec();
    for (auto& tile : hidden.tiles)
        tile->close();
    tap.forget(hidden);
    for (int t = 0; t < kTiles; ++t) {
        shown.firstPicture[t] = 0;
        shown.firstHanded[t] = 0;
        shown.firstFrame[t] = 0;
    }
    window.show(showFirst);
    for (auto& tile : shown.tiles)
        tile->open();
    tap.track(shown);
    WaitFor([&] { return AllSet(shown.firstPicture); }, kPictureTimeout);
    for (int t = 0; t < kTiles; ++t) {
        const std::int64_t drawn = shown.firstPicture[t];
        if (drawn == 0) {
            ++side.missed;
            ++side.timedOut;
        } else {
            side.latencies.push_back(static_cast<double>(drawn - start) / 1000.0);
        }
        if (const std::int64_t frame = shown.firstFrame[t]; frame != 0)
            side.frameArrivals.push_back(static_cast<double>(frame - start) / 1000.0);
        if (const std::int64_t handed = shown.firstHanded[t]; handed != 0)
            side.handedOver.push_back(static_cast<double>(handed - start) / 1000.0);
    }
    side.cpuSeconds += ProcessCpuSeconds() - cpuBefore;
}

// The port of an "rtsp://host:port/..." URL (0 when it has none).
int UrlPort(const std::string& url)
{
    const auto host = url.find("://");
    if (host == std::string::npos)
        return 0;
    const auto colon = url.find(':', host + 3);
    const auto path = url.find('/', host + 3);
    if (colon == std::string::npos || (path != std::string::npos && colon > path))
        return 0;
    return std::atoi(url.c_str() + colon + 1);
}

// The server's open connections on `port` (ESTABLISHED on the server's
// side, from /proc/net/tcp and tcp6).
int ServerConnections(int port)
{
    int count = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            if (!(fields >> slot >> local >> remote >> state))
                continue;
            const auto colon = local.rfind(':');
            if (colon == std::string::npos)
                continue;
            const int localPort = static_cast<int>(std::strtol(local.c_str() + colon + 1, nullptr, 16));
            if (localPort == port && state == "01")
                ++count;
        }
    }
    return count;
}

// Waits until the RTSP server holds no open connection on `port` and then a
// second more, for it to tear down the medias the last clients left. False
// when connections are still open after 15 s.
bool WaitForServerRelease(int port)
{
    const bool released = WaitFor([port] { return ServerConnections(port) == 0; }, std::chrono::seconds(15));
    RunEventsFor(1000);
    return released;
}

// The last "frame=N" of an ffmpeg -progress file: how many pictures it
// decoded (0 when the file is missing).
int ProgressFrames(const std::string& path)
{
    std::ifstream in(path);
    int frames = 0;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 6, "frame=") == 0)
            frames = std::atoi(line.c_str() + 6);
    return frames;
}

double Seconds(const timeval& value)
{
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

// One reference round: 16 ffmpeg started together, each timed to its exit;
// a run that failed, decoded no picture or did not end in time counts as
// missed. The CPU of each (wait4) is added to `side.cpuSeconds`.
void PeerRound(const Rig& rig, int sessionKey, const std::string& progressDir, SideRound& side)
{
    if (!WaitForServerRelease(UrlPort(rig.rtspUrl(1)))) {
        std::fprintf(stderr, "the RTSP server still holds connections from before the reference round\n");
        ++side.unreleased;
    }
    std::map<pid_t, std::string> running; // pid -> its progress file
    const std::int64_t start = SteadyUsec();
    for (int channel = 1; channel <= kTiles; ++channel) {
        std::string url = rig.rtspUrl(channel, sessionKey);
        url.insert(url.find("://") + 3, std::string(kDeviceUser) + ":" + kDevicePassword + "@");
        const std::string progress = progressDir + "/ffmpeg-" + std::to_string(channel) + ".txt";
        std::remove(progress.c_str());
        std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-rtsp_transport",
                                      "tcp", "-i", url, "-frames:v", "1", "-progress", progress, "-f", "null", "-"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) == 0) {
            running[pid] = progress;
        } else {
            ++side.missed;
            ++side.failed;
        }
    }
    const std::int64_t deadline = start + std::chrono::microseconds(kPictureTimeout).count();
    while (!running.empty()) {
        int status = 0;
        rusage usage{};
        const pid_t pid = wait4(-1, &status, WNOHANG, &usage);
        if (pid > 0) {
            const std::int64_t now = SteadyUsec();
            const auto found = running.find(pid);
            if (found != running.end()) {
                side.cpuSeconds += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
                const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                if (clean && ProgressFrames(found->second) >= 1) {
                    side.latencies.push_back(static_cast<double>(now - start) / 1000.0);
                } else {
                    ++side.missed;
                    ++(clean ? side.noPicture : side.failed);
                }
                running.erase(found);
            }
            continue;
        }
        if (SteadyUsec() > deadline) {
            for (const auto& entry : running) {
                kill(entry.first, SIGKILL);
                rusage left{};
                wait4(entry.first, nullptr, 0, &left);
                side.cpuSeconds += Seconds(left.ru_utime) + Seconds(left.ru_stime);
                ++side.missed;
                ++side.timedOut;
            }
            running.clear();
            break;
        }
        usleep(500);
    }
}

// An Xvfb of the benchmark's own on the first free display from :90.
class XServer
{
public:
    bool start()
    {
        const auto exists = [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; };
        for (int number = 90; number < 140; ++number) {
            if (exists("/tmp/.X11-unix/X" + std::to_string(number)) || exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            m_display = ":" + std::to_string(number);
            m_server = std::make_unique<CorvaneTest::ChildProcess>(
                std::vector<std::string>{"Xvfb", m_display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
                m_dir.file("xvfb.log"));
            if (WaitFor([&] { return exists("/tmp/.X11-unix/X" + std::to_string(number)); }, std::chrono::seconds(10)))
                return true;
        }
        return false;
    }
    const std::string& display() const { return m_display; }

private:
    CorvaneTest::TempDir m_dir;
    std::string m_display;
    std::unique_ptr<CorvaneTest::ChildProcess> m_server;
};

// "6,7" or "4-7" -> a CPU set; false when the text names no CPU.
bool ParseCpus(const std::string& text, cpu_set_t& set)
{
    CPU_ZERO(&set);
    std::istringstream in(text);
    int count = 0;
    for (std::string item; std::getline(in, item, ',');) {
        const auto dash = item.find('-');
        const int low = std::atoi(item.substr(0, dash).c_str());
        const int high = dash == std::string::npos ? low : std::atoi(item.substr(dash + 1).c_str());
        for (int cpu = low; cpu <= high && cpu >= 0 && cpu < CPU_SETSIZE; ++cpu, ++count)
            CPU_SET(cpu, &set);
    }
    return count > 0;
}

std::string CpusText(const cpu_set_t& set)
{
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            text += (text.empty() ? "" : ",") + std::to_string(cpu);
    return text;
}

// Moves every thread of this process onto `set`; threads and processes it
// starts later inherit it. False if a thread could not be moved.
bool PinThisProcess(const cpu_set_t& set)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool all = true;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (sched_setaffinity(tid, sizeof set, &set) != 0)
            all = false;
    }
    closedir(tasks);
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    int switches = 20;
    int rounds = 3;
    std::string clientCpus;
    int clipSeconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--switches"))
            switches = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--client-cpus"))
            clientCpus = argv[i + 1];
        else if (!std::strcmp(argv[i], "--clip-seconds"))
            clipSeconds = std::max(10, std::atoi(argv[i + 1]));
    }
    cpu_set_t startMask;
    CPU_ZERO(&startMask);
    sched_getaffinity(0, sizeof startMask, &startMask);
    cpu_set_t clientMask = startMask;
    if (!clientCpus.empty() && !ParseCpus(clientCpus, clientMask)) {
        std::fprintf(stderr, "--client-cpus %s names no CPU\n", clientCpus.c_str());
        return 2;
    }
    // The tiles are drawn as the viewer draws them: OpenGL under an X
    // server of the benchmark's own (which keeps every core, as the
    // servers do).
    if (!CorvaneTest::HaveProgram("Xvfb")) {
        std::printf("Xvfb is not installed; no figures\n");
        return 0;
    }
    XServer screen;
    if (!screen.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", screen.display().c_str());
    QGuiApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    const auto overflowCount = std::make_shared<OverflowCount>();
    spdlog::default_logger()->sinks().push_back(overflowCount);
    av_log_set_level(AV_LOG_ERROR);
    Corvane::Media::MediaThreadPool::Initialize();
    // Every frame decoded whatever the machine's load, as ffmpeg does.
    Corvane::Media::DecoderManager::instance()->setOverloadProtection(false);

    Rig rig;
    // The server's looping source reads its whole clip file into memory for
    // every media it prepares, and every open here is a cold one (a tile's
    // TEARDOWN goes out before the other tab's tile asks, a reference run
    // starts once the server holds no connection): a clip of the run's
    // length (13 minutes, 400 MB) made each of the 16 opens of a switch read
    // it, which took the server two seconds a switch and gigabytes over a
    // run. A stream lives a few seconds at most, so 20 s of clip (before
    // the loop, whose restarted timestamps make the server send as fast as
    // the client reads) are enough.
    if (!rig.start(clipSeconds ? clipSeconds : 20)) {
        std::fprintf(stderr, "set-up failed: %s\n%s\n", rig.error.c_str(), rig.logs().c_str());
        return 1;
    }
    // The server side runs now, on the cores we were started with; only the
    // clients move.
    if (!clientCpus.empty() && !PinThisProcess(clientMask)) {
        std::fprintf(stderr, "could not pin every thread to CPUs %s\n", clientCpus.c_str());
        return 1;
    }
    CorvaneTest::TempDir progressDir;
    const std::string loadBefore = BenchRounds::LoadAverage();
    Corvane::Media::CorvaneMediaPlayer::setCoreLink(rig.link);
    Tab first, second;
    MakeTab(first);
    MakeTab(second);
    TabWindow window;
    if (!window.make(first, second))
        return 1;
    FirstFrameTap tap(rig);
    // The first tab shown, as after the login.
    for (auto& tile : first.tiles)
        tile->open();
    tap.track(first);
    WaitFor([&] { return AllSet(first.firstPicture); }, kPictureTimeout);
    RunEventsFor(2000);

    Tab* shown = &first;
    Tab* hidden = &second;
    bool firstShown = true;
    std::vector<SideRound> ours(rounds), peer(rounds);
    const auto runOurs = [&](SideRound& side) {
        const int overflowsBefore = overflowCount->overflows;
        for (int i = 0; i < switches; ++i) {
            firstShown = !firstShown;
            Switch(*shown, *hidden, window, firstShown, tap, side);
            std::swap(shown, hidden);
            RunEventsFor(1000);
        }
        side.overflows = overflowCount->overflows - overflowsBefore;
    };
    const auto runPeer = [&](SideRound& side) {
        // The tiles release their streams first, so that both sides start
        // from a server with no client (each reference round waits for it).
        for (auto& tile : shown->tiles)
            tile->close();
        tap.forget(*shown);
        for (int i = 0; i < switches; ++i)
            PeerRound(rig, 2 + i % 2, progressDir.path(), side);
        for (int t = 0; t < kTiles; ++t) {
            shown->firstPicture[t] = 0;
            shown->firstHanded[t] = 0;
        }
        for (auto& tile : shown->tiles)
            tile->open();
        tap.track(*shown);
        WaitFor([&] { return AllSet(shown->firstPicture); }, kPictureTimeout);
        RunEventsFor(1000);
    };
    for (int round = 0; round < rounds; ++round)
        for (int sideIndex : BenchRounds::Rotation(2, round)) {
            if (sideIndex == 0)
                runOurs(ours[round]);
            else
                runPeer(peer[round]);
        }
    first.tiles.clear();
    second.tiles.clear();
    RunEventsFor(1000);
    Corvane::Media::CorvaneMediaPlayer::setCoreLink(nullptr);
    rig.stop();

    std::printf("tab switch, 2 tabs x %d live 1080p30 tiles drawn by QML VideoOutputs (OpenGL under Xvfb), %d "
                "switches a round, %d rounds (order turned each round), decoders' overload protection off; from the "
                "switch to each shown tile's first picture drawn and swapped\n",
                kTiles, switches, rounds);
    std::printf("reference: 16 x ffmpeg -rtsp_transport tcp -i URL -frames:v 1 -progress FILE -f null - started "
                "together, its own thread defaults, process start counted; on the recorder's session keys EMUKEY-2 and -3 "
                "by turns (the tiles on EMUKEY-1), each round once the server holds no connection\n");
    std::printf("started on CPUs %s (RTSP server, recorder); clients (this process and the ffmpeg runs) on CPUs %s\n",
                CpusText(startMask).c_str(), CpusText(clientMask).c_str());
    std::vector<double> oursAll, peerAll;
    int oursMissed = 0, peerMissed = 0;
    std::map<std::string, std::vector<double>> figures;
    for (int round = 0; round < rounds; ++round) {
        for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
            const SideRound& side = sideIndex == 0 ? ours[round] : peer[round];
            const char* name = sideIndex == 0 ? "ours" : "ffmpeg";
            const double p50 = Percentile(side.latencies, 0.5);
            const double p95 = Percentile(side.latencies, 0.95);
            const double max = Percentile(side.latencies, 1.0);
            const double cpuMs = side.cpuSeconds * 1000.0 / switches;
            std::printf("round %d %-6s p50 %7.1f ms  p95 %7.1f ms  max %7.1f ms  CPU %7.1f ms a switch  (%zu pictures, "
                        "%d missed: %d not in %lld s, %d failed, %d ended without one)\n",
                        round + 1, name, p50, p95, max, cpuMs, side.latencies.size(), side.missed, side.timedOut,
                        static_cast<long long>(kPictureTimeout.count()), side.failed, side.noPicture);
            if (sideIndex == 0) {
                std::printf("        first frame from the recorder: p50 %7.1f ms  p95 %7.1f ms  max %7.1f ms (%zu "
                            "frames); %d queue overflows of the tiles\n",
                            Percentile(side.frameArrivals, 0.5), Percentile(side.frameArrivals, 0.95),
                            Percentile(side.frameArrivals, 1.0), side.frameArrivals.size(), side.overflows);
                std::printf("        first picture handed to the VideoOutput: p50 %7.1f ms  p95 %7.1f ms  max %7.1f "
                            "ms (%zu pictures)\n",
                            Percentile(side.handedOver, 0.5), Percentile(side.handedOver, 0.95),
                            Percentile(side.handedOver, 1.0), side.handedOver.size());
            }
            if (side.unreleased)
                std::printf("        %d reference rounds started while the server still held connections\n",
                            side.unreleased);
            if (sideIndex == 0 && !side.frameArrivals.empty()) {
                figures["ours frame p50"].push_back(Percentile(side.frameArrivals, 0.5));
                figures["ours frame p95"].push_back(Percentile(side.frameArrivals, 0.95));
            }
            if (side.missed || side.unreleased || side.latencies.empty())
                continue;
            figures[std::string(name) + " p50"].push_back(p50);
            figures[std::string(name) + " p95"].push_back(p95);
            figures[std::string(name) + " max"].push_back(max);
            figures[std::string(name) + " cpu"].push_back(cpuMs);
        }
        oursAll.insert(oursAll.end(), ours[round].latencies.begin(), ours[round].latencies.end());
        peerAll.insert(peerAll.end(), peer[round].latencies.begin(), peer[round].latencies.end());
        oursMissed += ours[round].missed;
        peerMissed += peer[round].missed + peer[round].unreleased;
    }
    std::printf("median over the complete rounds (lowest-highest):\n");
    for (const char* name : {"ours", "ffmpeg"})
        std::printf("  %-6s p50 %s ms, p95 %s ms, max %s ms, CPU %s ms a switch\n", name,
                    BenchRounds::Text(BenchRounds::SpreadOf(figures[std::string(name) + " p50"]), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(figures[std::string(name) + " p95"]), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(figures[std::string(name) + " max"]), "%.1f").c_str(),
                    BenchRounds::Text(BenchRounds::SpreadOf(figures[std::string(name) + " cpu"]), "%.1f").c_str());
    std::printf("  ours   first frame from the recorder p50 %s ms, p95 %s ms\n",
                BenchRounds::Text(BenchRounds::SpreadOf(figures["ours frame p50"]), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(figures["ours frame p95"]), "%.1f").c_str());
    std::printf("all rounds together: ours p50 %.1f p95 %.1f max %.1f ms; ffmpeg p50 %.1f p95 %.1f max %.1f ms\n",
                Percentile(oursAll, 0.5), Percentile(oursAll, 0.95), Percentile(oursAll, 1.0),
                Percentile(peerAll, 0.5), Percentile(peerAll, 0.95), Percentile(peerAll, 1.0));
    std::printf("load average before %s, after %s\n", loadBefore.c_str(), BenchRounds::LoadAverage().c_str());
    // A side that missed pictures did not do the same work: no verdict.
    if (oursMissed || peerMissed || oursAll.empty() || peerAll.empty()) {
        std::printf("not comparable: pictures missed or reference rounds on a busy server (ours %d, ffmpeg %d)\n",
                    oursMissed, peerMissed);
        return 1;
    }
    std::printf("ratio p50 %.2f, p95 %.2f; aim p95 <= 1000 ms: %s\n", Percentile(oursAll, 0.5) / Percentile(peerAll, 0.5),
                Percentile(oursAll, 0.95) / Percentile(peerAll, 0.95),
                Percentile(oursAll, 0.95) <= 1000.0 ? "met" : "missed");
    return 0;
}
