// The player program as a user meets it: started with "filepath=" on a
// folder of media files and exports, under Xvfb, driven through its test
// hook. The cases share one program run and run in the order written.

#include "CachedMedia.h"
#include "HookClient.h"
#include "PlayerTestSupport.h"
#include "ScreenWords.h"
#include "TestSupport.h"
#include "TilePictures.h"
#include "UnheardSignals.h"
#include "ViewerProcess.h"

#include <SignatureVerifier/SigningCertificate.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

using namespace std::chrono_literals;
using CorvaneTest::HookClient;
using PlayerTest::ExportKind;

namespace {

std::string Output(const std::string& name)
{
    std::filesystem::create_directories(CORVANE_PLAYER_E2E_OUTPUT);
    return std::string(CORVANE_PLAYER_E2E_OUTPUT) + "/" + name;
}

bool Ffmpeg(const std::string& arguments, const std::string& target)
{
    return CorvaneTest::RunCommand("ffmpeg -nostdin -y -loglevel error " + arguments + " '" + target + "'") == 0;
}

// A file made from ffmpeg's own sources alone: encoded once for the build
// tree (several of the folders hold the same clip under other names).
bool KeptFfmpeg(const std::string& arguments, const std::string& target)
{
    const std::string kept = CorvaneTest::CachedMedia("ffmpeg -nostdin -y -loglevel error " + arguments + " {out}",
                                                      std::filesystem::path(target).extension().string());
    std::error_code error;
    return !kept.empty() && std::filesystem::copy_file(kept, target, std::filesystem::copy_options::overwrite_existing, error);
}

// One player process with its folders: the program's own copy (with the
// viewer's public certificate below it), the media folders, its data
// folder and a stand-in xdg-open that writes what it was asked to open.
struct PlayerRun
{
    CorvaneTest::TempDir root;
    CorvaneTest::ViewerProcess process;
    HookClient hook;
    QString media;     // the folder given with filepath=
    QString exports;   // the folder picked in the folder dialog
    std::string opened; // what xdg-open was asked

    bool start(const std::vector<std::string>& arguments, std::string* error)
    {
        const std::string program = root.file("program/CorvanePlayer");
        std::filesystem::create_directories(root.file("program/Cert"));
        std::filesystem::copy_file(CORVANE_PLAYER_PROGRAM, program, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(root.file("bin"));
        opened = root.file("xdg-open.txt");
        CorvaneTest::WriteFile(root.file("bin/xdg-open"), "#!/bin/sh\necho \"$@\" >> '" + opened + "'\n");
        std::filesystem::permissions(root.file("bin/xdg-open"), std::filesystem::perms::owner_all);
        CorvaneTest::ViewerProcess::Paths paths;
        paths.publicFolder = root.file("public");
        paths.home = root.file("home");
        paths.hookSocket = root.file("hook.sock");
        paths.log = root.file("player.log");
        paths.arguments = arguments;
        const std::string path = root.file("bin") + ":" + qEnvironmentVariable("PATH").toStdString();
        if (!process.start(program, paths, {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}, {"PATH", path}})) {
            *error = "the program did not start";
            return false;
        }
        if (!hook.connectTo(QString::fromStdString(paths.hookSocket), 60s)) {
            *error = hook.lastError().toStdString() + "\n" + CorvaneTest::ReadFile(paths.log);
            return false;
        }
        return HookClient::waitFor([&] { return hook.shown(QStringLiteral("viewingGrid")); }, 60s)
               || (*error = "no viewing grid\n" + CorvaneTest::ReadFile(paths.log), false);
    }

    QJsonValue call(const QString& name, const QString& method, const QJsonArray& args = {})
    {
        QJsonObject command{{"cmd", "invoke"}, {"method", method}, {"args", args}};
        if (!name.isEmpty())
            command.insert("name", name);
        const QJsonObject reply = hook.send(command);
        return reply.value("ok").toBool() ? reply.value("value") : QJsonValue(reply.value("error").toString("failed"));
    }
    int tiles() { return hook.get(QStringLiteral("viewingGrid"), QStringLiteral("itemCount")).toInt(-1); }
    QString rowIcon(const QString& fileName)
    {
        return hook.get(QStringLiteral("fileRow_") + fileName, QStringLiteral("iconName")).toString();
    }
    // Every picture is also a look over every shown window for texts that
    // read as lookup keys.
    QImage grab(const std::string& name)
    {
        const std::string path = Output(name);
        if (!hook.grab(QString::fromStdString(path)))
            return QImage();
        const QStringList keys = CorvaneTest::KeysShown(hook);
        EXPECT_TRUE(keys.isEmpty()) << path << " was taken while keys stood where words belong: "
                                    << keys.join(QStringLiteral("; ")).toStdString();
        return QImage(QString::fromStdString(path));
    }
    QRect tileRect(int index)
    {
        const QJsonObject g =
            hook.send({{"cmd", "find"}, {"name", "videoItem"}, {"index", index}}).value("geometry").toObject();
        return QRect(int(g.value("x").toDouble()), int(g.value("y").toDouble()), int(g.value("width").toDouble()),
                     int(g.value("height").toDouble()));
    }
    // Whether every listed tile shows the moving test pattern: two grabs a
    // moment apart, compared tile by tile (the middle half of each tile).
    bool tilesLive(const std::vector<int>& tiles, const std::string& name, std::string* why)
    {
        const QImage first = grab(name + "-a.png");
        QThread::msleep(700);
        const QImage second = grab(name + "-b.png");
        why->clear();
        bool live = true;
        for (int index : tiles) {
            const QRect tile = tileRect(index);
            const QRect middle(tile.x() + tile.width() / 4, tile.y() + tile.height() / 4, tile.width() / 2,
                               tile.height() / 2);
            const CorvaneTest::TileVerdict verdict = CorvaneTest::CompareTile(first, second, middle, kWindowWidth);
            live = live && verdict.live();
            *why += "tile " + std::to_string(index) + ": " + verdict.describe().toStdString() + "; ";
        }
        return live;
    }
    QString posText()
    {
        return hook.send({{"cmd", "get"}, {"context", "gPosMetaManager"}, {"property", "posMeta"}})
            .value("value")
            .toString(QStringLiteral("<no answer>"));
    }
    static constexpr int kWindowWidth = 1280;
};

// Till text as a recorder stores it: two receipts in one frame, the first
// with letters beyond Latin.
const char kReceipt[] = "\xe9\xa0\x98\xe5\x8f\x8e\xe6\x9b\xb8 Kaffee 2,50 \xe2\x82\xac";
std::string TillXml()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><tt:MetadataStream><tt:POSData><tt:POSFrame><content>")
           + kReceipt + "</content></tt:POSFrame><tt:POSFrame><content>next</content></tt:POSFrame></tt:POSData>"
                        "</tt:MetadataStream>";
}

