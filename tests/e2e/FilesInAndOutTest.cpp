// Files in and out of the real program on a plain X session without a
// desktop platform theme (no native file dialogs: Qt's own dialog stands
// in). A fresh installation exports 30 s of a recorder's camera to a signed
// .kvx (into the default folder, which is not there yet) and to .mkv (into
// a folder chosen in the dialog); both are listed under Local Files, the
// stand-alone player is copied beside each with the installation's public
// certificate, and the copy started from the export folder shows the .kvx
// as authentic. Then every other file and folder dialog of the viewer is
// opened from its control and its choice is followed to where it arrives:
// the Local Files menu, the grid's menu, the log export (and its failure),
// the device backup (and the question before it replaces a file) and
// restore, the service backup and restore, the recording folder and the
// masking window.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerProcess.h"
#include "Navigator.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace CorvaneTest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPassword = "Quay#Signal58";
constexpr const char* kSetup = "setupMainView";
constexpr const char* kMainWindow = "corvaneViewerMainWindow";
constexpr std::int64_t kRangeMs = 30000;
// Item types of the tree's local files.
constexpr int kLocalFileRoot = 16;
constexpr int kLocalDirectory = 17;
constexpr int kLocalFile = 18;
// Set-up pages (CorvaneSetupTree's page numbers).
constexpr int kDeviceMaintenancePage = 1;
constexpr int kEventLogPage = 8;
constexpr int kLocalSettingsPage = 11;
constexpr int kSystemMaintenancePage = 13;

