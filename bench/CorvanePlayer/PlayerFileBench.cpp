// The stand-alone player against ffplay on one 60 s 1080p30 H.264 file
// without sound, in one Xvfb, one program after the other:
//  - time from start to the first picture on screen, found the same way
//    for both: the Xvfb frame buffer (-fbdir) polled until the test
//    pattern covers part of the screen; each run of either side starts
//    with a fresh home, so no side finds the caches (compiled shaders,
//    compiled QML) of an earlier run;
//  - process CPU over a fixed window once the picture shows, the player in
//    its 1280x720 window ("filepath=<folder>") against `ffplay -x 1280
//    -y 720`, each with the X server's CPU over the same window (the X
//    server draws what the programs send it, by whichever road);
//  - four such files in the player's 2x2 grid against one.
// Both sides must play at the file's rate through the CPU window: the
// picture's part of the screen (the box around its colours, a tenth in
// from each side, so that the player's clock and timeline do not count) is
// polled every 10 ms and its changes counted as pictures shown.
// The player's overload protection (key frames only while the whole
// machine is over 70 % busy) is switched off through its test hook once the
// picture shows: ffplay has none, and on a shared machine it would compare
// key frames against every frame.
// Rounds turn the order of the sides; medians with spreads and the
// machine's load are printed. Run by hand (Release): scripts/bench.sh
// PlayerFileBench. Pin it with `taskset -c ...`: the programs inherit it.
//   bench_PlayerFileBench [--player-env NAME=VALUE ...]

#include "../CorvaneMediaFramework/BenchRounds.h"

#include <HookClient.h>
#include <TestSupport.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QThread>

#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using CorvaneTest::ChildProcess;
using CorvaneTest::HookClient;

namespace {

constexpr int kRounds = 3;
constexpr int kCpuWindowMs = 15000;
constexpr int kSampleMs = 250;
constexpr int kPollMs = 10;
constexpr double kFileFps = 30;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

std::uint32_t BigEndian(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// A part of the screen, in pixels.
struct Area
{
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width == 0 || height == 0; }
};

// Xvfb's XWD frame buffer file, mapped for reading; valid() false when it
// cannot be read or is not 32 bits a pixel.
class ScreenFile
{
public:
    explicit ScreenFile(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return;
        struct stat info{};
        if (::fstat(fd, &info) == 0 && info.st_size >= 100) {
            m_size = std::size_t(info.st_size);
            void* map = ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, fd, 0);
            m_bytes = map == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(map);
        }
        ::close(fd);
        if (!m_bytes)
            return;
        // XWD header: 25 big-endian 32-bit fields, then the window name.
        const std::uint32_t headerSize = BigEndian(m_bytes);
        m_width = BigEndian(m_bytes + 16);
        m_height = BigEndian(m_bytes + 20);
        m_lsbFirst = BigEndian(m_bytes + 28) == 0;
        const std::uint32_t bitsPerPixel = BigEndian(m_bytes + 44);
        m_bytesPerLine = BigEndian(m_bytes + 48);
        const std::uint32_t colours = BigEndian(m_bytes + 76);
        m_pixels = std::size_t(headerSize) + std::size_t(colours) * 12;
        m_valid = bitsPerPixel == 32 && m_width > 0 && m_height > 0
                  && m_pixels + std::size_t(m_bytesPerLine) * m_height <= m_size;
    }
    ~ScreenFile()
    {
        if (m_bytes)
            ::munmap(const_cast<unsigned char*>(m_bytes), m_size);
    }
    ScreenFile(const ScreenFile&) = delete;
    ScreenFile& operator=(const ScreenFile&) = delete;

    bool valid() const { return m_valid; }
    Area whole() const { return {0, 0, m_width, m_height}; }
    const unsigned char* pixel(std::uint32_t x, std::uint32_t y) const
    {
        return m_bytes + m_pixels + std::size_t(y) * m_bytesPerLine + std::size_t(x) * 4;
    }
    std::uint32_t rgb(std::uint32_t x, std::uint32_t y) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, pixel(x, y), 4);
        return value & 0xFFFFFFu;
    }
    // Strongly coloured: the test pattern is mostly saturated colour; both
    // programs' empty windows and the player's panels are grey or black.
    bool coloured(std::uint32_t x, std::uint32_t y) const
    {
        const unsigned char* p = pixel(x, y);
        // LSBFirst: B, G, R, x in memory.
        const int r = m_lsbFirst ? p[2] : p[1];
        const int g = m_lsbFirst ? p[1] : p[2];
        const int b = m_lsbFirst ? p[0] : p[3];
        return std::max(r, std::max(g, b)) - std::min(r, std::min(g, b)) > 96;
    }