class PlayerProgram : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!CorvaneTest::HaveProgram("xvfb-run") || !CorvaneTest::HaveProgram("ffmpeg"))
            return;
        run = std::make_unique<PlayerRun>();
        run->media = QString::fromStdString(run->root.file("media #1"));
        run->exports = QString::fromStdString(run->root.file("exports"));
        QDir().mkpath(run->media + "/sub");
        QDir().mkpath(run->exports);
        const std::string media = run->media.toStdString();
        const std::string exports = run->exports.toStdString();
        // A key frame every 5 frames: on a busy machine the decoders drop to
        // key frames only, and the pictures must still move.
        const std::string video = "-f lavfi -i testsrc2=size=640x360:rate=25 -t 30 -pix_fmt yuv420p -g 5";
        // x264's quick preset: the files' contents matter, not their quality.
        const std::string x264 = " -c:v libx264 -preset superfast";
        const std::string picked = run->root.file("picked");
        const std::string tills = run->root.file("tills");
        std::filesystem::create_directories(picked);
        std::filesystem::create_directories(tills);
        CorvaneTest::WriteFile(tills + "/receipt.xml", TillXml());
        CorvaneTest::WriteFile(tills + "/garbage.bin", std::string("\x01\x02 not a receipt \xff", 18));
        // A QuickTime file takes an untyped data track: the till text a
        // recorder keeps beside its video, one packet at the start.
        const auto withTill = [&](const std::string& data) {
            return "-f lavfi -i testsrc2=size=640x360:rate=25 -f data -i '" + data
                   + "' -map 0:v -map 1:d -t 30 -pix_fmt yuv420p -g 5" + x264 + " -c:d copy -tag:d gpmd";
        };
        ready = KeptFfmpeg(video + x264 + " -bf 2", media + "/clip one#1.mp4")
                && KeptFfmpeg(video + x264, media + "/sub/hidden.mp4")
                && KeptFfmpeg(video + x264, picked + "/first.mp4")
                && Ffmpeg(withTill(tills + "/receipt.xml"), tills + "/receipt.mov")
                && Ffmpeg(withTill(tills + "/garbage.bin"), tills + "/garbage.mov")
                && KeptFfmpeg(video + x264, exports + "/b.mkv")
                && KeptFfmpeg(video + " -c:v mpeg4", exports + "/c.avi")
                && KeptFfmpeg(video + x264 + " -bf 2", exports + "/g.mp4")
                && KeptFfmpeg(video + x264, exports + "/h.mkv")
                && KeptFfmpeg("-f lavfi -i testsrc2=size=320x180 -frames:v 1", exports + "/d.png")
                && KeptFfmpeg("-f lavfi -i testsrc2=size=320x180 -frames:v 1", exports + "/e.jpg")
                && KeptFfmpeg("-f lavfi -i testsrc2=size=320x180 -frames:v 1", exports + "/f.bmp");
        CorvaneTest::WriteFile(media + "/notes.txt", "not media");
        CorvaneTest::WriteFile(exports + "/text.mp4", "a text file named like a video");
        const std::string whole = CorvaneTest::ReadFile(exports + "/b.mkv");
        CorvaneTest::WriteFile(exports + "/cut.mp4", CorvaneTest::ReadFile(media + "/clip one#1.mp4").substr(0, 20000));
        // The viewer's public certificate goes below the player's folder.
        const auto location = Corvane::SigningCertificate::LocationIn(
            QString::fromStdString(run->root.file("viewer")), QString::fromStdString(run->root.file("viewer-data")));
        QString password;
        ready = ready && !whole.empty() && Corvane::SigningCertificate::Ensure(location, &password)
                && PlayerTest::WriteExport(run->exports, "good.kvx", ExportKind::Signed, location, password)
                && PlayerTest::WriteExport(run->exports, "changed.kvx", ExportKind::Changed, location, password)
                && PlayerTest::WriteExport(run->exports, "plain.kvx", ExportKind::Unsigned, location, password);
        std::filesystem::create_directories(run->root.file("program/Cert"));
        ready = ready && QFile::copy(location.cerPath, QString::fromStdString(run->root.file("program/Cert/CorvaneViewerCert.cer")));
    }
    static void TearDownTestSuite() { run.reset(); }

    void SetUp() override
    {
        if (!run)
            GTEST_SKIP() << "needs xvfb-run and ffmpeg";
        ASSERT_TRUE(ready) << "the media files could not be made";
    }

    static std::unique_ptr<PlayerRun> run;
    static bool ready;
};