class FilesInAndOut : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_viewer = std::make_unique<ViewerSession>("files-in-and-out");
        // A plain X session: no desktop, so no platform theme and no native
        // file dialogs.
        s_viewer->setEnvironment("QT_QPA_PLATFORMTHEME", "");
        s_viewer->setEnvironment("XDG_CURRENT_DESKTOP", "");
        s_viewer->setEnvironment("DESKTOP_SESSION", "");
        s_peers = std::make_unique<DevicePeers>();
    }
    static void TearDownTestSuite()
    {
        s_viewer.reset();
        s_peers.reset();
    }

    static HookClient& hook() { return s_viewer->hook(); }
    static std::string folder() { return s_viewer->folder(); }

    // One recorded channel from yesterday's start on, growing with the clock.
    static std::string recordings()
    {
        const std::int64_t from = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toSecsSinceEpoch();
        const std::int64_t to = QDateTime::currentSecsSinceEpoch();
        return "{\"channels\": {\"0\": {\"ids\": [0], \"periods\": {\"0\": [[" + std::to_string(from) + ", "
            + std::to_string(to) + ", \"Normal\"]]}}}, \"growRate\": 1, \"growChannels\": [0]}";
    }

    // The shown file dialog (Qt's own): waits for it, types `path` into its
    // name field and presses its accept button.
    static bool chooseInDialog(const std::string& path, bool folders, std::string* why)
    {
        if (!HookClient::waitFor([] { return hook().send({{"cmd", "fileDialog"}}).value("open").toBool(); }, 15s)) {
            *why = "no file dialog opened";
            return false;
        }
        const QJsonObject shown = hook().send({{"cmd", "fileDialog"}});
        if (shown.value("folders").toBool() != folders) {
            *why = std::string("the dialog ") + (folders ? "chooses files" : "chooses folders");
            return false;
        }
        const QJsonObject chosen = hook().send({{"cmd", "fileDialog"}, {"choose", QString::fromStdString(path)}});
        if (!chosen.value("ok").toBool()) {
            *why = chosen.value("error").toString().toStdString();
            return false;
        }
        return true;
    }

    // A function of the main window's window service.
    static QJsonObject windowService(const QString& method)
    {
        return hook().send({{"cmd", "invoke"}, {"window", kMainWindow}, {"context", "windowService"},
                            {"method", method}, {"args", QJsonArray()}});
    }
    static QJsonValue setupGet(const QString& name, const QString& property)
    {
        return hook().send({{"cmd", "get"}, {"name", name}, {"window", kSetup}, {"property", property}}).value("value");
    }
    static bool setupClick(const QString& name)
    {
        return hook().click(name, {{"window", kSetup}});
    }
    static bool setupShown(const QString& name)
    {
        const QJsonObject found = hook().send({{"cmd", "find"}, {"name", name}, {"window", kSetup}});
        return found.value("found").toBool() && found.value("visible").toBool();
    }
    // Opens a page of the set-up window: the shortcut box's Setup, then the
    // page's home link.
    static bool openSetupPage(int page)
    {
        Navigator to(*s_viewer);
        const bool opened = to.openSetupPage(page);
        if (!opened)
            ADD_FAILURE() << to.error();
        return opened;
    }

    // A property of a tree row; rows of local files are named after their
    // URLs, so their names are used whole.
    static QJsonValue rowGet(const QString& row, const QString& property)
    {
        return hook().send({{"cmd", "get"}, {"name", row}, {"exact", true}, {"property", property}}).value("value");
    }
    // The resource tree's row (its object name) of a local file or folder
    // with that name and type; empty: none. Opens the local folders first.
    static QString localRow(const QString& name, int type)
    {
        hook().send({{"cmd", "invoke"}, {"name", "resourceView"}, {"method", "expandAll"}, {"args", QJsonArray()}});
        const QJsonArray names = hook().send({{"cmd", "names"}, {"name", "resourceView"}}).value("names").toArray();
        for (const QJsonValue& value : names) {
            const QString row = value.toString();
            if (row.startsWith(QLatin1String("resourceRow_")) && rowGet(row, "info.itemType").toInt() == type
                && rowGet(row, "info.displayName").toString() == name)
                return row;
        }
        return {};
    }
    static std::string localRows()
    {
        std::string text = "local rows:";
        const QJsonArray names = hook().send({{"cmd", "names"}, {"name", "resourceView"}}).value("names").toArray();
        for (const QJsonValue& value : names) {
            const QString row = value.toString();
            const int type = rowGet(row, "info.itemType").toInt();
            if (row.startsWith(QLatin1String("resourceRow_")) && type >= kLocalFileRoot && type <= kLocalFile)
                text += " [" + rowGet(row, "info.displayName").toString().toStdString() + " " + std::to_string(type) + "]";
        }
        return text;
    }

    static QJsonValue controllerGet(const QString& property)
    {
        return hook().get("mediaControllerView", property);
    }
    // Right click on the timeline at `x`, then the menu's `entry` (the open
    // menu's picture is timeline-menu-<entry>.png).
    static bool timelineMenu(double x, const QString& entry)
    {
        return hook().click("timelineMouseArea", {{"x", x}, {"y", 30}, {"button", "right"}})
               && HookClient::waitFor([&] { return hook().shown(entry); }, 10s)
               && s_viewer->screenshot("timeline-menu-" + entry.toStdString()) && hook().click(entry);
    }

    // The export dialog from the timeline's menu over the selected range,
    // after the login's password.
    static bool openExportDialog(std::string* why)
    {
        const double visibleStart = controllerGet("mediaControlModel.visibleStartTime").toDouble();
        const double visibleRange = controllerGet("mediaControlModel.visibleTimeRange").toDouble();
        const double width = hook().get("timelineMouseArea", "width").toDouble();
        const double x = (s_from + kRangeMs / 2 - visibleStart) / visibleRange * width;
        if (!timelineMenu(x, "exportVideoItem")) {
            *why = "no export entry on the timeline's menu: " + hook().lastError().toStdString() + " "
                   + s_viewer->error();
            return false;
        }
        if (HookClient::waitFor([] { return hook().shown("exportAuthenticationPopup"); }, 10s)) {
            // The field takes the focus once the pop-up has opened.
            const bool typed = HookClient::waitFor(
                [] { return hook().type("exportAuthenticationPassword", QString::fromLatin1(kPassword)); }, 10s);
            if (!typed || !hook().click("exportAuthenticationOk")) {
                *why = "the password was not taken: " + hook().lastError().toStdString();
                return false;
            }
        }
        if (!HookClient::waitFor([] { return hook().shown("exportVideoPopupView"); }, 10s)) {
            *why = "no export dialog";
            return false;
        }
        return true;
    }

    static std::unique_ptr<ViewerSession> s_viewer;
    static std::unique_ptr<DevicePeers> s_peers;
    static double s_from;       // the exported range's start (ms)
    static QString s_kvx;       // the exported files
    static QString s_mkv;
    static QString s_recordingFolder;
};

