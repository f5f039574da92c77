// Exported files with the real program: exports started from the export
// dialog of the recorder's timeline (its range typed in, KVX signed and
// protected, then MKV) fill the progress window; the signed .kvx shows up in
// the resource tree's local files, where "Verify signature" turns it
// Verifying, then Authenticated, in the tree and on its tile; the
// password-protected .kvx plays once its password is typed; a legacy .qel
// (made by the test generator, with masks) plays with its masks where the
// file puts them: solid colours in the seconds whose mask records say so,
// mosaic in the others, the rest of the picture untouched.

#include "ResourcePanel.h"
#include "DevicePeers.h"
#include "TilePictures.h"
#include "ViewerSession.h"

#include <SignatureVerifier/KvxLayout.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <cstdlib>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr const char* kFilePassword = "Harbour-7";
// 2023-11-14 22:13:20 UTC and twenty seconds from there.
constexpr std::int64_t kStartMs = 1700000000000;
constexpr std::int64_t kLengthMs = 20000;
// Item states of the tree's local files.
constexpr int kLocalFileRoot = 16;
constexpr int kLocalDirectory = 17;
constexpr int kLocalFile = 18;
constexpr int kAuthenticated = 4;
constexpr int kVerifying = 7;

// The legacy file's masks, as fractions of its picture: a fixed mask over
// the lower right quarter (a single key, so always shown) and rectangles
// after every key frame at (0.1, 0.1, 0.2, 0.2) and (0, 0, 0.05, 0.05).
const QRectF kQuarterMask(0.5, 0.5, 0.5, 0.5);
const QRectF kFrameMask(0.1, 0.1, 0.2, 0.2);
// Painted solid: fixed masks blue, the key frames' own rectangles green.
const QColor kFixedColour(7, 56, 241);
const QColor kFrameColour(15, 171, 0);

// What a file really holds, by its bytes and not its name: "kvx" when it
// opens with our container's offset index (its info section first, frames
// after it, every section inside the file), "matroska" when it opens with
// the EBML header and ffprobe reads it as Matroska. `sections` gets the
// .kvx's section ids.
std::string ContainerOf(const QString& path, std::set<std::int32_t>* sections)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "unreadable";
    const QByteArray bytes = file.readAll();
    const auto i32 = [&](std::int64_t at) { return qFromBigEndian<qint32>(bytes.constData() + at); };
    const auto i64 = [&](std::int64_t at) { return qFromBigEndian<qint64>(bytes.constData() + at); };
    if (bytes.size() >= Corvane::Kvx::IndexSize) {
        const std::int32_t count = i32(0);
        std::map<std::int32_t, std::pair<std::int64_t, std::int64_t>> found;
        bool inside = count > 0 && count <= Corvane::Kvx::MaxIndexEntries;
        for (std::int32_t i = 0; inside && i < count; ++i) {
            const std::int64_t entry = 4 + Corvane::Kvx::IndexEntrySize * i;
            const std::int64_t start = i64(entry + 4);
            const std::int64_t end = i64(entry + 12);
            inside = start >= Corvane::Kvx::IndexSize && start <= end && end <= bytes.size();
            found[i32(entry)] = {start, end};
        }
        const auto info = found.find(Corvane::Kvx::SectionInfo);
        const auto frames = found.find(Corvane::Kvx::SectionFrames);
        if (inside && info != found.end() && frames != found.end()
            && info->second == std::pair<std::int64_t, std::int64_t>(Corvane::Kvx::IndexSize,
                                                                     Corvane::Kvx::IndexSize + Corvane::Kvx::InfoSize)
            && frames->second.second > frames->second.first) {
            for (const auto& section : found)
                sections->insert(section.first);
            return "kvx";
        }
    }
    if (bytes.startsWith(QByteArray::fromHex("1a45dfa3"))) {
        std::string out;
        RunCommand("ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" + path.toStdString() + "'", &out);
        if (out.rfind("matroska", 0) == 0)
            return "matroska";
    }
    return "unknown (" + bytes.left(8).toHex().toStdString() + ")";
}