std::unique_ptr<PlayerRun> PlayerProgram::run;
bool PlayerProgram::ready = false;

TEST_F(PlayerProgram, StartsOnTheFolderListsItsMediaFilesAndPlaysTheFirst)
{
    std::string error;
    ASSERT_TRUE(run->start({"filepath=" + run->media.toStdString(), "--other"}, &error)) << error;
    HookClient& hook = run->hook;
    EXPECT_EQ(hook.windowProperty("title").toString(), QStringLiteral("Corvane Player"));
    // One level deep: the sub-folder's file and the text file are absent.
    EXPECT_TRUE(hook.shown(QStringLiteral("fileRow_clip one#1.mp4")));
    EXPECT_FALSE(hook.shown(QStringLiteral("fileRow_hidden.mp4")));
    EXPECT_FALSE(hook.shown(QStringLiteral("fileRow_notes.txt")));
    EXPECT_FALSE(hook.get(QStringLiteral("mediaFolderDialog"), QStringLiteral("visible")).toBool());
    ASSERT_TRUE(HookClient::waitFor([&] { return run->tiles() == 1; }, 10s));
    // The tile shows the moving test pattern: two grabs a moment apart.
    CorvaneTest::TileVerdict verdict;
    QRect area;
    EXPECT_TRUE(HookClient::waitFor([&] {
        const QImage first = run->grab("01-started-on-folder.png");
        QThread::msleep(700);
        const QImage second = run->grab("02-playing.png");
        // The one tile fills the middle of the grid.
        const QJsonObject g = hook.send({{"cmd", "find"}, {"name", "viewingGrid"}}).value("geometry").toObject();
        const QRect grid(g.value("x").toInt(), g.value("y").toInt(), g.value("width").toInt(), g.value("height").toInt());
        area = QRect(grid.x() + grid.width() / 4, grid.y() + grid.height() / 4, grid.width() / 2, grid.height() / 2);
        verdict = CorvaneTest::CompareTile(first, second, area, 1280);
        return verdict.live();
    }, 40s)) << verdict.describe().toStdString() << " in " << area.x() << "," << area.y() << " " << area.width() << "x"
             << area.height();

    // Both switches are in the settings file after the first start.
    QSettings settings(QString::fromStdString(run->root.file("public/Documents/Corvane Player/player_settings.ini")),
                       QSettings::IniFormat);
    EXPECT_TRUE(settings.contains(QStringLiteral("Main/UseOpenGLES")));
    EXPECT_TRUE(settings.contains(QStringLiteral("Main/DpiPassThrough")));
}

// Without a click: the media controller under the grid already follows the
// file the start opened: its time moves, its speed reads x1 and its
// timeline is the file's 30 s.
TEST_F(PlayerProgram, AtStartTheMediaControllerShowsTheFileItPlays)
{
    HookClient& hook = run->hook;
    const QString controller = QStringLiteral("mediaControllerView");
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(controller); }, 20s));
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.get(controller, QStringLiteral("focusedIsLocalFile")).toBool(); }, 10s));
    const auto recorded = [&] {
        return hook.get(controller, QStringLiteral("mediaControlModel.recordingEndTime")).toDouble()
               - hook.get(controller, QStringLiteral("mediaControlModel.recordingStartTime")).toDouble();
    };
    EXPECT_TRUE(HookClient::waitFor([&] { return std::abs(recorded() - 30000) <= 1000; }, 10s))
        << "the timeline holds " << recorded() << " ms";
    EXPECT_EQ(hook.get(controller, QStringLiteral("mediaControlModel.visibleStartTime")).toDouble(),
              hook.get(controller, QStringLiteral("mediaControlModel.recordingStartTime")).toDouble());
    EXPECT_EQ(hook.get(QStringLiteral("speedComboBox"), QStringLiteral("displayText")).toString(), QStringLiteral("x1"));
    QString first;
    EXPECT_TRUE(HookClient::waitFor([&] {
        first = hook.get(QStringLiteral("playTimeText"), QStringLiteral("text")).toString();
        return first != QLatin1String("--:--:--") && !first.isEmpty();
    }, 10s)) << first.toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get(QStringLiteral("playTimeText"), QStringLiteral("text")).toString() != first; }, 10s))
        << "the time stays at " << first.toStdString();
    EXPECT_TRUE(hook.shown(QStringLiteral("seekBarMarker")));
    run->grab("01b-controller-at-start.png");
}

