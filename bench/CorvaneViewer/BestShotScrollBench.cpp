// BestShotScrollBench: 10,000 person results of 640 x 360 from two recorders
// scrolled from top to bottom in the object search's tile page (the real
// BestShotViewModel over the bridge's stand-in core, whose snapshot answer
// serves one local JPEG of 640 x 360 per URL, and the page's QML with its
// tiles), beside the same picture scrolled in a bare QML Flow of Image items
// (one file URL per result, so that no two share the pixmap cache).
//
// Both sides step the view by two tile rows (416 px) per frame at 60 frames
// a second and load 60 pictures first, then 20 more each time the bottom is
// reached (after the page's 50 ms delay). A side is done when it stands at
// the bottom with all 10,000 pictures shown; that is checked before any
// figure: the page makes items only for tiles near the shown part, so each
// frame notes the tiles on screen with their picture (an item crossing the
// viewport whose image item holds the decoded picture), and every result
// must have been seen so; the Flow keeps every Image item, which must all be
// Ready. The per-frame check's own CPU time is left out of the figure.
// Figures per side: the GUI thread's CPU time (procfs) per wall second of the
// scroll, and (RSS when 1,000 pictures are shown - RSS before the first) /
// 1,000. Each side runs in a process of its own under one Xvfb with Mesa's
// software OpenGL; three rounds, the order turned each round.
//
//     taskset -c 10,11 build/bench/bench/bench_BestShotScrollBench [--results N] [--timeout S]

#include "ObjectSearchRig.h"

#include "../CorvaneMediaFramework/BenchRounds.h"

#include <BestShotItemModel.h>
#include <BestShotListModel.h>
#include <BestShotViewModel.h>
#include <ImageItem.h>
#include <Locale/QLocaleManager.h>
#include <ObjectSearchRegistration.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtQml>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ObjectSearchTest;

int kResults = 10000; // --results N for a shorter run
constexpr int kMemoryTiles = 1000;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
double kTimeoutMs = 600000; // --timeout S: a side's scroll stops there, unfinished

// The GUI (main) thread's user + system time in ms, from procfs.
double GuiThreadCpuMs()
{
    std::ifstream in("/proc/self/task/" + std::to_string(getpid()) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::atof(field.c_str());
        if (i == 15) {
            stime = std::atof(field.c_str());
            break;
        }
    }
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

// This thread's CPU time in ms, finely (for what is left out of the figure).
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

double RssBytes()
{
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return static_cast<double>(resident) * sysconf(_SC_PAGESIZE);
}

// A 640 x 360 picture with detail, as a camera's best shot has.
QByteArray Picture()
{
    QImage picture(640, 360, QImage::Format_RGB888);
    QRandomGenerator random(47);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x + y) & 255, (x * 3 + (random.generate() & 31)) & 255, (y * 2) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 85);
    return bytes;
}

const char* kTileHarness = R"(
import QtQuick 2.15
import "qrc:/Qml/View/Popup/EventSearch"
Item {
    id: root
    property var tileView: null
    property var bar: null // the page's scroll bar
    ObjectSearchTilePage { id: page; objectName: "page"; anchors.fill: parent; tileView: root.tileView; pagesMore: true }
    function step() {
        var total = tileView.viewHeight
        if (total <= height)
            return false
        var next = Math.min(1 - bar.size, page.position + 416 / total)
        page.position = next
        return next >= 1 - bar.size - 0.000001
    }
}
)";

const char* kFlowHarness = R"(
import QtQuick 2.15
Item {
    id: root
    property url picture
    property int total: 0
    property int ready: 0
    ListModel { id: shots }
    function addPage(count) {
        var first = shots.count
        for (var i = 0; i < count && first + i < total; ++i)
            shots.append({ n: first + i })
    }
    Timer { id: more; interval: 50; onTriggered: root.addPage(20) }
    Flickable {
        id: area
        anchors.fill: parent
        interactive: false
        clip: true
        contentWidth: width
        contentHeight: flow.height
        Flow {
            id: flow
            objectName: "flow"
            width: area.width
            spacing: 8
            Repeater {
                model: shots
                Image {
                    width: 355
                    height: 200
                    asynchronous: true
                    source: root.picture + "?n=" + model.n
                    onStatusChanged: if (status === Image.Ready) root.ready++
                }
            }
        }
    }
    function step() {
        if (shots.count === 0)
            addPage(60)
        var bottom = Math.max(0, area.contentHeight - area.height)
        area.contentY = Math.min(bottom, area.contentY + 416)
        var atBottom = area.contentY >= bottom
        if (atBottom && shots.count < total && !more.running)
            more.start()
        return atBottom && shots.count >= total
    }
}
)";

