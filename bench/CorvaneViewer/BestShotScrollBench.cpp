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
// With --emulator the tile side runs over the real core (in this process,
// through the bridge) against two emulated recorders on loopback, each with
// half the results of the seeded AI fixture (each ImageURL a JPEG of its
// result's resolution: 640 x 360, 480 x 360 or 320 x 240). The search is run
// to its end first, then the page scrolls as above, fetching its best shots
// from the recorders through the core. After the scroll both recorders'
// journals are checked: every best-shot URL fetched exactly once, never more
// than one best-shot request in flight on a recorder, and the results pages
// asked for one after another (each ResultFromIndex once, in order, each
// page arriving after the one before). The Flow side is unchanged.
//
//     taskset -c 10,11 build/bench/bench/bench_BestShotScrollBench [--results N] [--timeout S] [--rounds N] [--emulator]

#include "ObjectSearchRig.h"

#include "../CorvaneMediaFramework/BenchRounds.h"

#include <Interfaces/ICoreService.h>
#include <QCoreServiceReply.h>
#include <Requests/ServiceDeviceRequests.h>
#include <TestSupport.h>
#include <ViewerCoreRig.h>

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
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <utility>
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
bool kEmulator = false;      // --emulator: the tiles over the real core and two emulated recorders
int kRounds = 3;             // --rounds N when time is short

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

// Scrolls the tile page of `results` over `bridge`; false when the page
// could not be shown.
bool ScrollTiles(QCoreServiceManager* bridge, const std::vector<MetaAttribute>& results, bool& finished,
                 Figures& figures)
{
    BestShotViewModel view(bridge);
    view.setViewWidth(kWidth - 12);
    int opened = 0, closed = 0;
    QObject::connect(&view, &BestShotViewModel::openLoading, [&] { ++opened; });
    QObject::connect(&view, &BestShotViewModel::closeLoading, [&] { ++closed; });

    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    auto window = Show(engine, kTileHarness, root);
    if (!window)
        return false;
    root->setProperty("tileView", QVariant::fromValue(&view));
    root->setProperty("bar", QVariant::fromValue(root->findChild<QObject*>(QStringLiteral("objectSearchTileScrollBar"))));
    QTest::qWait(200);

    const double rss0 = RssBytes();
    const QImage placeholder = BestShotItemModel::Placeholder();
    const auto& tiles = view.bestShotListModel()->items();
    // Decoded at the tile's size: 640 x 360 into 353 x 198 (the tile less
    // its frame).
    // The recorders' 480 x 360 and 320 x 240 pictures fill the tile's height.
    auto pictured = [&](const QImage& image) {
        return !image.isNull() && image != placeholder
            && (image.width() >= 350 || (kEmulator && image.height() >= 190));
    };
    auto flickable = [&]() -> QQuickItem* {
        QQuickItem* bar = root->findChild<QQuickItem*>(QStringLiteral("objectSearchTileScrollBar"));
        return bar ? bar->parentItem() : nullptr;
    }();
    QQuickItem* content = flickable ? flickable->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content) {
        std::fprintf(stderr, "the page's content item was not found\n");
        return false;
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
    view.setData(results);
    finished = Scroll(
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
    return true;
}

int RunTiles(const QByteArray& jpeg)
{
    Corvane::Viewer::RegisterObjectSearchTypes();
    Rig rig;
    const std::vector<unsigned char> bytes(jpeg.begin(), jpeg.end());
    rig.ServeSnapshots([&bytes](const std::string&) { return bytes; });
    bool finished = false;
    Figures figures;
    if (!ScrollTiles(rig.bridge.get(), Results(), finished, figures))
        return 1;
    std::printf("RESULT tiles %d %.4f %.0f %.0f %d\n", finished, figures.busy, figures.bytesPerTile, figures.wallMs,
                figures.shown);
    return 0;
}

std::vector<QJsonObject> Journal(const std::string& path)
{
    std::vector<QJsonObject> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        if (document.isObject())
            lines.push_back(document.object());
    }
    return lines;
}