private:
    const unsigned char* m_bytes = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pixels = 0;
    std::uint32_t m_width = 0, m_height = 0, m_bytesPerLine = 0;
    bool m_lsbFirst = true;
    bool m_valid = false;
};

// The share of the screen (0..1) covered by strongly coloured pixels; -1
// when the frame buffer cannot be read.
double ColouredShare(const std::string& frameBuffer)
{
    const ScreenFile screen(frameBuffer);
    if (!screen.valid())
        return -1;
    const Area all = screen.whole();
    std::size_t coloured = 0;
    // Every other pixel of every other line is enough to see a picture.
    for (std::uint32_t y = 0; y < all.height; y += 2)
        for (std::uint32_t x = 0; x < all.width; x += 2)
            coloured += screen.coloured(x, y) ? 1 : 0;
    return double(coloured) / ((all.width / 2.0) * (all.height / 2.0));
}

// Where the picture is on the screen: the box around the strongly coloured
// pixels, shrunk by a tenth of its sides all round, so that neither a
// window's controls beside the picture (a clock, a timeline) nor a tile's
// corner labels count as pictures shown. Empty when nothing is coloured.
Area PictureArea(const std::string& frameBuffer)
{
    const ScreenFile screen(frameBuffer);
    if (!screen.valid())
        return {};
    const Area all = screen.whole();
    std::uint32_t left = all.width, top = all.height, right = 0, bottom = 0;
    for (std::uint32_t y = 0; y < all.height; y += 2)
        for (std::uint32_t x = 0; x < all.width; x += 2)
            if (screen.coloured(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right <= left || bottom <= top)
        return {};
    const std::uint32_t width = right - left + 1;
    const std::uint32_t height = bottom - top + 1;
    return {left + width / 10, top + height / 10, width - width / 5, height - height / 5};
}

// One hash per cell of an 8 x 8 grid over `area`; empty when the frame
// buffer cannot be read. Two samples apart in time tell which parts of the
// picture moved in between.
std::vector<std::uint64_t> CellSignatures(const std::string& frameBuffer, const Area& area)
{
    constexpr int kCells = 8;
    std::vector<std::uint64_t> cells;
    const ScreenFile screen(frameBuffer);
    if (!screen.valid() || area.width < kCells || area.height < kCells)
        return cells;
    cells.assign(kCells * kCells, 1469598103934665603ULL);
    for (std::uint32_t dy = 0; dy < area.height; dy += 3) {
        const std::size_t row = std::size_t(dy) * kCells / area.height;
        for (std::uint32_t dx = 0; dx < area.width; dx += 3) {
            std::uint64_t& cell = cells[row * kCells + std::size_t(dx) * kCells / area.width];
            cell = (cell ^ screen.rgb(area.x + dx, area.y + dy)) * 1099511628211ULL;
        }
    }
    return cells;
}

// One hash of every 4th pixel of every 4th line of `area`; 0 when the frame
// buffer cannot be read. Cheap enough to take every 10 ms, so that each
// picture shown changes it.
std::uint64_t AreaSignature(const std::string& frameBuffer, const Area& area)
{
    const ScreenFile screen(frameBuffer);
    if (!screen.valid() || area.empty())
        return 0;
    std::uint64_t hash = 1469598103934665603ULL;
    for (std::uint32_t dy = 0; dy < area.height; dy += 4)
        for (std::uint32_t dx = 0; dx < area.width; dx += 4)
            hash = (hash ^ screen.rgb(area.x + dx, area.y + dy)) * 1099511628211ULL;
    return hash;
}

// user + system CPU seconds of a process so far.
double CpuSeconds(int pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double user = 0, system = 0;
    // Fields after the name start at 3 (state); utime is 14, stime 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            user = std::stod(field);
        if (index == 15)
            system = std::stod(field);
    }
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

struct Run
{
    double firstPictureMs = -1;
    double cpuPercent = -1;       // the program's own
    double serverCpuPercent = -1; // the X server's over the same window
    // Over the CPU window, sampled every kSampleMs: the share of samples in
    // which the picture differed from the one before, and how many of the
    // picture's 64 cells changed in at least half of them.
    double movingShare = 0;
    int movingCells = 0;
    // Changes of the picture's part of the screen a second over the window:
    // the pictures shown (the window's own controls left out).
    double shownFps = 0;
    Area picture;
    int tiles = 1;
    // At the file's rate: one file neither slower nor (pictures that are
    // not the file's) faster, allowing for a picture copied to the screen
    // while it is polled, which counts twice; the tiles of the grid change
    // at times of their own, so at least at the file's rate.
    bool played() const
    {
        return movingShare >= 0.8 && shownFps >= 0.8 * kFileFps && (tiles > 1 || shownFps <= 1.25 * kFileFps);
    }
    double totalCpuPercent() const { return cpuPercent >= 0 && serverCpuPercent >= 0 ? cpuPercent + serverCpuPercent : -1; }
};

class Screen
{
public:
    bool start()
    {
        for (int display = 90; display < 140; ++display) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))
                || std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
                continue;
            m_display = ":" + std::to_string(display);
            m_xvfb = std::make_unique<ChildProcess>(
                std::vector<std::string>{"Xvfb", m_display, "-screen", "0",
                                         std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                                         "-fbdir", m_dir.path(), "-nolisten", "tcp"},
                m_dir.file("xvfb.log"));
            for (int i = 0; i < 100; ++i) {
                if (ColouredShare(frameBuffer()) >= 0)
                    return true;
                QThread::msleep(50);
                if (!m_xvfb->running())
                    break;
            }
        }
        return false;
    }
    std::string frameBuffer() const { return m_dir.file("Xvfb_screen0"); }
    const std::string& display() const { return m_display; }
    // The X server draws what the programs send it: its CPU counts for them.
    int serverPid() const { return m_xvfb ? m_xvfb->pid() : -1; }