TEST_F(PlayerProgram, OpenFolderAndSearchActOnTheTree)
{
    HookClient& hook = run->hook;
    ASSERT_TRUE(hook.click(QStringLiteral("fileRow_clip one#1.mp4"), {{"button", "right"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("contextMenuOpenFolder")); }, 5s));
    EXPECT_FALSE(hook.shown(QStringLiteral("contextMenuVerify")));
    ASSERT_TRUE(hook.click(QStringLiteral("contextMenuOpenFolder"))) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !CorvaneTest::ReadFile(run->opened).empty(); }, 10s));
    EXPECT_EQ(QUrl(QString::fromStdString(CorvaneTest::ReadFile(run->opened)).trimmed()).toLocalFile(), run->media);

    // The folder the dialog would give: listed, and its first file opened.
    EXPECT_EQ(run->call(QStringLiteral("monitoringView"), QStringLiteral("acceptMediaFolder"),
                        {QUrl::fromLocalFile(run->exports).toString()}).isString(), false);
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("fileRow_good.kvx")); }, 5s));
    for (const char* name : {"b.mkv", "c.avi", "d.png", "e.jpg", "f.bmp", "text.mp4", "cut.mp4", "changed.kvx", "plain.kvx"})
        EXPECT_TRUE(hook.shown(QStringLiteral("fileRow_") + QString::fromUtf8(name))) << name;
    EXPECT_FALSE(hook.shown(QStringLiteral("fileRow_clip one#1.mp4")));
    EXPECT_EQ(run->rowIcon("d.png"), QStringLiteral("image"));
    EXPECT_EQ(run->rowIcon("good.kvx"), QStringLiteral("video"));

    ASSERT_TRUE(hook.type(QStringLiteral("resourceSearchField"), QStringLiteral("MKV")));
    ASSERT_TRUE(HookClient::waitFor([&] { return !hook.shown(QStringLiteral("fileRow_c.avi")); }, 5s));
    EXPECT_TRUE(hook.shown(QStringLiteral("fileRow_b.mkv")));
    run->grab("03-search-mkv.png");
    ASSERT_TRUE(hook.set(QStringLiteral("resourceSearchField"), QStringLiteral("text"), QString()));
    // An empty search collapses the tree; "Expand all" opens it again.
    ASSERT_TRUE(hook.click(QStringLiteral("resourceRootRow"), {{"button", "right"}}));
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("contextMenuExpandAll")); }, 5s));
    ASSERT_TRUE(hook.click(QStringLiteral("contextMenuExpandAll")));
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("fileRow_c.avi")); }, 5s));
}

TEST_F(PlayerProgram, VerifyingExportsShowsTheirStateInTreeAndTile)
{
    HookClient& hook = run->hook;
    ASSERT_FALSE(run->call(QStringLiteral("viewingGrid"), QStringLiteral("cleanUp")).isString());
    // An export opened before its check learns the result from the check.
    ASSERT_TRUE(hook.click(QStringLiteral("fileRow_good.kvx"), {{"double", true}}));
    ASSERT_TRUE(HookClient::waitFor([&] { return run->tiles() == 1; }, 10s));
    // The selection Ctrl+clicks make: three exports and a video.
    QJsonArray selection;
    for (const char* name : {"good.kvx", "changed.kvx", "plain.kvx", "b.mkv"})
        selection.append(QUrl::fromLocalFile(run->exports + "/" + QString::fromUtf8(name)).toString());
    ASSERT_TRUE(hook.set(QStringLiteral("resourceView"), QStringLiteral("selectedUuids"), selection))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click(QStringLiteral("fileRow_plain.kvx"), {{"button", "right"}}));
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("contextMenuVerify")); }, 5s));
    ASSERT_TRUE(hook.click(QStringLiteral("contextMenuVerify")));
    ASSERT_TRUE(HookClient::waitFor([&] {
        return run->rowIcon("good.kvx") == "verified" && run->rowIcon("changed.kvx") == "verifyFailed"
               && run->rowIcon("plain.kvx") == "notVerified";
    }, 20s)) << run->rowIcon("good.kvx").toStdString() << " " << run->rowIcon("changed.kvx").toStdString() << " "
             << run->rowIcon("plain.kvx").toStdString();
    EXPECT_EQ(run->rowIcon("b.mkv"), QStringLiteral("video"));
    EXPECT_EQ(hook.get(QStringLiteral("videoItem"), QStringLiteral("itemModel.verifiedInfo")).toString(),
              QStringLiteral("Authenticated"));
    run->grab("04-verified.png");
    // "Video Status" shows the verification text on the tile.
    ASSERT_TRUE(hook.click(QStringLiteral("shortcutVideoStatusArea")));
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("videoItemStatus")); }, 5s));
    run->grab("04b-verified-tile-status.png");
    ASSERT_TRUE(hook.click(QStringLiteral("shortcutVideoStatusArea")));

    // Opened after its check: the stored result reaches the new tile.
    ASSERT_TRUE(hook.click(QStringLiteral("fileRow_changed.kvx"), {{"double", true}}));
    ASSERT_TRUE(HookClient::waitFor([&] { return run->tiles() == 2; }, 10s));
    EXPECT_TRUE(HookClient::waitFor([&] {
        return hook.send({{"cmd", "get"}, {"name", "videoItem"}, {"index", 1}, {"property", "itemModel.verifiedInfo"}})
                   .value("value").toString() == QStringLiteral("Manipualated");
    }, 10s));
}