std::unique_ptr<ViewerSession> FilesInAndOut::s_viewer;
std::unique_ptr<DevicePeers> FilesInAndOut::s_peers;
double FilesInAndOut::s_from = 0;
QString FilesInAndOut::s_kvx;
QString FilesInAndOut::s_mkv;
QString FilesInAndOut::s_recordingFolder;

TEST_F(FilesInAndOut, AFreshInstallationsExportsAreListedAndPlayAuthenticInTheCopiedPlayer)
{
    ViewerSession& viewer = *s_viewer;
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();
    // The default export folder of a fresh installation is not there yet.
    s_recordingFolder =
        hook().send({{"cmd", "get"}, {"context", "localSettingViewModel"}, {"property", "localRecordingPath"}})
            .value("value")
            .toString();
    ASSERT_FALSE(s_recordingFolder.isEmpty());
    ASSERT_FALSE(QFileInfo::exists(s_recordingFolder)) << s_recordingFolder.toStdString();

    ASSERT_TRUE(s_peers->startClockArchive(recordings())) << s_peers->error() << s_peers->logs();
    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(s_peers->archiveHttpPort())) << viewer.logTail(20000) << s_peers->logs();
    const auto cameras = panel.waitForRows({ResourcePanel::kChannel, ResourcePanel::kCamera}, 1, 30s);
    ASSERT_EQ(cameras.size(), 1u) << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(panel.dropOnGrid(cameras.front().objectName, 0)) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [] {
            return hook().send({{"cmd", "get"}, {"name", "videoItem"}, {"property", "player.position"}})
                       .value("value")
                       .toDouble()
                   > 0;
        },
        30s))
        << viewer.logTail(8000) << s_peers->logs();
    ASSERT_TRUE(hook().click("videoItem", {{"index", 0}})) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return controllerGet("focusedItemIsCamera").toBool(); }, 10s));
    ASSERT_TRUE(hook().click("liveButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return !controllerGet("focusedIsLive").toBool(); }, 10s)) << viewer.logTail(8000);

    // Thirty seconds in the middle of the timeline's window, a minute back
    // at least. The range is state for the export, not under test: set on
    // the timeline as its drag would leave it.
    std::this_thread::sleep_for(700ms); // the window animates into place
    const double visibleStart = controllerGet("mediaControlModel.visibleStartTime").toDouble();
    const double visibleRange = controllerGet("mediaControlModel.visibleTimeRange").toDouble();
    s_from = std::min(visibleStart + visibleRange / 2, double(QDateTime::currentMSecsSinceEpoch() - 90000));
    s_from = std::floor(s_from / 1000) * 1000;
    ASSERT_TRUE(hook().set("timelineControlView", "selectionStartTime", s_from));
    ASSERT_TRUE(hook().set("timelineControlView", "selectionEndTime", s_from + kRangeMs));

    // To a signed .kvx in the default folder.
    std::string why;
    ASSERT_TRUE(openExportDialog(&why)) << why;
    ASSERT_TRUE(hook().set("exportName", "text", QString())) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().type("exportName", QStringLiteral("Evidence"))) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportFormatKvx")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportDigitalSignature")) << hook().lastError().toStdString();
    EXPECT_TRUE(hook().get("exportDigitalSignature", "checked").toBool());
    ASSERT_TRUE(viewer.screenshot("kvx-dialog")) << viewer.error();
    ASSERT_TRUE(hook().click("exportOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return !hook().shown("exportVideoPopupView"); }, 10s))
        << "the dialog says: " << hook().get("exportMessage", "text").toString().toStdString();
    EXPECT_TRUE(QFileInfo(s_recordingFolder).isDir());

    // To .mkv in a folder chosen in the dialog. The path box's list has no
    // object names: its entry is chosen by index, as its keys would.
    const std::string chosen = folder() + "/chosen exports";
    std::filesystem::create_directories(chosen);
    ASSERT_TRUE(HookClient::waitFor([] { return hook().get("exportStatus0", "visible").toBool(); }, 180s))
        << viewer.logTail(8000) << s_peers->logs();
    ASSERT_TRUE(openExportDialog(&why)) << why;
    ASSERT_TRUE(hook().click("exportFormatMkv")) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().set("exportPathChoice", "currentIndex", 1)) << hook().lastError().toStdString();
    ASSERT_TRUE(hook().click("exportOk")) << hook().lastError().toStdString();
    ASSERT_TRUE(chooseInDialog(chosen, true, &why)) << why;
    ASSERT_TRUE(HookClient::waitFor([] { return !hook().shown("exportVideoPopupView"); }, 10s))
        << "the dialog says: " << hook().get("exportMessage", "text").toString().toStdString();

    ASSERT_TRUE(HookClient::waitFor(
        [] { return hook().get("exportStatus0", "visible").toBool() && hook().get("exportStatus1", "visible").toBool(); },
        180s))
        << viewer.logTail(8000) << s_peers->logs();
    EXPECT_EQ(hook().get("exportStatus0", "text").toString(), QStringLiteral("Success")) << viewer.logTail(12000);
    EXPECT_EQ(hook().get("exportStatus1", "text").toString(), QStringLiteral("Success")) << viewer.logTail(12000);
    ASSERT_TRUE(viewer.screenshot("exports-done", "exportProgressWindow")) << viewer.error();

    // The files, named after their range.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(s_from));
    const QString range = start.toString(QStringLiteral("_yyyyMMdd_hhmmss_"))
                          + start.addMSecs(kRangeMs).toString(QStringLiteral("hhmmss"));
    for (const QString& name : QDir(s_recordingFolder).entryList({QStringLiteral("Evidence*.kvx")}, QDir::Files))
        s_kvx = s_recordingFolder + "/" + name;
    const QString chosenFolder = QString::fromStdString(chosen);
    for (const QString& name : QDir(chosenFolder).entryList({QStringLiteral("*.mkv")}, QDir::Files))
        s_mkv = chosenFolder + "/" + name;
    ASSERT_FALSE(s_kvx.isEmpty()) << QDir(s_recordingFolder).entryList().join(' ').toStdString();
    ASSERT_FALSE(s_mkv.isEmpty()) << QDir(chosenFolder).entryList().join(' ').toStdString();
    EXPECT_TRUE(QFileInfo(s_kvx).fileName().contains(range)) << s_kvx.toStdString() << " " << range.toStdString();
    std::string out;
    RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + s_mkv.toStdString() + "'", &out);
    EXPECT_NEAR(std::atof(out.c_str()), 30.0, 5.0) << s_mkv.toStdString() << " lasts " << out;

    // Under Local Files: the .kvx among the recording folder's files, the
    // chosen folder as a folder of its own holding the .mkv.
    EXPECT_TRUE(HookClient::waitFor([] { return !localRow(QFileInfo(s_kvx).fileName(), kLocalFile).isEmpty(); }, 30s))
        << localRows();
    EXPECT_FALSE(localRow(QStringLiteral("chosen exports"), kLocalDirectory).isEmpty()) << localRows();
    EXPECT_FALSE(localRow(QFileInfo(s_mkv).fileName(), kLocalFile).isEmpty()) << localRows();
    ASSERT_TRUE(viewer.screenshot("local-files")) << viewer.error();

    // The player beside each export, with the certificate it trusts.
    for (const QString& exports : {s_recordingFolder, chosenFolder}) {
        EXPECT_TRUE(HookClient::waitFor(
            [&] {
                return QFileInfo(exports + "/CorvanePlayer").isExecutable()
                       && QFileInfo::exists(exports + "/Cert/CorvaneViewerCert.cer");
            },
            60s))
            << exports.toStdString() << ": " << QDir(exports).entryList().join(' ').toStdString() << "\n"
            << viewer.logTail(6000);
    }
    EXPECT_FALSE(hook().get("exportPlayerCopyMessage", "visible").toBool())
        << hook().get("exportPlayerCopyMessage", "text").toString().toStdString();

    // The copy, started from the export folder on it: the .kvx checks as
    // authentic in its tree and on its tile.
    TempDir playerHome;
    ViewerProcess player;
    ViewerProcess::Paths paths;
    paths.publicFolder = playerHome.file("public");
    paths.home = playerHome.file("home");
    paths.hookSocket = playerHome.file("hook.sock");
    paths.log = playerHome.file("player.log");
    paths.arguments = {"filepath=" + s_recordingFolder.toStdString()};
    ASSERT_TRUE(player.start(s_recordingFolder.toStdString() + "/CorvanePlayer", paths,
                             {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}, {"QT_QPA_PLATFORMTHEME", ""}}));
    HookClient playerHook;
    ASSERT_TRUE(playerHook.connectTo(QString::fromStdString(paths.hookSocket), 60s))
        << playerHook.lastError().toStdString() << ReadFile(paths.log);
    const QString row = QStringLiteral("fileRow_") + QFileInfo(s_kvx).fileName();
    ASSERT_TRUE(HookClient::waitFor([&] { return playerHook.shown(row); }, 30s)) << ReadFile(paths.log);
    ASSERT_TRUE(playerHook.click(row, {{"button", "right"}})) << playerHook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return playerHook.shown(QStringLiteral("contextMenuVerify")); }, 5s));
    ASSERT_TRUE(playerHook.click(QStringLiteral("contextMenuVerify")));
    EXPECT_TRUE(HookClient::waitFor([&] { return playerHook.get(row, "iconName").toString() == "verified"; }, 30s))
        << playerHook.get(row, "iconName").toString().toStdString() << "\n" << ReadFile(paths.log).substr(0, 6000);
    ASSERT_TRUE(playerHook.click(row, {{"double", true}})) << playerHook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return playerHook.get(QStringLiteral("videoItem"), QStringLiteral("itemModel.verifiedInfo")).toString()
                     == QStringLiteral("Authenticated"); },
        30s))
        << playerHook.get(QStringLiteral("videoItem"), QStringLiteral("itemModel.verifiedInfo")).toString().toStdString();
    const std::string shot = s_viewer->screenshotPath("copied-player-authentic");
    EXPECT_TRUE(playerHook.grab(QString::fromStdString(shot)));
    player.stop();
}

