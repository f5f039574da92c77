// Exported files with the real program: exports started the way the export
// dialog starts them fill the progress window; the signed .kvx shows up in
// the resource tree's local files, where "Verify signature" turns it
// Verifying, then Authenticated, in the tree and on its tile; the
// password-protected .kvx plays once its password is typed; a legacy .qel
// (made by the test generator, with masks) plays.

#include "ResourcePanel.h"
#include "DevicePeers.h"
#include "TilePictures.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <cstdint>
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

class ExportFiles : public ::testing::Test
{
protected:
    static std::string query(const std::string& folder, const std::string& sql)
    {
        const std::string db = folder + "/public/Documents/CorvaneViewer/management.sqlite";
        std::string out;
        RunCommand("sqlite3 '" + db + "' \"" + sql + "\"", &out);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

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
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    DevicePeers peers;
    // Slow enough that the progress window shows the jobs running.
    ASSERT_TRUE(peers.startArchive(4)) << peers.error() << peers.logs();
    ASSERT_TRUE(registerRecorder(viewer, peers.archiveHttpPort())) << viewer.logTail(20000) << peers.logs();
    const std::string deviceId = query(viewer.folder(), "SELECT DEVICE_ID FROM T_DEVICE LIMIT 1");
    ASSERT_FALSE(deviceId.empty());
    const std::string channelId = query(viewer.folder(), "SELECT CHANNEL_ID FROM T_CHANNEL WHERE DEVICE_ID='" + deviceId
                                                               + "' ORDER BY CAST(CHANNEL_ID AS INTEGER) LIMIT 1");
    ASSERT_FALSE(channelId.empty());
    HookClient& hook = viewer.hook();

    // Two jobs of one device, as the export dialog hands them over: a
    // signed, protected .kvx and a Matroska file. One runs, one waits.
    const QJsonObject opened = hook.send({{"cmd", "invoke"},
                                          {"context", "windowService"},
                                          {"method", "exportProgressView_Open"},
                                          {"args", QJsonArray()}});
    ASSERT_TRUE(opened.value("ok").toBool()) << opened.value("error").toString().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("exportProgressWindow"); }, std::chrono::seconds(20)));
    auto request = [&](const QString& fileName, bool protectedSigned) {
        return QJsonObject{{"deviceId", QString::fromStdString(deviceId)},
                           {"channelId", QString::fromStdString(channelId)},
                           {"startTime", double(kStartMs)},
                           {"endTime", double(kStartMs + kLengthMs)},
                           {"fileDir", videos},
                           {"fileName", fileName},
                           {"highResolution", true},
                           {"usePassword", protectedSigned},
                           {"password", protectedSigned ? QString::fromLatin1(kFilePassword) : QString()},
                           {"useDigitalSignature", protectedSigned}};
    };
    for (const auto& [name, secured] : {std::pair<QString, bool>{QStringLiteral("Evidence.kvx"), true},
                                        std::pair<QString, bool>{QStringLiteral("Evidence.mkv"), false}}) {
        const QJsonObject started = hook.send({{"cmd", "invoke"},
                                               {"context", "exportVideoProgressModel"},
                                               {"method", "startExport"},
                                               {"args", QJsonArray{request(name, secured)}}});
        ASSERT_TRUE(started.value("ok").toBool()) << started.value("error").toString().toStdString();
    }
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
    const QStringList made = QDir(videos).entryList({QStringLiteral("Evidence*")}, QDir::Files, QDir::Name);
    QString kvx;
    for (const QString& name : made)
        if (name.endsWith(QLatin1String(".kvx")))
            kvx = name;
    ASSERT_FALSE(kvx.isEmpty()) << made.join(' ').toStdString();
    EXPECT_EQ(made.size(), 2) << made.join(' ').toStdString();
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(kStartMs).toLocalTime();
    EXPECT_TRUE(kvx.contains(start.toString(QStringLiteral("yyyyMMdd_hhmmss")))) << kvx.toStdString();
    const QJsonObject closed = hook.send(
        {{"cmd", "invoke"}, {"context", "windowService"}, {"method", "exportProgressView_ForceClose"}, {"args", QJsonArray()}});
    EXPECT_TRUE(closed.value("ok").toBool());

    // The .kvx in the tree's local files; on the grid it asks for its
    // password and plays once it is typed.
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
    EXPECT_TRUE(treeStates.count(kVerifying) || tileTexts.count(QStringLiteral("Verifying")))
        << "Verifying never seen: " << seen;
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
                         + "' --h264 '" + clip + "' --seconds 30 --frame-masks"),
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
    // The pictures come a second apart: give the masks a moment to be drawn.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(viewer.screenshot("qel-playing")) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