// One recorder's journal: each best shot once, at most one in flight, the
// results pages one after another. `fetched` counts its best shots.
bool JournalChecked(const std::string& device, const std::string& path, int hits, int pageSize, int& fetched)
{
    std::set<QString> names;
    int shots = 0, most = 0;
    std::vector<QJsonObject> pages;
    for (const QJsonObject& entry : Journal(path)) {
        if (entry.contains(QLatin1String("bestshot"))) {
            ++shots;
            names.insert(entry.value(QLatin1String("bestshot")).toString());
            most = std::max(most, entry.value(QLatin1String("bestshotInFlight")).toInt());
        }
        if (entry.contains(QLatin1String("resultFromIndex")))
            pages.push_back(entry);
    }
    std::sort(pages.begin(), pages.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QLatin1String("seq")).toDouble() < b.value(QLatin1String("seq")).toDouble();
    });
    bool inOrder = static_cast<int>(pages.size()) == (hits + pageSize - 1) / pageSize;
    std::set<int> connections;
    std::string order;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int first = pages[i].value(QLatin1String("resultFromIndex")).toString().toInt();
        order += (i ? "," : "") + std::to_string(first);
        // ResultFromIndex counts from 1.
        inOrder = inOrder && first == 1 + static_cast<int>(i) * pageSize;
        if (i > 0)
            inOrder = inOrder
                && pages[i].value(QLatin1String("arrivalMs")).toDouble()
                    >= pages[i - 1].value(QLatin1String("arrivalMs")).toDouble();
        connections.insert(pages[i].value(QLatin1String("conn")).toInt());
    }
    fetched = shots;
    const bool once = shots == static_cast<int>(names.size()) && shots == hits;
    std::fprintf(stderr,
                 "  %s journal: %d best shots, %d distinct (of %d results), at most %d in flight; "
                 "%d results pages (from %s) on %d connection(s), %s\n",
                 device.c_str(), shots, static_cast<int>(names.size()), hits, most, static_cast<int>(pages.size()),
                 order.c_str(), static_cast<int>(connections.size()), inOrder ? "one after another" : "NOT in order");
    return once && most <= 1 && inOrder;
}

// The tile page over the real core against two emulated recorders.
int RunTilesOnCore()
{
    using namespace Corvane;
    using namespace Corvane::Core;
    using namespace Corvane::Device;
    using CorvaneTest::ViewerCoreRig;
    Corvane::Viewer::RegisterObjectSearchTypes();
    const int hits = kResults / 2;
    constexpr int kPageSize = 100;
    const std::vector<std::string> aiArgs{"--ai-search-types", "PersonSearch", "--ai-seed", "47", "--ai-hits",
                                          std::to_string(hits), "--ai-max-results", std::to_string(kPageSize)};
    CorvaneTest::TempDir journals;
    ViewerCoreRig::Options options;
    options.channels = 4;
    options.emulatorArgs = aiArgs;
    options.emulatorArgs.insert(options.emulatorArgs.end(), {"--journal", journals.file("rec-1.jsonl")});
    ViewerCoreRig rig(options);
    if (!rig.start()) {
        std::fprintf(stderr, "the rig did not start: %s\n%s\n", rig.error().c_str(), rig.logs().c_str());
        return 1;
    }
    // The second recorder: the same fixture in a folder of its own.
    const std::string fixture = journals.file("fixture-2");
    std::filesystem::copy(rig.dir().file("fixture"), fixture, std::filesystem::copy_options::recursive);
    // A device of its own: its serial number and MAC addresses differ.
    for (const char* name : {"/system.deviceinfo.txt", "/network.interface.txt"}) {
        std::string text = CorvaneTest::ReadFile(fixture + name);
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"CRN0000016", "CRN0000017"}, {"02:00:00:AB:CD:EF", "02:00:00:AB:CE:EF"},
                 {"02:00:00:ab:cd:f0", "02:00:00:ab:ce:f0"}, {"Lobby Recorder", "Yard Recorder"}})
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        CorvaneTest::WriteFile(fixture + name, text);
    }
    const int port = CorvaneTest::FreeTcpPort();
    std::vector<std::string> emulator{"/usr/bin/python3", CorvaneTest::SourceDir() + "/tests/emulator/emulator.py",
                                      "--host", "127.0.0.1", "--port", std::to_string(port), "--user",
                                      ViewerCoreRig::kDeviceUser, "--password-file", rig.dir().file("password"),
                                      "--device-fixture", fixture, "--session-keys", "unique", "--journal",
                                      journals.file("rec-2.jsonl")};
    emulator.insert(emulator.end(), aiArgs.begin(), aiArgs.end());
    CorvaneTest::ChildProcess second(emulator, journals.file("emulator-2.log"));
    if (!CorvaneTest::WaitForPort("127.0.0.1", port, std::chrono::seconds(15))) {
        std::fprintf(stderr, "the second emulator did not start\n");
        return 1;
    }
    auto add = std::make_shared<AddDeviceRequest>();
    add->deviceID = "rec-2";
    add->connectionInfo.host = "127.0.0.1";
    add->connectionInfo.httpPort = static_cast<std::uint16_t>(port);
    add->connectionInfo.user = ViewerCoreRig::kDeviceUser;
    add->connectionInfo.password = ViewerCoreRig::kDevicePassword;
    const auto added = rig.ask(&ICoreService::AddDevice, add, std::chrono::seconds(60));
    if (!added || !added->isSuccess()) {
        std::fprintf(stderr, "adding the second recorder failed: %d\n",
                     added ? static_cast<int>(added->errorCode()) : -1);
        return 1;
    }

    // The person search on both, to its end.
    std::vector<MetaAttribute> results;
    int finishedDevices = 0;
    bool failed = false;
    QElapsedTimer searchWall;
    searchWall.start();
    for (const char* device : {"rec-1", "rec-2"}) {
        auto request = std::make_shared<DeviceMetaAttributeSearchRequest>();
        request->deviceID = device;
        for (int channel = 1; channel <= options.channels; ++channel)
            request->channelIDList.push_back(ViewerCoreRig::channelId(channel));
        request->fromDate = 1714521600000LL - 86400000LL;
        request->toDate = 1714521600000LL + 7 * 86400000LL;
        request->classType = static_cast<int>(AiClassType::Person);
        rig.bridge()->RequestToCoreService(
            &ICoreService::DeviceMetaAttributeSearch, rig.receiver(), request,
            [&](const QCoreServiceReplyPtr& answer) {
                auto piece = answer ? answer->As<DeviceMetaAttributeSearchResponse>() : nullptr;
                if (!piece || piece->isFailed()) {
                    failed = true;
                    ++finishedDevices;
                    return;
                }
                results.insert(results.end(), piece->results.begin(), piece->results.end());
                if (piece->results.empty() || !piece->isContinue)
                    ++finishedDevices;
            });
    }
    ViewerCoreRig::WaitFor([&] { return finishedDevices == 2; }, std::chrono::seconds(600));
    std::fprintf(stderr, "  search: %d results in %.1f s%s\n", static_cast<int>(results.size()),
                 searchWall.elapsed() / 1000.0, failed ? " (a device failed)" : "");
    if (static_cast<int>(results.size()) != kResults) {
        std::fprintf(stderr, "the search gave %d results, not %d\n", static_cast<int>(results.size()), kResults);
        return 1;
    }
    // Newest first, as the search page hands them over.
    std::stable_sort(results.begin(), results.end(),
                     [](const MetaAttribute& a, const MetaAttribute& b) { return a.deviceTime > b.deviceTime; });

    bool finished = false;
    Figures figures;
    if (!ScrollTiles(rig.bridge(), results, finished, figures))
        return 1;
    // The best shots of the last frames are in by now (the page is done);
    // the journals are read once the recorders have written them.
    QTest::qWait(500);
    int fetched1 = 0, fetched2 = 0;
    const bool first = JournalChecked("rec-1", journals.file("rec-1.jsonl"), hits, kPageSize, fetched1);
    const bool other = JournalChecked("rec-2", journals.file("rec-2.jsonl"), hits, kPageSize, fetched2);
    const bool journalOk = first && other;
    std::printf("RESULT tiles %d %.4f %.0f %.0f %d %d\n", finished && journalOk, figures.busy,
                figures.bytesPerTile, figures.wallMs, figures.shown, journalOk);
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
    int journal = -1; // the recorders' journals checked (--emulator): 1 passed, 0 failed
    Figures figures;
};