TEST_F(FilesInAndOut, EveryOtherFileDialogOpensAndItsChoiceArrives)
{
    if (s_kvx.isEmpty() || s_mkv.isEmpty())
        GTEST_SKIP() << "the exports of the first case are not there";
    ViewerSession& viewer = *s_viewer;
    // Set-up, not under test: the progress window of the first case closed.
    windowService("exportProgressView_ForceClose");
    std::string why;

    // The grid's menu: "Open media files" opens the chosen file in a tile.
    // The wall is emptied first (state for the menu of the empty grid).
    hook().send({{"cmd", "invoke"}, {"name", "viewingGrid"}, {"method", "cleanUp"}, {"args", QJsonArray()}});
    ASSERT_TRUE(HookClient::waitFor([] { return !hook().send({{"cmd", "find"}, {"name", "videoItem"}}).value("visible").toBool(); }, 10s));
    const QJsonObject grid = hook().send({{"cmd", "find"}, {"name", "gridMouseArea"}}).value("geometry").toObject();
    ASSERT_TRUE(hook().click("gridMouseArea", {{"button", "right"}, {"x", grid.value("width").toDouble() / 2},
                                               {"y", grid.value("height").toDouble() / 2}}))
        << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("menuOpenMediaFiles") && hook().get("layoutMenu", "opened").toBool(); }, 10s));
    ASSERT_TRUE(hook().click("menuOpenMediaFiles")) << hook().lastError().toStdString();
    ASSERT_TRUE(chooseInDialog(s_mkv.toStdString(), false, &why)) << why;
    EXPECT_TRUE(HookClient::waitFor(
        [] {
            return QUrl(hook().send({{"cmd", "get"}, {"name", "videoItem"}, {"property", "itemModel.localResource"}})
                            .value("value")
                            .toString())
                       .toLocalFile()
                   == s_mkv;
        },
        20s));

    // The masking window's Open: the chosen export is the one it shows.
    if (!hook().shown("shortcutMaskingButton")) {
        // Where the shortcut box does not show it, the window's own function
        // opens it (the box's choice of buttons is not under test).
        windowService("maskingView_Open");
    } else {
        ASSERT_TRUE(hook().click("shortcutMaskingButton")) << hook().lastError().toStdString();
    }
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("maskingOpenButton"); }, 20s));
    ASSERT_TRUE(hook().click("maskingOpenButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(chooseInDialog(s_kvx.toStdString(), false, &why)) << why;
    EXPECT_TRUE(HookClient::waitFor(
        [] { return hook().get("maskingFileName", "text").toString() == QFileInfo(s_kvx).fileName(); }, 10s))
        << hook().get("maskingFileName", "text").toString().toStdString();
    windowService("maskingView_Close"); // set-up for what follows, not under test
    ASSERT_TRUE(HookClient::waitFor([] { return !s_viewer->windowShown("maskingView"); }, 10s));

    // The event log's export writes the file chosen; one that cannot be
    // written is named with the reason.
    ASSERT_TRUE(openSetupPage(kEventLogPage));
    ASSERT_TRUE(HookClient::waitFor([] { return setupShown("eventLogView/logExportButton"); }, 20s));
    const std::string csv = folder() + "/log exports/events.csv";
    std::filesystem::create_directories(folder() + "/log exports");
    ASSERT_TRUE(setupClick("eventLogView/logExportButton")) << hook().lastError().toStdString();
    const QJsonObject saving = [] {
        HookClient::waitFor([] { return hook().send({{"cmd", "fileDialog"}}).value("open").toBool(); }, 15s);
        return hook().send({{"cmd", "fileDialog"}});
    }();
    EXPECT_TRUE(saving.value("save").toBool());
    ASSERT_TRUE(chooseInDialog(csv, false, &why)) << why;
    EXPECT_TRUE(HookClient::waitFor([&] { return ReadFile(csv).rfind("\xEF\xBB\xBF" "Date&Time,", 0) == 0; }, 20s))
        << ReadFile(csv).substr(0, 200);
    ASSERT_TRUE(setupClick("eventLogView/logExportButton")) << hook().lastError().toStdString();
    ASSERT_TRUE(chooseInDialog("/proc/events.csv", false, &why)) << why;
    EXPECT_TRUE(HookClient::waitFor([] { return setupShown("eventLogView/logExportFailure"); }, 20s));
    const QString failure = setupGet("eventLogView/logExportFailure/messageDialogText", "text").toString();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The file could not be written.\n/proc/events.csv\n")))
        << failure.toStdString();
    ASSERT_TRUE(viewer.screenshot("log-export-failed", kSetup)) << viewer.error();
    ASSERT_TRUE(setupClick("eventLogView/logExportFailure/messageDialogClose"));
    ASSERT_TRUE(HookClient::waitFor([] { return !setupShown("eventLogView/logExportFailure"); }, 10s));

    // The device backup goes into the folder chosen; a second backup there
    // asks before it replaces the first. The restore tab takes a file.
    ASSERT_TRUE(openSetupPage(kDeviceMaintenancePage));
    ASSERT_TRUE(HookClient::waitFor([] { return setupShown("maintenanceTab_2"); }, 20s));
    ASSERT_TRUE(setupClick("maintenanceTab_2"));
    // The tab fills its table as it is shown: its rows are clicked once
    // they are in place.
    ASSERT_TRUE(HookClient::waitFor([] { return setupShown("configBackupPage/rowCheck_0"); }, 20s));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(setupClick("configBackupPage/rowCheck_0")) << hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([] { return setupGet("configBackupPage/rowCheck_0", "checked").toBool(); }, 5s));
    const std::string backups = folder() + "/device backups";
    std::filesystem::create_directories(backups);
    auto backupFiles = [&] { return QDir(QString::fromStdString(backups)).entryList({"*.dat", "*.bin"}, QDir::Files); };
    ASSERT_TRUE(setupClick("configBackupPage/backupButton"));
    ASSERT_TRUE(chooseInDialog(backups, true, &why)) << why;
    ASSERT_TRUE(HookClient::waitFor([&] { return backupFiles().size() == 1; }, 60s)) << viewer.logTail(6000);
    const QString backup = QString::fromStdString(backups) + "/" + backupFiles().front();
    QFile::resize(backup, 0); // so that the replacement shows
    ASSERT_TRUE(setupClick("configBackupPage/backupButton"));
    ASSERT_TRUE(chooseInDialog(backups, true, &why)) << why;
    ASSERT_TRUE(HookClient::waitFor([] { return setupShown("backupOverwriteAsk/askMessage"); }, 10s))
        << (viewer.screenshot("second-backup", kSetup) ? "" : "no screenshot");
    EXPECT_TRUE(setupGet("backupOverwriteAsk/askMessage", "text").toString().contains(QFileInfo(backup).fileName()));
    EXPECT_FALSE(setupShown("backupOverwriteAsk/askDontAskAgain"));
    ASSERT_TRUE(viewer.screenshot("backup-overwrite-asked", kSetup)) << viewer.error();
    EXPECT_EQ(QFileInfo(backup).size(), 0);
    hook().send({{"cmd", "invoke"}, {"window", kSetup}, {"name", "backupOverwriteAsk"}, {"method", "accept"},
                 {"args", QJsonArray()}});
    EXPECT_TRUE(HookClient::waitFor([&] { return QFileInfo(backup).size() > 0; }, 60s));
    EXPECT_EQ(QFileInfo(backup).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    ASSERT_TRUE(setupClick("maintenanceTab_1"));
    ASSERT_TRUE(HookClient::waitFor([] { return setupShown("configRestorePage/pathButton_0"); }, 20s));
    EXPECT_EQ(setupGet("configRestorePage/pathButton_0", "text").toString(), QStringLiteral("…"));
    ASSERT_TRUE(setupClick("configRestorePage/pathButton_0"));
    ASSERT_TRUE(chooseInDialog(backup.toStdString(), false, &why)) << why;
    EXPECT_TRUE(HookClient::waitFor([] { return setupGet("configRestorePage/rowCheck_0", "checked").toBool(); }, 10s));
    EXPECT_EQ(setupGet("configRestorePage/pathButton_0", "text").toString(), QStringLiteral("×"));

    // The service backup goes into the folder chosen; the restore takes the
    // file chosen (one that is no backup: refused, nothing restarts).
    ASSERT_TRUE(openSetupPage(kSystemMaintenancePage));
    ASSERT_TRUE(HookClient::waitFor([] { return setupShown("backupLink"); }, 20s));
    const std::string serviceBackups = folder() + "/service backups";
    std::filesystem::create_directories(serviceBackups);
    ASSERT_TRUE(setupClick("backupLink"));
    ASSERT_TRUE(chooseInDialog(serviceBackups, true, &why)) << why;
    ASSERT_TRUE(HookClient::waitFor([] { return setupShown("maintenanceMessage/messageDialogText"); }, 60s));
    EXPECT_EQ(QDir(QString::fromStdString(serviceBackups)).entryList({"*.mbk"}, QDir::Files).size(), 1)
        << setupGet("maintenanceMessage/messageDialogText", "text").toString().toStdString();
    setupClick("maintenanceMessage/messageDialogClose");
    ASSERT_TRUE(HookClient::waitFor([] { return !setupShown("maintenanceMessage/messageDialogText"); }, 10s));
    const std::string bogus = folder() + "/no backup.mbk";
    WriteFile(bogus, "not a backup");
    ASSERT_TRUE(setupClick("restoreLink"));
    ASSERT_TRUE(chooseInDialog(bogus, false, &why)) << why;
    ASSERT_TRUE(HookClient::waitFor([] { return setupShown("maintenanceMessage/messageDialogText"); }, 60s));
    const QString restored = setupGet("maintenanceMessage/messageDialogText", "text").toString();
    EXPECT_TRUE(restored.startsWith(QStringLiteral("Restore"))) << restored.toStdString();
    EXPECT_FALSE(restored.contains(QStringLiteral("Success"))) << restored.toStdString();
    setupClick("maintenanceMessage/messageDialogClose");

    // The recording folder: the folder chosen is the one the page shows.
    ASSERT_TRUE(openSetupPage(kLocalSettingsPage));
    ASSERT_TRUE(HookClient::waitFor([] { return setupShown("recordingFolderChange"); }, 20s));
    const std::string recordings = folder() + "/new recordings";
    std::filesystem::create_directories(recordings);
    ASSERT_TRUE(setupClick("recordingFolderChange"));
    ASSERT_TRUE(chooseInDialog(recordings, true, &why)) << why;
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return setupGet("recordingFolder", "text").toString() == QString::fromStdString(recordings); }, 10s))
        << setupGet("recordingFolder", "text").toString().toStdString();

    // Local Files' menu: "Open media files" lists the file chosen.
    const std::string elsewhere = folder() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    const std::string clip = elsewhere + "/Opened clip.mkv";
    std::filesystem::copy_file(s_mkv.toStdString(), clip);
    const QString root = localRow(QStringLiteral("Local Files"), kLocalFileRoot);
    ASSERT_FALSE(root.isEmpty()) << localRows();
    ASSERT_TRUE(hook().send({{"cmd", "click"}, {"name", root}, {"exact", true}, {"button", "right"}, {"x", 40}, {"y", 12}})
                    .value("ok")
                    .toBool());
    ASSERT_TRUE(HookClient::waitFor(
        [] { return hook().shown("resourceMenuOpenMediaFiles") && hook().get("resourceContextMenu", "opened").toBool(); },
        10s));
    ASSERT_TRUE(viewer.screenshot("local-files-menu", QStringLiteral("corvaneViewerMainWindow"))) << viewer.error();
    EXPECT_EQ(hook().get("resourceMenuOpenMediaFiles", "text").toString(), QStringLiteral("Open Media Files"));
    ASSERT_TRUE(hook().click("resourceMenuOpenMediaFiles")) << hook().lastError().toStdString();
    ASSERT_TRUE(chooseInDialog(clip, false, &why)) << why;
    EXPECT_TRUE(HookClient::waitFor([] { return !localRow(QStringLiteral("Opened clip.mkv"), kLocalFile).isEmpty(); }, 10s))
        << localRows();

}

} // namespace
} // namespace CorvaneTest