TEST_F(PlayerProgram, FourVideosPlayInTheTwoByTwoGrid)
{
    HookClient& hook = run->hook;
    ASSERT_FALSE(run->call(QStringLiteral("viewingGrid"), QStringLiteral("cleanUp")).isString());
    for (const char* name : {"b.mkv", "c.avi", "g.mp4", "h.mkv"})
        ASSERT_TRUE(hook.click(QStringLiteral("fileRow_") + QString::fromUtf8(name), {{"double", true}})) << name;
    ASSERT_TRUE(HookClient::waitFor([&] { return run->tiles() == 4; }, 10s));
    // Once the tiles have moved into place: one in each quarter of the grid,
    // each nearly half its width (the cells keep the pictures' 16:9, so they
    // need not fill its height).
    const QJsonObject g = hook.send({{"cmd", "find"}, {"name", "viewingGrid"}}).value("geometry").toObject();
    const QRect grid(g.value("x").toInt(), g.value("y").toInt(), g.value("width").toInt(), g.value("height").toInt());
    std::string layout;
    EXPECT_TRUE(HookClient::waitFor([&] {
        std::set<std::pair<bool, bool>> quarters;
        bool sized = true;
        layout.clear();
        for (int index = 0; index < 4; ++index) {
            const QRect tile = run->tileRect(index);
            quarters.insert({tile.center().x() > grid.center().x(), tile.center().y() > grid.center().y()});
            sized = sized && grid.contains(tile.center()) && tile.width() > grid.width() * 2 / 5
                    && tile.width() <= grid.width() / 2 + 4;
            layout += std::to_string(tile.x()) + "," + std::to_string(tile.y()) + " " + std::to_string(tile.width())
                      + "x" + std::to_string(tile.height()) + "; ";
        }
        return sized && quarters.size() == 4;
    }, 10s)) << layout << " in a grid " << grid.width() << "x" << grid.height();
    std::string why;
    EXPECT_TRUE(HookClient::waitFor([&] { return run->tilesLive({0, 1, 2, 3}, "05a-two-by-two", &why); }, 40s)) << why;
}

TEST_F(PlayerProgram, FourFilesPlayInTheGridAndASnapshotLandsBesideItsFile)
{
    HookClient& hook = run->hook;
    ASSERT_FALSE(run->call(QStringLiteral("viewingGrid"), QStringLiteral("cleanUp")).isString());
    // Bad files (a text file named .mp4, a cut mp4, a file deleted after
    // the listing) open as tiles with a clear status and the program goes on.
    ASSERT_TRUE(QFile::remove(run->exports + "/f.bmp"));
    for (const char* name : {"b.mkv", "c.avi", "d.png", "text.mp4", "cut.mp4", "f.bmp"})
        ASSERT_TRUE(hook.click(QStringLiteral("fileRow_") + QString::fromUtf8(name), {{"double", true}})) << name;
    ASSERT_TRUE(HookClient::waitFor([&] { return run->tiles() == 6; }, 10s));
    QThread::msleep(3000);
    EXPECT_TRUE(run->process.running());
    run->grab("05-grid.png");

    ASSERT_FALSE(run->call(QStringLiteral("videoItem/tilePlayer"), QStringLiteral("setLocalRecording"), {true, "rec"}).isString());
    EXPECT_FALSE(hook.get(QStringLiteral("videoItem/tilePlayer"), QStringLiteral("localRecordingStatus")).toBool());
    EXPECT_TRUE(run->call(QStringLiteral("monitoringView"), QStringLiteral("takeSnapshot"), {1}).toBool());
    // A whole PNG (the worker may still be writing it when it appears).
    QStringList pictures;
    ASSERT_TRUE(HookClient::waitFor([&] {
        pictures = QDir(run->exports).entryList({QStringLiteral("*_*_*_*.png")}, QDir::Files);
        return !pictures.isEmpty() && !QImage(run->exports + "/" + pictures.first()).isNull();
    }, 10s)) << pictures.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^c\\.avi_\\d{8}_\\d{6}_\\d{3}\\.png$")).match(pictures.first()).hasMatch())
        << pictures.first().toStdString();
}

// Till text stored in a file dropped from the desktop becomes the POS text
// (UTF-8, the first receipt); a data track that is not XML empties it, and
// the program goes on.
TEST_F(PlayerProgram, TillTextOfAPlayedFileBecomesThePosText)
{
    ASSERT_FALSE(run->call(QStringLiteral("viewingGrid"), QStringLiteral("cleanUp")).isString());
    const QString tills = QString::fromStdString(run->root.file("tills"));
    ASSERT_FALSE(run->call(QStringLiteral("viewingGrid"), QStringLiteral("addNewLocalFile"),
                           {QUrl::fromLocalFile(tills + "/receipt.mov").toString()}).isString());
    ASSERT_TRUE(HookClient::waitFor([&] { return run->tiles() == 1; }, 10s));
    EXPECT_TRUE(HookClient::waitFor([&] { return run->posText() == QString::fromUtf8(kReceipt); }, 20s))
        << run->posText().toStdString();
    std::string why;
    EXPECT_TRUE(HookClient::waitFor([&] { return run->tilesLive({0}, "05c-till-file", &why); }, 40s)) << why;

    ASSERT_FALSE(run->call(QStringLiteral("viewingGrid"), QStringLiteral("cleanUp")).isString());
    ASSERT_FALSE(run->call(QStringLiteral("viewingGrid"), QStringLiteral("addNewLocalFile"),
                           {QUrl::fromLocalFile(tills + "/garbage.mov").toString()}).isString());
    ASSERT_TRUE(HookClient::waitFor([&] { return run->tiles() == 1; }, 10s));
    EXPECT_TRUE(HookClient::waitFor([&] { return run->posText().isEmpty(); }, 20s)) << run->posText().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return run->tilesLive({0}, "05d-garbage-till-file", &why); }, 40s)) << why;
    EXPECT_TRUE(run->process.running());
}