SideRun RunChild(const QString& side, const QString& file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--side"), side, file, QStringLiteral("--results"), QString::number(kResults),
                          QStringLiteral("--timeout"), QString::number(static_cast<int>(kTimeoutMs / 1000))};
    if (kEmulator)
        arguments << QStringLiteral("--emulator");
    child.start(QCoreApplication::applicationFilePath(), arguments);
    SideRun run;
    // The emulator side starts a core and two recorders and searches first.
    if (!child.waitForFinished(static_cast<int>(kTimeoutMs) + (kEmulator ? 900000 : 60000)))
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
        run.journal = f.size() < 8 ? -1 : f[7].toInt();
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
        else if (std::strcmp(argv[i], "--rounds") == 0)
            kRounds = std::max(1, std::atoi(argv[i + 1]));
    for (int i = 1; i < argc; ++i)
        kEmulator = kEmulator || std::strcmp(argv[i], "--emulator") == 0;
    kResults += kResults % 2; // half from each recorder
    if (argc >= 4 && std::strcmp(argv[1], "--side") == 0) {
        QGuiApplication app(argc, argv);
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray jpeg = file.readAll();
        if (std::strcmp(argv[2], "tiles") != 0)
            return RunFlow(file.fileName());
        return kEmulator ? RunTilesOnCore() : RunTiles(jpeg);
    }

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("bestshot.jpg"));
    {
        QFile out(picture);
        out.open(QIODevice::WriteOnly);
        out.write(Picture());
    }
    std::printf("%d person results from two recorders (%s), tile height 200, %dx%d window, "
                "two rows a frame at 60 frames/s\n",
                kResults,
                kEmulator ? "tiles: real core, two emulated recorders, 640x360/480x360/320x240; flow: one 640x360 file"
                          : "640 x 360, the stand-in core",
                kWidth, kHeight);
    const std::vector<QString> sides{QStringLiteral("tiles"), QStringLiteral("flow")};
    std::map<QString, std::vector<double>> busy, bytes, wall;
    bool allOk = true;
    for (int round = 0; round < kRounds; ++round) {
        for (int index : BenchRounds::Rotation(2, round)) {
            const SideRun run = RunChild(sides[index], picture);
            std::printf("round %d %-5s checked=%d shown=%d busy=%.3f bytes/picture=%.0f wall=%.1f s%s\n", round + 1,
                        qPrintable(sides[index]), run.ok, run.figures.shown, run.figures.busy, run.figures.bytesPerTile,
                        run.figures.wallMs / 1000,
                        run.journal < 0 ? "" : run.journal ? " journals=ok" : " journals=FAILED");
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