bool Near(QRgb pixel, const QColor& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
           && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// What one grab of the .qel tile shows.
struct MaskGrab
{
    double quarterSolid = 0;  // share of the quarter mask's points in the fixed colour
    double quarterFlat = 0;   // share of equal neighbours along the pattern's gradient band, masked half
    double openFlat = 0;      // the same in the unmasked half
    double frameSolid = 0;    // share of the key-frame rectangle's points in its colour
    double pictureMatch = 0;  // share of unmasked points that match the clip's own picture
    bool solid() const { return quarterSolid > 0.95; }
    bool mosaic() const { return quarterSolid < 0.05 && quarterFlat > 0.5; }
    std::string describe() const
    {
        char text[200];
        std::snprintf(text, sizeof text, "quarter solid %.2f flat %.2f, open flat %.2f, frame solid %.2f, picture %.2f",
                      quarterSolid, quarterFlat, openFlat, frameSolid, pictureMatch);
        return text;
    }
};

// `grab` is the window, `tile` the tile's rectangle in it, `reference` the
// clip's first picture at the tile's size.
MaskGrab ReadMasks(const QImage& grab, const QRect& tile, const QImage& reference)
{
    MaskGrab seen;
    auto at = [&](double fx, double fy) {
        return grab.pixel(qBound(0, tile.x() + int(fx * tile.width()), grab.width() - 1),
                          qBound(0, tile.y() + int(fy * tile.height()), grab.height() - 1));
    };
    auto share = [&](const QRectF& area, const QColor& colour) {
        int in = 0, all = 0;
        for (double fy = area.top() + 0.03; fy < area.bottom() - 0.03; fy += 0.04)
            for (double fx = area.left() + 0.03; fx < area.right() - 0.03; fx += 0.04, ++all)
                in += Near(at(fx, fy), colour, 40) ? 1 : 0;
        return all ? double(in) / all : 0.0;
    };
    // A mosaic is flat inside its cells; the pattern's colour gradient (at
    // 80 % of the height) changes at almost every pixel.
    auto flat = [&](double from, double to) {
        const int y = qBound(0, tile.y() + int(0.8 * tile.height()), grab.height() - 1);
        int equal = 0, all = 0;
        for (int x = std::max(0, tile.x() + int(from * tile.width()));
             x < std::min(grab.width() - 1, tile.x() + int(to * tile.width())); ++x, ++all) {
            const QRgb a = grab.pixel(x, y);
            const QRgb b = grab.pixel(x + 1, y);
            equal += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b))}) <= 1;
        }
        return all ? double(equal) / all : 0.0;
    };
    seen.quarterSolid = share(kQuarterMask, kFixedColour);
    seen.quarterFlat = flat(0.55, 0.95);
    seen.openFlat = flat(0.05, 0.45);
    seen.frameSolid = share(kFrameMask, kFrameColour);
    // Unmasked parts that do not move (bars and circle; not the counter or
    // the gradient), away from the reference's own edges.
    const QRectF open[] = {{0.32, 0.05, 0.16, 0.65}, {0.55, 0.05, 0.40, 0.25}, {0.02, 0.35, 0.46, 0.35}};
    int match = 0, all = 0;
    for (const QRectF& area : open)
        for (double fy = area.top(); fy < area.bottom(); fy += 0.03)
            for (double fx = area.left(); fx < area.right(); fx += 0.03) {
                const int rx = int(fx * reference.width());
                const int ry = int(fy * reference.height());
                const QRgb want = reference.pixel(rx, ry);
                bool even = true;
                for (int dy = -4; dy <= 4 && even; dy += 2)
                    for (int dx = -4; dx <= 4 && even; dx += 2)
                        even = Near(reference.pixel(qBound(0, rx + dx, reference.width() - 1),
                                                    qBound(0, ry + dy, reference.height() - 1)),
                                    QColor(want), 16);
                if (!even)
                    continue;
                ++all;
                match += Near(at(fx, fy), QColor(want), 48) ? 1 : 0;
            }
    seen.pictureMatch = all ? double(match) / all : 0.0;
    return seen;
}

// The 16:9 picture at the right of `area` (a grab's pixels): its right
// edge is the first bright column from the right at the area's middle, its
// top and bottom where that column turns dark again.
QRect PictureAtRight(const QImage& grab, const QRect& area)
{
    auto bright = [&](int x, int y) {
        const QRgb p = grab.pixel(x, y);
        return std::max({qRed(p), qGreen(p), qBlue(p)}) > 45;
    };
    const int middle = area.center().y();
    int right = area.right();
    while (right > area.center().x() && !bright(right, middle))
        --right;
    const int column = right - 8;
    if (column <= area.center().x())
        return {};
    int top = middle;
    while (top > area.top() && bright(column, top - 1))
        --top;
    int bottom = middle;
    while (bottom < area.bottom() && bright(column, bottom + 1))
        ++bottom;
    const int height = bottom - top + 1;
    const int width = height * 16 / 9;
    if (height < 90 || width > area.width())
        return {};
    return QRect(right - width + 1, top, width, height);
}