// The media controller under the grid follows the focused tile: a played
// file's timeline spans the file, pause holds the picture and play (the
// window's Space key) moves it again.
TEST_F(PlayerProgram, TheMediaControllerShowsThePlayedFileAndPausesAndPlaysIt)
{
    HookClient& hook = run->hook;
    ASSERT_FALSE(run->call(QStringLiteral("viewingGrid"), QStringLiteral("cleanUp")).isString());
    ASSERT_FALSE(run->call(QStringLiteral("viewingGrid"), QStringLiteral("addNewLocalFile"),
                           {QUrl::fromLocalFile(run->exports + "/b.mkv").toString()}).isString());
    ASSERT_TRUE(HookClient::waitFor([&] { return run->tiles() == 1; }, 10s));
    ASSERT_TRUE(hook.click(QStringLiteral("videoItem")))
        << hook.lastError().toStdString() << "\n" << CorvaneTest::ReadFile(run->root.file("player.log"));
    const QString controller = QStringLiteral("mediaControllerView");
    const auto recorded = [&] {
        return hook.get(controller, QStringLiteral("mediaControlModel.recordingEndTime")).toDouble()
               - hook.get(controller, QStringLiteral("mediaControlModel.recordingStartTime")).toDouble();
    };
    // The 30 s file: one range of its duration.
    EXPECT_TRUE(HookClient::waitFor([&] {
        return hook.get(controller, QStringLiteral("focusedIsLocalFile")).toBool() && std::abs(recorded() - 30000) <= 1000;
    }, 20s)) << "recorded " << recorded() << " ms";
    std::string why;
    ASSERT_TRUE(HookClient::waitFor([&] { return run->tilesLive({0}, "13a-controller-playing", &why); }, 40s)) << why;
    run->grab("13-media-controller.png");

    ASSERT_TRUE(hook.click(QStringLiteral("playPauseButton"))) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return !hook.get(controller, QStringLiteral("controlBar.isPlaying")).toBool(); }, 10s));
    // Paused: two grabs a moment apart show the same picture (once the
    // frames already decoded have been shown).
    CorvaneTest::TileVerdict still;
    EXPECT_TRUE(HookClient::waitFor([&] {
        const QImage first = run->grab("13b-paused-a.png");
        QThread::msleep(700);
        const QImage second = run->grab("13b-paused-b.png");
        const QRect tile = run->tileRect(0);
        still = CorvaneTest::CompareTile(
            first, second, QRect(tile.x() + tile.width() / 4, tile.y() + tile.height() / 4, tile.width() / 2, tile.height() / 2),
            PlayerRun::kWindowWidth);
        return still.changedShare == 0;
    }, 10s)) << still.describe().toStdString();

    ASSERT_TRUE(hook.key(QStringLiteral("viewingGrid"), QStringLiteral("Space"))) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get(controller, QStringLiteral("controlBar.isPlaying")).toBool(); }, 10s));
    EXPECT_TRUE(HookClient::waitFor([&] { return run->tilesLive({0}, "13c-controller-resumed", &why); }, 40s)) << why;

    // Forward while playing doubles the speed; paused, it steps a frame on.
    ASSERT_TRUE(hook.click(QStringLiteral("forwardButton"))) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.get(controller, QStringLiteral("controlBar.speed")).toDouble() == 2; }, 10s))
        << hook.get(controller, QStringLiteral("controlBar.speed")).toDouble();
    ASSERT_TRUE(hook.key(QStringLiteral("viewingGrid"), QStringLiteral("Space"))) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return !hook.get(controller, QStringLiteral("controlBar.isPlaying")).toBool(); }, 10s));
    QThread::msleep(500);
    const double paused = hook.get(controller, QStringLiteral("focusedMediaPlayPosition")).toDouble();
    // A busy machine may still be settling the pause when the first step
    // arrives: a step is asked again (at most three times) until one shows.
    bool stepped = false;
    for (int attempt = 0; attempt < 3 && !stepped; ++attempt) {
        ASSERT_TRUE(hook.click(QStringLiteral("forwardButton"))) << hook.lastError().toStdString();
        stepped = HookClient::waitFor(
            [&] { return hook.get(controller, QStringLiteral("focusedMediaPlayPosition")).toDouble() > paused; }, 5s);
    }
    EXPECT_TRUE(stepped) << "the paused step did not show; still at " << paused;
    EXPECT_FALSE(hook.get(controller, QStringLiteral("controlBar.isPlaying")).toBool());
}