private:
    CorvaneTest::TempDir m_dir;
    std::string m_display;
    std::unique_ptr<ChildProcess> m_xvfb;
};

// Starts `argv` on the screen, waits for the picture, then measures CPU.
// `afterPicture` runs once the picture shows, before the CPU window; the
// picture is that of `tiles` tiles.
Run Measure(const Screen& screen, std::vector<std::string> argv, const std::string& log,
            const std::function<bool(int)>& afterPicture = {}, int tiles = 1)
{
    Run run;
    run.tiles = tiles;
    argv.insert(argv.begin(), "DISPLAY=" + screen.display());
    argv.insert(argv.begin(), "env");
    QElapsedTimer timer;
    timer.start();
    ChildProcess process(argv, log);
    while (timer.elapsed() < 60000 && process.running()) {
        if (ColouredShare(screen.frameBuffer()) > 0.05) {
            run.firstPictureMs = timer.nsecsElapsed() / 1e6;
            break;
        }
        QThread::msleep(5);
    }
    if (run.firstPictureMs >= 0 && (!afterPicture || afterPicture(process.pid()))) {
        // The picture's part of the screen, once it shows (after the
        // grid's tiles opened, for the four files).
        // The picture's part of the screen, once it has settled (and the
        // grid's tiles opened, for the four files).
        QThread::msleep(500);
        const Area picture = PictureArea(screen.frameBuffer());
        run.picture = picture;
        const double before = CpuSeconds(process.pid());
        const double serverBefore = CpuSeconds(screen.serverPid());
        QElapsedTimer window;
        window.start();
        // The picture must keep moving through the window: a program that
        // stalled after its first picture would look cheap.
        std::vector<std::uint64_t> last = CellSignatures(screen.frameBuffer(), picture);
        std::vector<int> cellChanges(last.size(), 0);
        int samples = 0;
        int changed = 0;
        int shown = 0;
        std::uint64_t lastPicture = AreaSignature(screen.frameBuffer(), picture);
        while (!picture.empty() && window.elapsed() < kCpuWindowMs) {
            // Pictures shown: the picture polled until the next cell sample.
            const qint64 sampleAt = window.elapsed() + kSampleMs;
            while (window.elapsed() < sampleAt) {
                QThread::msleep(kPollMs);
                const std::uint64_t now = AreaSignature(screen.frameBuffer(), picture);
                if (now != 0 && now != lastPicture)
                    ++shown;
                lastPicture = now != 0 ? now : lastPicture;
            }
            const std::vector<std::uint64_t> now = CellSignatures(screen.frameBuffer(), picture);
            if (now.size() != last.size() || now.empty())
                continue;
            ++samples;
            bool any = false;
            for (std::size_t cell = 0; cell < now.size(); ++cell)
                if (now[cell] != last[cell]) {
                    ++cellChanges[cell];
                    any = true;
                }
            changed += any ? 1 : 0;
            last = now;
        }
        const double after = CpuSeconds(process.pid());
        const double serverAfter = CpuSeconds(screen.serverPid());
        const double seconds = window.nsecsElapsed() / 1e9;
        run.shownFps = shown / seconds;
        run.movingShare = samples > 0 ? double(changed) / samples : 0;
        for (int count : cellChanges)
            run.movingCells += samples > 0 && 2 * count >= samples ? 1 : 0;
        if (!picture.empty() && before >= 0 && after >= 0 && process.running()) {
            run.cpuPercent = 100.0 * (after - before) / seconds;
            if (serverBefore >= 0 && serverAfter >= 0)
                run.serverCpuPercent = 100.0 * (serverAfter - serverBefore) / seconds;
        }
    }
    process.stop();
    return run;
}