class ExportFiles : public ::testing::Test
{
protected:
    static bool registerRecorder(ViewerSession& viewer, int port)
    {
        return ResourcePanel(viewer).registerByAddress(port);
    }

    // A property of a tree row; rows of local files are named after their
    // URLs, so their names are used whole.
    static QJsonValue rowGet(HookClient& hook, const QString& row, const QString& property)
    {
        return hook.send({{"cmd", "get"}, {"name", row}, {"exact", true}, {"property", property}}).value("value");
    }

    // Opens the tree's local folders, so their files have rows.
    static void openLocalFolders(HookClient& hook)
    {
        const QJsonArray names = hook.send({{"cmd", "names"}, {"name", "resourceView"}}).value("names").toArray();
        for (const QJsonValue& name : names) {
            const QString row = name.toString();
            if (!row.startsWith(QLatin1String("resourceRow_")))
                continue;
            const int type = rowGet(hook, row, "info.itemType").toInt();
            if ((type == kLocalFileRoot || type == kLocalDirectory) && !rowGet(hook, row, "expanded").toBool())
                hook.send({{"cmd", "click"}, {"name", row}, {"exact", true},
                           {"x", rowGet(hook, row, "depth").toInt() * 16 + 8}, {"y", 12}});
        }
    }

    // The resource tree's row showing the local file `fileName` (empty:
    // none shown).
    static QString fileRow(HookClient& hook, const QString& fileName)
    {
        openLocalFolders(hook);
        const QJsonArray names = hook.send({{"cmd", "names"}, {"name", "resourceView"}}).value("names").toArray();
        for (const QJsonValue& name : names) {
            const QString row = name.toString();
            if (row.startsWith(QLatin1String("resourceRow_")) && rowGet(hook, row, "info.itemType").toInt() == kLocalFile
                && rowGet(hook, row, "info.displayName").toString() == fileName)
                return row;
        }
        return {};
    }

    // Every shown row of the resource tree: name and type.
    static std::string treeRows(HookClient& hook)
    {
        std::string text = "tree rows:";
        const QJsonArray names = hook.send({{"cmd", "names"}, {"name", "resourceView"}}).value("names").toArray();
        for (const QJsonValue& name : names) {
            const QString row = name.toString();
            if (row.startsWith(QLatin1String("resourceRow_")))
                text += " [" + rowGet(hook, row, "info.displayName").toString().toStdString() + " "
                    + std::to_string(rowGet(hook, row, "info.itemType").toInt()) + "]";
        }
        return text;
    }

    // Drags a tree row onto the grid; the grid's tile count after it.
    static bool dropOnGrid(HookClient& hook, const QString& row, double atX)
    {
        const QJsonObject area = hook.send({{"cmd", "find"}, {"name", "gridDropArea"}}).value("geometry").toObject();
        const QJsonObject reply = hook.send({{"cmd", "drag"},
                                             {"name", row},
                                             {"exact", true},
                                             {"x", 60},
                                             {"y", 12},
                                             {"to", "gridDropArea"},
                                             {"toX", area.value("width").toDouble() * atX},
                                             {"toY", area.value("height").toDouble() / 2},
                                             {"steps", 20}});
        return reply.value("ok").toBool();
    }

    // The tile (index on the grid) that plays `fileName`, -1 when none.
    static int tileOf(HookClient& hook, const QString& fileName)
    {
        for (int index = 0; index < 16; ++index) {
            const QJsonObject found = hook.send({{"cmd", "find"}, {"name", "videoItem"}, {"index", index}});
            if (!found.value("found").toBool())
                return -1;
            const QString resource =
                hook.send({{"cmd", "get"}, {"name", "videoItem"}, {"index", index}, {"property", "itemModel.localResource"}})
                    .value("value")
                    .toString();
            if (QUrl(resource).fileName() == fileName || resource.endsWith(QLatin1Char('/') + fileName))
                return index;
        }
        return -1;
    }

    static QJsonValue tileProperty(HookClient& hook, int index, const QString& property)
    {
        return hook.send({{"cmd", "get"}, {"name", "videoItem"}, {"index", index}, {"property", property}}).value("value");
    }