struct Figures
{
    double busy = -1;         // GUI thread CPU ms per wall ms
    double bytesPerTile = -1; // RSS growth per picture shown
    double wallMs = -1;
    int shown = 0;
    double checkMs = 0; // CPU of the per-frame check, left out of `busy`
};

std::unique_ptr<QQuickWindow> Show(QQmlEngine& engine, const char* qml, std::unique_ptr<QObject>& root)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Harness.qml")));
    root.reset(component.create());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
        std::fprintf(stderr, "%s\n", component.errorString().toLocal8Bit().constData());
        return nullptr;
    }
    auto window = std::make_unique<QQuickWindow>();
    window->resize(kWidth, kHeight);
    item->setParentItem(window->contentItem());
    item->setSize(QSizeF(kWidth, kHeight));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// Steps the harness at 60 frames a second until it stands at the bottom and
// `done` says all is shown; `sample` runs each frame before the step (the
// memory figure, the check of what is shown).
bool Scroll(QObject* root, const std::function<bool()>& done, const std::function<void()>& sample,
            const std::function<int()>& progress, Figures& figures)
{
    bool finished = false;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(1000 / 60);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        QVariant atBottom;
        // What the last frame showed is noted before the step moves on.
        const double before = ThreadCpuMs();
        sample();
        figures.checkMs += ThreadCpuMs() - before;
        QMetaObject::invokeMethod(root, "step", Q_RETURN_ARG(QVariant, atBottom));
        if (atBottom.toBool() && done())
            finished = true;
    });
    QElapsedTimer wall;
    const double cpu0 = GuiThreadCpuMs();
    wall.start();
    frames.start();
    QTimer report;
    report.setInterval(10000);
    QObject::connect(&report, &QTimer::timeout,
                     [&] { std::fprintf(stderr, "  %.0f s: %d shown\n", wall.elapsed() / 1000.0, progress()); });
    report.start();
    // Waits for events between frames: processEvents with a time limit drops
    // WaitForMoreEvents and would spin, and the spin would count as busy.
    QEventLoop loop;
    while (!finished && wall.elapsed() < kTimeoutMs)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    frames.stop();
    figures.wallMs = wall.elapsed();
    figures.busy = (GuiThreadCpuMs() - cpu0 - figures.checkMs) / figures.wallMs;
    return finished;
}

std::vector<MetaAttribute> Results()
{
    std::vector<MetaAttribute> results;
    for (int i = 0; i < kResults; ++i)
        results.push_back(Result(i % 2 ? "rec-2" : "rec-1", 1 + i % 4, 1714557600000 - i * 1000LL));
    return results;
}