bool Ffmpeg(const std::string& target)
{
    return CorvaneTest::RunCommand("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 "
                                   "-t 60 -pix_fmt yuv420p -c:v libx264 -an '" + target + "'") == 0;
}

// Whether the player's log says its decoders fell back to key frames only:
// the player does so while the whole machine is over 70 % busy, and a run
// that did is not a comparison with ffplay.
bool KeyFramesOnly(const std::string& log)
{
    std::ifstream file(log);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.find("iframemode true") != std::string::npos;
}

void Report(const char* what, const Run& run, const std::string& log = {})
{
    if (!log.empty() && KeyFramesOnly(log))
        std::printf("  %-20s the machine was over 70 %% busy: the player decoded key frames only\n", what);
    std::printf("  %-20s first picture %6.0f ms, CPU %5.1f %% + X server %5.1f %%, %4.1f pictures/s shown, picture "
                "(%ux%u at %u,%u) moved in %3.0f %% of samples, %2d of its 64 cells moving%s\n",
                what, run.firstPictureMs, run.cpuPercent, run.serverCpuPercent, run.shownFps,
                run.picture.width, run.picture.height, run.picture.x, run.picture.y, 100.0 * run.movingShare,
                run.movingCells, run.played() ? "" : " -- did not play at the file's rate, not counted");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --player-env NAME=VALUE (repeatable): the player's environment for a
    // comparison of its choices (QT_QUICK_BACKEND=opengl: OpenGL drawing).
    std::vector<std::string> playerEnvironment;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--player-env")
            playerEnvironment.push_back(argv[++i]);
    for (const char* program : {"Xvfb", "ffmpeg", "ffplay"})
        if (!CorvaneTest::HaveProgram(program)) {
            std::printf("%s is not installed; no figures\n", program);
            return 0;
        }
    CorvaneTest::TempDir dir;
    const std::string one = dir.file("one");
    const std::string four = dir.file("four");
    std::filesystem::create_directories(one);
    std::filesystem::create_directories(four);
    std::printf("making a 60 s 1080p30 H.264 file ...\n");
    std::fflush(stdout);
    if (!Ffmpeg(one + "/clip.mp4")) {
        std::printf("ffmpeg could not make the file; no figures\n");
        return 1;
    }
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
        std::filesystem::copy_file(one + "/clip.mp4", four + "/" + name);
    Screen screen;
    if (!screen.start()) {
        std::printf("Xvfb did not start; no figures\n");
        return 1;
    }

    // Every frame decoded whatever the machine's load, as ffplay does.
    const auto everyFrame = [&](HookClient& hook, const std::string& tag) {
        if (!hook.connectTo(QString::fromStdString(dir.file("hook-" + tag + ".sock")), std::chrono::seconds(20)))
            return false;
        const QJsonObject reply = hook.send({{"cmd", "invoke"},
                                             {"context", "decoderManager"},
                                             {"method", "setOverloadProtection"},
                                             {"args", QJsonArray{false}}});
        return reply.value(QStringLiteral("ok")).toBool();
    };
    const auto player = [&](const std::string& folder, const std::string& tag, const std::function<bool(int)>& then,
                            int tiles = 1) {
        std::filesystem::remove_all(dir.file("home-" + tag));
        std::filesystem::create_directories(dir.file("home-" + tag));
        std::vector<std::string> command{"HOME=" + dir.file("home-" + tag), "QT_QPA_PLATFORM=xcb",
                                         "CORVANE_TEST_HOOK=" + dir.file("hook-" + tag + ".sock")};
        command.insert(command.end(), playerEnvironment.begin(), playerEnvironment.end());
        command.insert(command.end(), {CORVANE_PLAYER_PROGRAM, "filepath=" + folder});
        return Measure(screen, command, dir.file("player-" + tag + ".log"), then, tiles);
    };
    // The four files in the 2x2 grid: the grid emptied, the four rows
    // opened with a double click each.
    const auto oneTile = [&](int) {
        HookClient hook;
        return everyFrame(hook, "one");
    };
    const auto fourTiles = [&](int) {
        HookClient hook;
        if (!everyFrame(hook, "four"))
            return false;
        hook.send({{"cmd", "invoke"}, {"name", "viewingGrid"}, {"method", "cleanUp"}, {"args", QJsonArray()}});
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
            if (!hook.click(QStringLiteral("fileRow_") + QString::fromLatin1(name), {{"double", true}}))
                return false;
        const bool tiles = HookClient::waitFor(
            [&] { return hook.get(QStringLiteral("viewingGrid"), QStringLiteral("itemCount")).toInt() == 4; },
            std::chrono::seconds(10));
        // The new tiles' decoders start before CPU is counted.
        QThread::msleep(3000);
        return tiles;
    };
    const auto player4 = [&](const std::string& folder, const std::string& tag, const std::function<bool(int)>& then) {
        return player(folder, tag, then, 4);
    };

    // CPU: the program's with the X server's, and the program's alone.
    std::vector<double> playerCpu, ffplayCpu, gridCpu, playerStart, ffplayStart, playerOwn, ffplayOwn, gridOwn;
    for (int round = 0; round < kRounds; ++round) {
        for (int side : BenchRounds::Rotation(3, round)) {
            if (side == 0) {
                const Run run = player(one, "one", oneTile);
                Report("player, one file", run, dir.file("player-one.log"));
                if (run.firstPictureMs >= 0)
                    playerStart.push_back(run.firstPictureMs);
                if (run.totalCpuPercent() >= 0 && run.played()) {
                    playerCpu.push_back(run.totalCpuPercent());
                    playerOwn.push_back(run.cpuPercent);
                }
            } else if (side == 1) {
                // A fresh home as the player gets: neither side finds the
                // shader and program caches of an earlier run.
                std::filesystem::remove_all(dir.file("home-ffplay"));
                std::filesystem::create_directories(dir.file("home-ffplay"));
                const Run run = Measure(screen,
                                        {"HOME=" + dir.file("home-ffplay"), "ffplay", "-loglevel", "error", "-an",
                                         "-x", "1280", "-y", "720", one + "/clip.mp4"},
                                        dir.file("ffplay.log"));
                Report("ffplay", run);
                if (run.firstPictureMs >= 0)
                    ffplayStart.push_back(run.firstPictureMs);
                if (run.totalCpuPercent() >= 0 && run.played()) {
                    ffplayCpu.push_back(run.totalCpuPercent());
                    ffplayOwn.push_back(run.cpuPercent);
                }
            } else {
                const Run run = player4(four, "four", fourTiles);
                Report("player, four files", run, dir.file("player-four.log"));
                if (run.totalCpuPercent() >= 0 && run.played()) {
                    gridCpu.push_back(run.totalCpuPercent());
                    gridOwn.push_back(run.cpuPercent);
                }
            }
        }
    }
    if (playerCpu.empty() || ffplayCpu.empty() || gridCpu.empty()) {
        std::printf("a side never kept playing through its CPU window; no CPU ratio\n");
        return 1;
    }
    const auto p = BenchRounds::SpreadOf(playerCpu);
    const auto f = BenchRounds::SpreadOf(ffplayCpu);
    const auto g = BenchRounds::SpreadOf(gridCpu);
    const auto ps = BenchRounds::SpreadOf(playerStart);
    const auto fs = BenchRounds::SpreadOf(ffplayStart);
    std::printf("load %s, %d rounds, CPU over %d s once the picture shows\n", BenchRounds::LoadAverage().c_str(),
                kRounds, kCpuWindowMs / 1000);
    std::printf("CPU %% with the X server's: player %s, ffplay %s, ratio %.2f (aim <= 1.0)\n",
                BenchRounds::Text(p, "%.1f").c_str(), BenchRounds::Text(f, "%.1f").c_str(),
                f.median > 0 ? p.median / f.median : -1.0);
    const auto po = BenchRounds::SpreadOf(playerOwn);
    const auto fo = BenchRounds::SpreadOf(ffplayOwn);
    std::printf("CPU %% of the programs alone: player %s, ffplay %s, ratio %.2f\n", BenchRounds::Text(po, "%.1f").c_str(),
                BenchRounds::Text(fo, "%.1f").c_str(), fo.median > 0 ? po.median / fo.median : -1.0);
    std::printf("first picture ms: player %s, ffplay %s, ratio %.2f (aim <= 1.0)\n",
                BenchRounds::Text(ps, "%.0f").c_str(), BenchRounds::Text(fs, "%.0f").c_str(),
                fs.median > 0 ? ps.median / fs.median : -1.0);
    std::printf("CPU %% (with the X server's) of four files in the 2x2 grid: %s, ratio to one %.2f (aim <= 4.0)\n",
                BenchRounds::Text(g, "%.1f").c_str(), p.median > 0 ? g.median / p.median : -1.0);
    return 0;
}