    static QRect tileRect(HookClient& hook, int index)
    {
        const QJsonObject g =
            hook.send({{"cmd", "find"}, {"name", "videoItem"}, {"index", index}}).value("geometry").toObject();
        return QRect(int(g.value("x").toDouble()), int(g.value("y").toDouble()), int(g.value("width").toDouble()),
                     int(g.value("height").toDouble()));
    }

    // Whether the tile's picture moves and shows the test pattern's colours.
    static bool tileLive(ViewerSession& viewer, int index, std::string* why)
    {
        HookClient& hook = viewer.hook();
        const QRect tile = tileRect(hook, index);
        const std::string a = viewer.screenshotPath("tile-a");
        const std::string b = viewer.screenshotPath("tile-b");
        if (!hook.grab(QString::fromStdString(a)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        if (!hook.grab(QString::fromStdString(b)))
            return false;
        const QImage first(QString::fromStdString(a));
        const QImage second(QString::fromStdString(b));
        const int width = int(viewer.hook().windowProperty("width").toDouble());
        const TileVerdict verdict = CompareTile(first, second, tile, width);
        *why = verdict.describe().toStdString();
        return verdict.live();
    }
};

TEST_F(ExportFiles, ExportVerifyAndPlay)
{
    if (!HaveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    ViewerSession viewer("export-files");
    // The default local recording folder, which the tree mirrors: there
    // from the start, so the tree watches it.
    const QString videos = QString::fromStdString(viewer.folder()) + QStringLiteral("/public/Videos");
    ASSERT_TRUE(QDir().mkpath(videos));
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();
    // The alarm panel folded, so the wall has its full width: at the
    // narrower width a tile's name label covers part of the key frame's
    // rectangle that the grabs of the legacy file read.
    HookClient& hook = viewer.hook();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("eventPanelButton"); }, std::chrono::seconds(10)));
    // (On a loaded machine the header's alarm tip can cover the button for
    // a while: the helper waits for it.)
    if (hook.shown("eventListView")) {
        ASSERT_TRUE(ResourcePanel(viewer).clickInShortcutBox(QStringLiteral("eventPanelButton"),
                                                             [&] { return !hook.shown("eventListView"); }));
    }
    DevicePeers peers;
    // Slow enough that the progress window shows the jobs running.
    ASSERT_TRUE(peers.startArchive(2)) << peers.error() << peers.logs();
    ASSERT_TRUE(registerRecorder(viewer, peers.archiveHttpPort())) << viewer.logTail(20000) << peers.logs();
    const std::string deviceId = viewer.query("SELECT DEVICE_ID FROM T_DEVICE LIMIT 1");
    ASSERT_FALSE(deviceId.empty());
    const std::string channelId = viewer.query("SELECT CHANNEL_ID FROM T_CHANNEL WHERE DEVICE_ID='" + deviceId
                                                               + "' ORDER BY CAST(CHANNEL_ID AS INTEGER) LIMIT 1");
    ASSERT_FALSE(channelId.empty());