int RunTiles(const QByteArray& jpeg)
{
    Corvane::Viewer::RegisterObjectSearchTypes();
    Rig rig;
    const std::vector<unsigned char> bytes(jpeg.begin(), jpeg.end());
    rig.ServeSnapshots([&bytes](const std::string&) { return bytes; });
    BestShotViewModel view(rig.bridge.get());
    view.setViewWidth(kWidth - 12);
    int opened = 0, closed = 0;
    QObject::connect(&view, &BestShotViewModel::openLoading, [&] { ++opened; });
    QObject::connect(&view, &BestShotViewModel::closeLoading, [&] { ++closed; });

    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    auto window = Show(engine, kTileHarness, root);
    if (!window)
        return 1;
    root->setProperty("tileView", QVariant::fromValue(&view));
    root->setProperty("bar", QVariant::fromValue(root->findChild<QObject*>(QStringLiteral("objectSearchTileScrollBar"))));
    QTest::qWait(200);

    Figures figures;
    const double rss0 = RssBytes();
    const QImage placeholder = BestShotItemModel::Placeholder();
    const auto& tiles = view.bestShotListModel()->items();
    // Decoded at the tile's size: 640 x 360 into 353 x 198 (the tile less
    // its frame).
    auto pictured = [&](const QImage& image) { return image != placeholder && image.width() >= 350; };
    auto flickable = [&]() -> QQuickItem* {
        QQuickItem* bar = root->findChild<QQuickItem*>(QStringLiteral("objectSearchTileScrollBar"));
        return bar ? bar->parentItem() : nullptr;
    }();
    QQuickItem* content = flickable ? flickable->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content) {
        std::fprintf(stderr, "the page's content item was not found\n");
        return 1;
    }
    std::vector<char> seen(kResults, 0);
    int seenCount = 0;
    int mostItems = 0;
    // The tiles on screen with their picture, noted each frame.
    auto note = [&] {
        const double top = flickable->property("contentY").toDouble();
        const double bottom = top + flickable->height();
        int items = 0;
        for (QQuickItem* item : content->childItems()) {
            const QString name = item->objectName();
            if (!name.startsWith(QLatin1String("bestShotItem_")))
                continue;
            ++items;
            if (!item->isVisible() || item->y() + item->height() <= top || item->y() >= bottom)
                continue;
            const int sequence = name.midRef(13).toInt();
            if (sequence < 0 || sequence >= kResults || seen[sequence])
                continue;
            QQuickItem* image = nullptr;
            for (QQuickItem* child : item->childItems())
                if (child->objectName() == QLatin1String("bestShotImage"))
                    image = child;
            if (image && pictured(image->property("image").value<QImage>())) {
                seen[sequence] = 1;
                ++seenCount;
            }
        }
        mostItems = std::max(mostItems, items);
    };
    view.setData(Results());
    const bool finished = Scroll(
        root.get(),
        [&] { return view.remainingCount() == 0 && opened == closed && tiles.size() == kResults; },
        [&] {
            if (figures.bytesPerTile < 0 && tiles.size() >= kMemoryTiles && opened == closed)
                figures.bytesPerTile = (RssBytes() - rss0) / tiles.size();
            note();
        },
        [&] {
            QObject* bar = root->findChild<QObject*>(QStringLiteral("objectSearchTileScrollBar"));
            std::fprintf(stderr, "  open %d closed %d height %d pos %.6f visual %.6f items %d seen %d\n", opened, closed,
                         view.viewHeight(), bar ? bar->property("position").toDouble() : -1,
                         bar ? bar->property("visualSize").toDouble() : -1, mostItems, seenCount);
            return tiles.size();
        }, figures);
    note();
    // The work checked: every result a tile with its picture, each seen on
    // screen with it.
    int decoded = 0;
    for (const BestShotItemModel* tile : tiles)
        decoded += pictured(tile->displayImage());
    figures.shown = std::min(decoded, seenCount);
    std::fprintf(stderr, "  tiles %d, decoded %d, seen on screen %d, at most %d tile items\n",
                 static_cast<int>(tiles.size()), decoded, seenCount, mostItems);
    std::printf("RESULT tiles %d %.4f %.0f %.0f %d\n", finished, figures.busy, figures.bytesPerTile, figures.wallMs,
                figures.shown);
    return 0;
}

int RunFlow(const QString& file)
{
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    auto window = Show(engine, kFlowHarness, root);
    if (!window)
        return 1;
    root->setProperty("picture", QUrl::fromLocalFile(file));
    root->setProperty("total", kResults);
    QTest::qWait(200);

    Figures figures;
    const double rss0 = RssBytes();
    auto ready = [&] { return root->property("ready").toInt(); };
    const bool finished = Scroll(
        root.get(), [&] { return ready() >= kResults; },
        [&] {
            if (figures.bytesPerTile < 0 && ready() >= kMemoryTiles)
                figures.bytesPerTile = (RssBytes() - rss0) / ready();
        },
        ready, figures);
    int images = 0;
    if (auto* flow = root->findChild<QQuickItem*>(QStringLiteral("flow")))
        for (QQuickItem* item : flow->childItems())
            images += item->property("status").toInt() == 1 && item->isVisible();
    figures.shown = images;
    std::printf("RESULT flow %d %.4f %.0f %.0f %d\n", finished, figures.busy, figures.bytesPerTile, figures.wallMs,
                figures.shown);
    return 0;
}