TEST_F(PlayerProgram, FullScreenVolumeAndSetupWork)
{
    HookClient& hook = run->hook;
    ASSERT_TRUE(hook.click(QStringLiteral("shortcutFullScreenArea")));
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.windowProperty("viewerMode").toInt() == 3; }, 5s));
    EXPECT_FALSE(hook.shown(QStringLiteral("headerView")));
    EXPECT_TRUE(HookClient::waitFor([&] { return !hook.shown(QStringLiteral("leftPanel")); }, 5s));
    EXPECT_FALSE(hook.shown(QStringLiteral("mediaControllerView")));
    QThread::msleep(500);
    run->grab("06-full-screen.png");
    ASSERT_FALSE(run->call(QString(), QStringLiteral("changeFullScreenMode"), {false}).isString());
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.windowProperty("viewerMode").toInt() == 0; }, 5s));
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("leftPanel")); }, 5s));
    EXPECT_TRUE(hook.shown(QStringLiteral("mediaControllerView")));
    QThread::msleep(600); // the panel's width animation

    ASSERT_TRUE(hook.click(QStringLiteral("shortcutVolumeArea")));
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("volumeSlider")); }, 5s));
    run->grab("07-volume.png");
    // The slider at 0 mutes; the mute button at 0 gives 50 and sound.
    ASSERT_TRUE(hook.click(QStringLiteral("volumeSlider"), {{"x", 0}}));
    EXPECT_TRUE(HookClient::waitFor([&] {
        return !hook.send({{"cmd", "get"}, {"context", "gAudioManager"}, {"property", "enable"}}).value("value").toBool();
    }, 5s));
    ASSERT_TRUE(hook.click(QStringLiteral("volumeMuteButton")));
    EXPECT_EQ(hook.send({{"cmd", "get"}, {"context", "gAudioManager"}, {"property", "volume"}}).value("value").toInt(), 50);
    ASSERT_TRUE(hook.key(QStringLiteral("volumeSlider"), QStringLiteral("Escape")));

    ASSERT_TRUE(hook.click(QStringLiteral("shortcutSetupArea")));
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("setupVersionText")); }, 5s));
    EXPECT_TRUE(hook.get(QStringLiteral("setupVersionText"), QStringLiteral("text")).toString().startsWith("v1.01.00, "));
    run->grab("08-setup.png");
    // Korean, then back: the window follows at once, without a restart.
    ASSERT_TRUE(hook.send({{"cmd", "set"}, {"context", "languageManager"}, {"property", "language"}, {"value", 0}})
                    .value("ok").toBool());
    QThread::msleep(500);
    run->grab("09-korean.png");
    EXPECT_EQ(hook.get(QStringLiteral("setupLanguageCombo"), QStringLiteral("currentIndex")).toInt(), 0);
    ASSERT_TRUE(hook.send({{"cmd", "set"}, {"context", "languageManager"}, {"property", "language"}, {"value", 1}})
                    .value("ok").toBool());
    ASSERT_TRUE(hook.click(QStringLiteral("setupCloseButton")));
}

// Every signal the player's QML emitted while the cases above used its
// window (the tree, the grid, the media controller, the shortcut box, the
// pop-ups) had someone listening: a component announcing something its
// parent never hears is a control that does nothing.
TEST_F(PlayerProgram, NoSignalOfItsScreensGoesUnheard)
{
    QString error;
    const QStringList unheard = CorvaneTest::UnheardSignals(run->hook, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(unheard.isEmpty()) << unheard.join('\n').toStdString();
}

TEST_F(PlayerProgram, ClosingAsksFirstAndTheButtonEndsTheProgram)
{
    HookClient& hook = run->hook;
    // The window system's close: refused, the question comes instead.
    ASSERT_TRUE(run->call(QString(), QStringLiteral("close")).isBool());
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("exitDialogMessage")); }, 5s));
    EXPECT_EQ(hook.get(QStringLiteral("exitDialogMessage"), QStringLiteral("text")).toString(),
              QStringLiteral("Exit the program?"));
    EXPECT_TRUE(run->process.running());
    run->grab("10-exit-dialog.png");
    ASSERT_TRUE(hook.click(QStringLiteral("exitProgramButton")));
    EXPECT_EQ(run->process.waitForExit(30s), 0) << CorvaneTest::ReadFile(run->root.file("player.log"));
}