    // The recorder's channel on the wall, focused: its timeline's menu
    // exports.
    ResourcePanel panel(viewer);
    const auto channels = panel.waitForRows({ResourcePanel::kChannel, ResourcePanel::kCamera}, 1, std::chrono::seconds(30));
    ASSERT_EQ(channels.size(), std::size_t(1)) << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(panel.dropOnGrid(channels.front().objectName, 0)) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tileProperty(hook, 0, "player.mediaParam.channelId").toString()
                                                 == QString::fromStdString(channelId); },
                                    std::chrono::seconds(20)));
    ASSERT_TRUE(hook.click("videoItem", {{"index", 0}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("mediaControllerView", "focusedItemIsCamera").toBool(); },
                                    std::chrono::seconds(10)));

    // Two exports of that channel from the export dialog: a signed,
    // protected .kvx and a Matroska file, of the range typed into the
    // dialog. One runs, one waits.
    const auto local = [](std::int64_t ms) {
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
    const auto exportFromDialog = [&](bool kvx) {
        const double width = hook.get("timelineMouseArea", "width").toDouble();
        ASSERT_TRUE(hook.click("timelineMouseArea", {{"x", width / 2}, {"y", 30}, {"button", "right"}}))
            << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("exportVideoItem"); }, std::chrono::seconds(10)));
        ASSERT_TRUE(hook.click("exportVideoItem")) << hook.lastError().toStdString();
        // The login's password, the first time in this login.
        ASSERT_TRUE(HookClient::waitFor(
            [&] { return hook.shown("exportAuthenticationPopup") || hook.shown("exportVideoPopupView"); },
            std::chrono::seconds(10)));
        if (hook.shown("exportAuthenticationPopup")) {
            ASSERT_TRUE(HookClient::waitFor(
                [&] { return hook.type("exportAuthenticationPassword", QString::fromLatin1(kPassword)); },
                std::chrono::seconds(10)))
                << hook.lastError().toStdString();
            ASSERT_TRUE(hook.click("exportAuthenticationDoNotAskAgain")) << hook.lastError().toStdString();
            ASSERT_TRUE(hook.click("exportAuthenticationOk")) << hook.lastError().toStdString();
        }
        ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("exportVideoPopupView"); }, std::chrono::seconds(10)));
        // The fields take the focus once the password pop-up has gone.
        for (const auto& [field, time] : {std::pair{"exportFrom", kStartMs}, std::pair{"exportTo", kStartMs + kLengthMs}}) {
            ASSERT_TRUE(HookClient::waitFor([&, field = field, time = time] { return hook.retype(field, local(time)); }, std::chrono::seconds(10)))
                << hook.lastError().toStdString();
            ASSERT_TRUE(hook.key(field, "Return")) << hook.lastError().toStdString();
        }
        EXPECT_EQ(hook.get("exportFrom", "text").toString(), local(kStartMs));
        EXPECT_EQ(hook.get("exportTo", "text").toString(), local(kStartMs + kLengthMs));
        ASSERT_TRUE(hook.retype("exportName", QStringLiteral("Evidence"))) << hook.lastError().toStdString();
        // (A click may meet the timeline menu still closing: it is given again.)
        const QString format = kvx ? QStringLiteral("exportFormatKvx") : QStringLiteral("exportFormatMkv");
        ASSERT_TRUE(HookClient::waitFor([&] { return hook.click(format) && hook.get(format, "checked").toBool(); },
                                        std::chrono::seconds(10)));
        if (kvx) {
            if (!hook.get("exportDigitalSignature", "checked").toBool()) {
                ASSERT_TRUE(hook.click("exportDigitalSignature")) << hook.lastError().toStdString();
            }
            EXPECT_TRUE(hook.get("exportDigitalSignature", "checked").toBool());
            ASSERT_TRUE(hook.click("exportUsePassword")) << hook.lastError().toStdString();
            ASSERT_TRUE(hook.type("exportPassword", QString::fromLatin1(kFilePassword))) << hook.lastError().toStdString();
            ASSERT_TRUE(hook.type("exportPasswordConfirm", QString::fromLatin1(kFilePassword)))
                << hook.lastError().toStdString();
            ASSERT_TRUE(viewer.screenshot("export-dialog-kvx")) << viewer.error();
        }
        ASSERT_TRUE(hook.click("exportOk")) << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&] { return !hook.shown("exportVideoPopupView"); }, std::chrono::seconds(10)))
            << hook.get("exportMessage", "text").toString().toStdString();
    };
    exportFromDialog(true);
    ASSERT_FALSE(HasFatalFailure());
    // The dialog hands its job to the progress window, which opens.
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("exportProgressWindow"); }, std::chrono::seconds(20)));
    exportFromDialog(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("exportProgressRow1"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            const double value = hook.get("exportProgressBar0", "value").toDouble();
            return value > 0 && value < 100;
        },
        std::chrono::seconds(30)))
        << hook.get("exportProgressBar0", "value").toDouble();
    ASSERT_TRUE(viewer.screenshot("progress-running", "exportProgressWindow")) << viewer.error();
    std::printf("running: %s %.0f%%, %s %.0f%%\n", hook.get("exportProgressName0", "text").toString().toUtf8().constData(),
                hook.get("exportProgressBar0", "value").toDouble(),
                hook.get("exportProgressName1", "text").toString().toUtf8().constData(),
                hook.get("exportProgressBar1", "value").toDouble());
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            return hook.get("exportStatus0", "visible").toBool() && hook.get("exportStatus1", "visible").toBool();
        },
        std::chrono::seconds(120)))
        << viewer.logTail(8000) << peers.logs();
    EXPECT_EQ(hook.get("exportStatus0", "text").toString(), QStringLiteral("Success")) << viewer.logTail(12000);
    EXPECT_EQ(hook.get("exportStatus1", "text").toString(), QStringLiteral("Success"));
    ASSERT_TRUE(viewer.screenshot("progress-done", "exportProgressWindow")) << viewer.error();
    // The files of the two exports: exactly one of each format chosen, its
    // extension the format's and its bytes that format's whatever the name
    // says, the .kvx signed and protected as ticked, the Matroska file
    // plain.
    const QStringList made = QDir(videos).entryList({QStringLiteral("Evidence*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(made.size(), 2) << made.join(' ').toStdString();
    QString kvx;
    QString mkv;
    for (const QString& name : made) {
        std::set<std::int32_t> sections;
        const std::string container = ContainerOf(videos + "/" + name, &sections);
        if (name.endsWith(QLatin1String(".kvx"))) {
            EXPECT_TRUE(kvx.isEmpty()) << "a second .kvx: " << made.join(' ').toStdString();
            kvx = name;
            EXPECT_EQ(container, "kvx") << name.toStdString();
            EXPECT_TRUE(sections.count(Corvane::Kvx::SectionSignature)) << name.toStdString() << " is not signed";
            EXPECT_TRUE(sections.count(Corvane::Kvx::SectionPassword)) << name.toStdString() << " has no password";
        } else if (name.endsWith(QLatin1String(".mkv"))) {
            EXPECT_TRUE(mkv.isEmpty()) << "a second .mkv: " << made.join(' ').toStdString();
            mkv = name;
            EXPECT_EQ(container, "matroska") << name.toStdString();
        } else {
            ADD_FAILURE() << name.toStdString() << " is of neither format chosen";
        }
    }
    ASSERT_FALSE(kvx.isEmpty()) << made.join(' ').toStdString();
    EXPECT_FALSE(mkv.isEmpty()) << made.join(' ').toStdString();
    // Both of the typed range: named after it, and the .mkv lasts it.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(kStartMs).toLocalTime();
    const QString range = start.toString(QStringLiteral("_yyyyMMdd_hhmmss_"))
        + start.addMSecs(kLengthMs).toString(QStringLiteral("hhmmss"));
    for (const QString& name : made)
        EXPECT_TRUE(name.contains(range)) << name.toStdString() << " is not of " << range.toStdString();
    if (!mkv.isEmpty()) {
        std::string out;
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + (videos + "/" + mkv).toStdString()
                       + "'",
                   &out);
        EXPECT_NEAR(std::atof(out.c_str()), kLengthMs / 1000.0, 3.0) << mkv.toStdString() << " lasts " << out;
    }
    // Closed with its button (nothing runs any more), and the recorder's
    // tile taken off the wall, so that the files have it to themselves.
    ASSERT_TRUE(hook.click("exportProgressCloseButton", {{"window", "exportProgressWindow"}}))
        << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return !viewer.windowShown("exportProgressWindow"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(panel.clickInShortcutBox(QStringLiteral("shortcutLayoutClearButton"),
                                         [&] { return !hook.shown("videoItem"); }));

    // The .kvx in the tree's local files; on the grid it asks for its
    // password and plays once it is typed. Set-up, not under test: every
    // picture is decoded whatever the machine's load (on a busy machine the
    // decoders would otherwise keep to key frames, and the short clip would
    // show one picture).
    const QJsonObject everyFrame = hook.send({{"cmd", "invoke"},
                                              {"context", "decoderManager"},
                                              {"method", "setOverloadProtection"},
                                              {"args", QJsonArray{false}}});
    ASSERT_TRUE(everyFrame.value("ok").toBool()) << everyFrame.value("error").toString().toStdString();
    QString row;
    ASSERT_TRUE(HookClient::waitFor([&] { return !(row = fileRow(hook, kvx)).isEmpty(); }, std::chrono::seconds(30)))
        << "no tree row for " << kvx.toStdString() << "; " << treeRows(hook) << (viewer.screenshot("tree") ? "" : "");
    ASSERT_TRUE(dropOnGrid(hook, row, 0.25)) << hook.lastError().toStdString();
    int tile = -1;
    ASSERT_TRUE(HookClient::waitFor([&] { return (tile = tileOf(hook, kvx)) >= 0; }, std::chrono::seconds(20)));
    // The grid asks in its dialog; the tile offers its own field as well.
    QString field;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            field = hook.shown("gridPasswordField") ? QStringLiteral("gridPasswordField")
                    : hook.shown("passwordField")   ? QStringLiteral("passwordField")
                                                    : QString();
            return !field.isEmpty();
        },
        std::chrono::seconds(30)))
        << "no password asked; tile status " << tileProperty(hook, tile, "player.status").toInt();
    ASSERT_TRUE(viewer.screenshot("kvx-password")) << viewer.error();
    ASSERT_TRUE(hook.type(field, QString::fromLatin1(kFilePassword))) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click(field == QLatin1String("gridPasswordField") ? QStringLiteral("gridPasswordOk")
                                                                        : QStringLiteral("passwordOk")))
        << hook.lastError().toStdString();
    std::string why;
    EXPECT_TRUE(HookClient::waitFor([&] { return tileLive(viewer, tile, &why); }, std::chrono::seconds(40)))
        << why << "\n" << viewer.logTail(6000);
    // Set-up for the picture only: the tile's status line shown, as the
    // layout menu's entry shows it.
    hook.send({{"cmd", "set"}, {"name", "videoItem"}, {"index", tile}, {"property", "itemModel.videoStatus"},
               {"value", true}});
    ASSERT_TRUE(viewer.screenshot("kvx-playing")) << viewer.error();

    // "Verify signature" from the row's menu: Verifying, then Authenticated,
    // in the tree and on the tile.
    const QJsonObject menu =
        hook.send({{"cmd", "click"}, {"name", row}, {"exact", true}, {"button", "right"}, {"x", 60}, {"y", 12}});
    ASSERT_TRUE(menu.value("ok").toBool()) << menu.value("error").toString().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return hook.shown("resourceMenuVerify") && hook.get("resourceContextMenu", "opened").toBool(); },
        std::chrono::seconds(10)));
    ASSERT_TRUE(hook.click("resourceMenuVerify")) << hook.lastError().toStdString();
    std::set<int> treeStates;
    std::set<QString> tileTexts;
    const bool authenticated = HookClient::waitFor(
        [&] {
            treeStates.insert(rowGet(hook, row, "info.itemStatus").toInt());
            tileTexts.insert(tileProperty(hook, tile, "itemModel.verifiedInfo").toString());
            return treeStates.count(kAuthenticated) && tileTexts.count(QStringLiteral("Authenticated"));
        },
        std::chrono::seconds(60));
    std::string seen;
    for (int state : treeStates)
        seen += std::to_string(state) + " ";
    for (const QString& text : tileTexts)
        seen += "'" + text.toStdString() + "' ";
    EXPECT_TRUE(authenticated) << "seen: " << seen;
    // A small file can be checked between two polls, so the passing
    // "Verifying" state is only reported here; the tree model's own test
    // shows it deterministically.
    if (!treeStates.count(kVerifying) && !tileTexts.count(QStringLiteral("Verifying")))
        std::printf("the check ended before a poll saw Verifying\n");
    std::printf("verification states seen: %s\n", seen.c_str());
    ASSERT_TRUE(viewer.screenshot("kvx-authenticated")) << viewer.error();

    // A legacy backup file with masks, made by the test generator from
    // real pictures.
    const std::string clip = viewer.folder() + "/legacy.h264";
    const std::string qel = videos.toStdString() + "/Legacy.qel";
    ASSERT_EQ(RunCommand("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=1280x720:rate=2 -t 10 -pix_fmt yuv420p "
                         "-c:v libx264 -preset veryfast -g 2 -bf 0 -x264-params aud=1 -f h264 '" + clip + "'"),
              0);
    ASSERT_EQ(RunCommand("python3 '" + SourceDir() + "/tests/CorvaneMediaFramework/MediaSource/qel_generator.py' '" + qel
                         + "' --h264 '" + clip + "' --seconds 30 --frame-masks --mask-style alternate"),
              0);
    QString qelRow;
    ASSERT_TRUE(HookClient::waitFor([&] { return !(qelRow = fileRow(hook, QStringLiteral("Legacy.qel"))).isEmpty(); },
                                    std::chrono::seconds(30)));
    ASSERT_TRUE(dropOnGrid(hook, qelRow, 0.75)) << hook.lastError().toStdString();
    int qelTile = -1;
    ASSERT_TRUE(HookClient::waitFor([&] { return (qelTile = tileOf(hook, QStringLiteral("Legacy.qel"))) >= 0; },
                                    std::chrono::seconds(20)));
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            const QJsonObject size = tileProperty(hook, qelTile, "player.videoSize").toObject();
            return size.value("width").toInt() == 1280 && size.value("height").toInt() == 720;
        },
        std::chrono::seconds(40)))
        << "status " << tileProperty(hook, qelTile, "player.status").toInt() << "\n" << viewer.logTail(6000);
    // The masks, grabbed for seven seconds of two pictures a second: the
    // quarter is always masked, solid blue in even seconds and mosaic in odd
    // ones; the key frames' own rectangle green in even seconds (once the
    // first fixed mask over it ended, after the third); the rest is the
    // clip's picture.
    // The tile's picture, found in a grab: the right one of the two on the
    // grid (the item's reported place can still be the drop's on its way).
    const QJsonObject gridArea = hook.send({{"cmd", "find"}, {"name", "gridDropArea"}}).value("geometry").toObject();
    const double windowWidth = viewer.hook().windowProperty("width").toDouble();
    // Found twice alike, so the grid has settled after the drop.
    QRect qelRect;
    QRect found;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const std::string path = viewer.screenshotPath("qel-grab");
            const QImage grab = hook.grab(QString::fromStdString(path)) ? QImage(QString::fromStdString(path)) : QImage();
            if (grab.isNull())
                return false;
            const double scale = windowWidth > 0 ? grab.width() / windowWidth : 1.0;
            const QRect grid(int(gridArea.value("x").toDouble() * scale), int(gridArea.value("y").toDouble() * scale),
                             int(gridArea.value("width").toDouble() * scale),
                             int(gridArea.value("height").toDouble() * scale));
            const QRect now = PictureAtRight(grab, grid.intersected(grab.rect()));
            qelRect = !now.isNull() && now == found ? now : QRect();
            found = now;
            return !qelRect.isNull();
        },
        std::chrono::seconds(20)))
        << "no picture on the grid's right half";
    // The clip's first picture at the tile's size: what unmasked parts show.
    const std::string reference = viewer.folder() + "/legacy-reference.png";
    ASSERT_EQ(RunCommand("ffmpeg -loglevel error -y -i '" + clip + "' -frames:v 1 -vf scale="
                         + std::to_string(qelRect.width()) + ":" + std::to_string(qelRect.height()) + " '" + reference
                         + "'"),
              0);
    const QImage picture(QString::fromStdString(reference));
    ASSERT_FALSE(picture.isNull());
    int solid = 0, mosaic = 0, frameSolid = 0, grabs = 0;
    std::string seenMasks;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(7);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        const std::string path = viewer.screenshotPath("qel-grab");
        ASSERT_TRUE(hook.grab(QString::fromStdString(path)));
        const QImage grab(QString::fromStdString(path));
        ASSERT_FALSE(grab.isNull());
        const MaskGrab seen = ReadMasks(grab, qelRect, picture);
        ++grabs;
        seenMasks += seen.describe() + "\n";
        EXPECT_TRUE(seen.solid() || seen.mosaic()) << "grab " << i << ": the quarter is not masked: " << seen.describe();
        EXPECT_LT(seen.openFlat, 0.25) << "grab " << i << ": the unmasked gradient is blocky: " << seen.describe();
        EXPECT_GT(seen.pictureMatch, 0.9) << "grab " << i << ": the unmasked picture differs: " << seen.describe();
        if (seen.solid() && !solid)
            grab.save(QString::fromStdString(viewer.screenshotPath("qel-solid")));
        if (seen.mosaic() && !mosaic)
            grab.save(QString::fromStdString(viewer.screenshotPath("qel-mosaic")));
        if (seen.solid() && seen.frameSolid > 0.95 && !frameSolid)
            grab.save(QString::fromStdString(viewer.screenshotPath("qel-frame-mask")));
        solid += seen.solid();
        mosaic += seen.mosaic();
        frameSolid += seen.solid() && seen.frameSolid > 0.95;
    }
    std::printf("%d grabs of the .qel tile: %d solid, %d mosaic, %d with the key frame's rectangle\n", grabs, solid,
                mosaic, frameSolid);
    EXPECT_GT(solid, 0) << seenMasks;
    EXPECT_GT(mosaic, 0) << seenMasks;
    EXPECT_GT(frameSolid, 0) << seenMasks;
    ASSERT_TRUE(viewer.screenshot("qel-playing")) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