struct SideRun
{
    bool ok = false;
    Figures figures;
};

SideRun RunChild(const QString& side, const QString& file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--side"), side, file, QStringLiteral("--results"), QString::number(kResults),
                 QStringLiteral("--timeout"), QString::number(static_cast<int>(kTimeoutMs / 1000))});
    SideRun run;
    if (!child.waitForFinished(static_cast<int>(kTimeoutMs) + 60000))
        child.kill();
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT "))
            continue;
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 7)
            continue;
        run.figures.busy = f[3].toDouble();
        run.figures.bytesPerTile = f[4].toDouble();
        run.figures.wallMs = f[5].toDouble();
        run.figures.shown = f[6].toInt();
        run.ok = f[2] == "1" && run.figures.shown == kResults;
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    // One Xvfb for the whole run, with Mesa's software OpenGL.
    if (std::getenv("DISPLAY") == nullptr || !*std::getenv("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1920x1080x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--results") == 0)
            kResults = std::max(kMemoryTiles, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--timeout") == 0)
            kTimeoutMs = std::max(10, std::atoi(argv[i + 1])) * 1000.0;
    if (argc >= 4 && std::strcmp(argv[1], "--side") == 0) {
        QGuiApplication app(argc, argv);
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray jpeg = file.readAll();
        return std::strcmp(argv[2], "tiles") == 0 ? RunTiles(jpeg) : RunFlow(file.fileName());
    }

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("bestshot.jpg"));
    {
        QFile out(picture);
        out.open(QIODevice::WriteOnly);
        out.write(Picture());
    }
    std::printf("%d person results of 640 x 360 from two recorders, tile height 200, %dx%d window, "
                "two rows a frame at 60 frames/s\n",
                kResults, kWidth, kHeight);
    const std::vector<QString> sides{QStringLiteral("tiles"), QStringLiteral("flow")};
    std::map<QString, std::vector<double>> busy, bytes, wall;
    bool allOk = true;
    for (int round = 0; round < 3; ++round) {
        for (int index : BenchRounds::Rotation(2, round)) {
            const SideRun run = RunChild(sides[index], picture);
            std::printf("round %d %-5s checked=%d shown=%d busy=%.3f bytes/picture=%.0f wall=%.1f s\n", round + 1,
                        qPrintable(sides[index]), run.ok, run.figures.shown, run.figures.busy, run.figures.bytesPerTile,
                        run.figures.wallMs / 1000);
            std::fflush(stdout);
            if (!run.ok) {
                allOk = false;
                continue;
            }
            busy[sides[index]].push_back(run.figures.busy * 100);
            bytes[sides[index]].push_back(run.figures.bytesPerTile);
            wall[sides[index]].push_back(run.figures.wallMs / 1000);
        }
    }
    const double limit = 1.5 * 640 * 360 * 4;
    std::printf("\nload average: %s\n", BenchRounds::LoadAverage().c_str());
    std::printf("GUI thread busy %%  tiles %s   flow %s   (limit 50)\n",
                BenchRounds::Text(BenchRounds::SpreadOf(busy["tiles"]), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(busy["flow"]), "%.1f").c_str());
    std::printf("bytes per picture  tiles %s   flow %s   (limit %.0f)\n",
                BenchRounds::Text(BenchRounds::SpreadOf(bytes["tiles"]), "%.0f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(bytes["flow"]), "%.0f").c_str(), limit);
    std::printf("scroll wall s      tiles %s   flow %s\n",
                BenchRounds::Text(BenchRounds::SpreadOf(wall["tiles"]), "%.1f").c_str(),
                BenchRounds::Text(BenchRounds::SpreadOf(wall["flow"]), "%.1f").c_str());
    if (!allOk)
        std::printf("a side did not show all %d pictures within %.0f s in some round: its figures are left out\n",
                    kResults, kTimeoutMs / 1000);
    return allOk ? 0 : 1;
}