TEST_F(PlayerProgram, WithoutAFolderTheFolderDialogOpens)
{
    PlayerRun second;
    std::string error;
    ASSERT_TRUE(second.start({"FilePath=" + run->media.toStdString()}, &error)) << error;
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return second.hook.get(QStringLiteral("mediaFolderDialog"), QStringLiteral("visible")).toBool(); }, 10s));
    EXPECT_EQ(second.tiles(), 0);
    second.grab("11-no-folder.png");
    // The folder chosen in the dialog, typed into it and accepted with its
    // own button (no desktop theme here: Qt's own dialog): listed, and its
    // first file plays.
    const QString picked = QString::fromStdString(run->root.file("picked"));
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return second.hook.send({{"cmd", "fileDialog"}}).value("open").toBool(); }, 10s));
    const QJsonObject shown = second.hook.send({{"cmd", "fileDialog"}});
    EXPECT_TRUE(shown.value("folders").toBool());
    const QJsonObject chosen = second.hook.send({{"cmd", "fileDialog"}, {"choose", picked}});
    ASSERT_TRUE(chosen.value("ok").toBool()) << chosen.value("error").toString().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return second.hook.shown(QStringLiteral("fileRow_first.mp4")); }, 10s));
    ASSERT_TRUE(HookClient::waitFor([&] { return second.tiles() == 1; }, 10s));
    std::string why;
    EXPECT_TRUE(HookClient::waitFor([&] { return second.tilesLive({0}, "12-picked-folder", &why); }, 40s)) << why;

    // The grid's menu: "Open media files" opens the file chosen in a new
    // tile. The menu belongs to the grid's empty space: the grid is emptied
    // first (state for the menu, not under test).
    ASSERT_FALSE(second.call(QStringLiteral("viewingGrid"), QStringLiteral("cleanUp")).isString());
    ASSERT_TRUE(HookClient::waitFor([&] { return second.tiles() == 0; }, 10s));
    const QJsonObject grid = second.hook.send({{"cmd", "find"}, {"name", "gridMouseArea"}}).value("geometry").toObject();
    ASSERT_TRUE(second.hook.click(QStringLiteral("gridMouseArea"), {{"button", "right"},
                                                                  {"x", grid.value("width").toDouble() / 2},
                                                                  {"y", grid.value("height").toDouble() / 2}}))
        << second.hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return second.hook.shown(QStringLiteral("menuOpenMediaFiles")); }, 10s));
    ASSERT_TRUE(second.hook.click(QStringLiteral("menuOpenMediaFiles"))) << second.hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return second.hook.send({{"cmd", "fileDialog"}}).value("open").toBool(); }, 10s));
    EXPECT_FALSE(second.hook.send({{"cmd", "fileDialog"}}).value("folders").toBool());
    const QString clip = run->exports + QStringLiteral("/b.mkv");
    const QJsonObject opened = second.hook.send({{"cmd", "fileDialog"}, {"choose", clip}});
    ASSERT_TRUE(opened.value("ok").toBool()) << opened.value("error").toString().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return second.tiles() == 1; }, 10s));
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return QUrl(second.hook.send({{"cmd", "get"}, {"name", "videoItem"},
                                          {"property", "itemModel.localResource"}})
                            .value("value")
                            .toString())
                       .toLocalFile()
                   == clip;
        },
        10s));
    second.process.stop();
}

// Everything the player makes under its home and public folders on a first
// start (Qt's caches and settings, its own) is its user's alone, whatever
// file-creation mask it was started with.
TEST_F(PlayerProgram, AFirstStartLeavesNothingUnderHomeThatOthersCanRead)
{
    PlayerRun first;
    const std::filesystem::path home = first.root.file("home");
    const std::filesystem::path shared = first.root.file("public");
    // The usual mask of a desktop session, which lets others read.
    const mode_t previous = ::umask(022);
    // The folders the test's own launcher makes are not the program's.
    for (const char* folder : {"tmp", "runtime"})
        std::filesystem::create_directories(home / folder);
    std::filesystem::create_directories(shared);
    std::set<std::filesystem::path> before;
    for (const auto& root : {home, shared})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            before.insert(entry.path());
    std::string error;
    const bool started = first.start({"filepath=" + run->media.toStdString()}, &error);
    ::umask(previous);
    ASSERT_TRUE(started) << error;
    ASSERT_TRUE(HookClient::waitFor([&] { return first.tiles() == 1; }, 10s));
    ASSERT_TRUE(first.call(QString(), QStringLiteral("close")).isBool());
    ASSERT_TRUE(HookClient::waitFor([&] { return first.hook.shown(QStringLiteral("exitProgramButton")); }, 5s));
    ASSERT_TRUE(first.hook.click(QStringLiteral("exitProgramButton")));
    EXPECT_EQ(first.process.waitForExit(30s), 0) << CorvaneTest::ReadFile(first.root.file("player.log"));

    int made = 0;
    for (const auto& root : {home, shared})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (before.count(entry.path()) || entry.is_symlink())
                continue;
            ++made;
            struct stat status {};
            ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0) << entry.path();
            EXPECT_EQ(status.st_mode & 077u, 0u) << entry.path() << " is open to others";
        }
    EXPECT_GT(made, 2) << "the first start made next to nothing";
}

// Without the trusted certificate beside the player a signed export cannot
// be checked: the window says so and why, and the file is not shown as
// checked.
TEST_F(PlayerProgram, WithoutTheTrustedCertificateTheCheckSaysWhy)
{
    PlayerRun bare;
    std::string error;
    ASSERT_TRUE(bare.start({"filepath=" + run->exports.toStdString()}, &error)) << error;
    HookClient& hook = bare.hook;
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("fileRow_good.kvx")); }, 10s));
    ASSERT_TRUE(hook.click(QStringLiteral("fileRow_good.kvx"), {{"button", "right"}}));
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("contextMenuVerify")); }, 5s));
    ASSERT_TRUE(hook.click(QStringLiteral("contextMenuVerify")));
    const QString notice =
        QStringLiteral("This file cannot be verified here: no trusted certificate was found beside the player.");
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get(QStringLiteral("viewingGrid"), QStringLiteral("lastMessage")).toString() == notice; }, 20s))
        << hook.get(QStringLiteral("viewingGrid"), QStringLiteral("lastMessage")).toString().toStdString();
    EXPECT_EQ(bare.rowIcon("good.kvx"), QStringLiteral("video"));
    bare.grab("13-no-certificate.png");
    bare.process.stop();
}

} // namespace
