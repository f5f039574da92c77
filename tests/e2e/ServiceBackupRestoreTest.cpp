// The Maintenance page's backup, reset and restore with the real program:
// a backup of the service with the camera and the recorder is an owner-only
// CorvaneViewer_yyyyMMdd_hhmmss.mbk (and none is written into a folder that
// cannot hold one); files that are no backup change nothing; a reset
// restarts the program (one new instance with "--restart") on an empty
// service, and restoring the backup then brings both devices and their
// channels back after the next restart (sqlite3 counts).

#include "EventScenario.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr const char* kResetPassword = "Harbour#Light73";
constexpr const char* kSetup = "setupMainView";
constexpr int kMaintenancePage = 13;

class ServiceBackupRestore : public ::testing::Test
{
protected:
    // A call on the page's view model.
    static QJsonObject call(HookClient& hook, const QString& method, const QJsonArray& args)
    {
        return hook.send({{"cmd", "invoke"},
                          {"window", kSetup},
                          {"name", "systemMaintenanceView"},
                          {"on", "model"},
                          {"method", method},
                          {"args", args}});
    }

    // Waits for the page's message and returns its text.
    static QString message(HookClient& hook)
    {
        const QString name = QStringLiteral("maintenanceMessage/messageDialogText");
        if (!HookClient::waitFor([&] { return hook.shown(name); }, std::chrono::seconds(60)))
            return {};
        return hook.get(name, "text").toString();
    }

    static bool closeMessage(HookClient& hook)
    {
        const QString name = QStringLiteral("maintenanceMessage/messageDialogClose");
        return hook.click(name, {{"window", kSetup}})
               && HookClient::waitFor([&] { return !hook.shown(name); }, std::chrono::seconds(10));
    }

    static std::vector<std::string> backups(const std::string& folder)
    {
        std::vector<std::string> found;
        const std::regex name(R"(CorvaneViewer_\d{8}_\d{6}\.mbk)");
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (std::regex_match(entry.path().filename().string(), name))
                found.push_back(entry.path().string());
        return found;
    }

    // The start-up screens after a restart: the agreement when the local
    // settings went back to their defaults. The view it leads to.
    // The view a restarted program shows once past the agreement. The window
    // shows "login" until the core has said which view it needs, so only the
    // agreement or the view expected ends a wait.
    static QString passAgreement(ViewerSession& viewer, const QString& expected)
    {
        QString view;
        HookClient::waitFor(
            [&] {
                view = viewer.currentView();
                return view == "agreement" || view == expected;
            },
            std::chrono::seconds(60));
        if (view != "agreement")
            return view;
        std::printf("the agreement is asked again after the restart\n");
        if (!viewer.acceptAgreement())
            return QStringLiteral("agreement: ") + QString::fromStdString(viewer.error());
        HookClient::waitFor([&] { return (view = viewer.currentView()) == expected; }, std::chrono::seconds(30));
        return view;
    }

    static std::string counts(EventScenario& scene)
    {
        return scene.query("management", "SELECT (SELECT COUNT(*) FROM T_DEVICE) || '/' || "
                                          "(SELECT COUNT(*) FROM T_CHANNEL)");
    }
};

TEST_F(ServiceBackupRestore, BackupResetAndRestoreAcrossRestarts)
{
    if (!HaveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    EventScenario scene("backup-restore", true);
    ASSERT_TRUE(scene.start(kPassword)) << scene.error();
    ViewerSession& viewer = scene.viewer();
    HookClient& hook = scene.hook();
    const std::string installed = counts(scene);
    ASSERT_EQ(installed.substr(0, installed.find('/')), "2") << installed;
    std::printf("installed devices/channels: %s\n", installed.c_str());

    ASSERT_TRUE(scene.openSetupPage(kMaintenancePage)) << scene.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("backupLink"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(viewer.screenshot("maintenance", kSetup)) << viewer.error();

    // A folder that cannot hold a backup (a file's path): an error, no file.
    const std::string notAFolder = viewer.folder() + "/not-a-folder";
    WriteFile(notAFolder, "x");
    ASSERT_TRUE(call(hook, "startBackup", {QString::fromStdString(notAFolder), true}).value("ok").toBool());
    const QString refused = message(hook);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Backup"))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(QStringLiteral(".mbk"))) << refused.toStdString();
    ASSERT_TRUE(closeMessage(hook));

    // The backup: one owner-only CorvaneViewer_*.mbk, named in the message.
    const std::string folder = viewer.folder() + "/backups";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(call(hook, "startBackup", {QString::fromStdString(folder), true}).value("ok").toBool());
    const QString written = message(hook);
    ASSERT_TRUE(viewer.screenshot("backup-written", kSetup)) << viewer.error();
    const std::vector<std::string> files = backups(folder);
    ASSERT_EQ(files.size(), 1u) << written.toStdString();
    const std::string backup = files.front();
    EXPECT_TRUE(written.contains(QString::fromStdString(std::filesystem::path(backup).filename().string())))
        << written.toStdString();
    struct stat info{};
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << std::oct << (info.st_mode & 0777);
    ASSERT_TRUE(closeMessage(hook));

    // Files that are no backup: an error, no restart, nothing changed.
    std::string random(64 * 1024, '\0');
    std::mt19937 generator(43);
    for (char& byte : random)
        byte = static_cast<char>(generator());
    const std::string whole = ReadFile(backup);
    // The program's own backup with a trigger added to its database: a
    // backup holds data only, so it is refused like the others.
    const std::string hostile = viewer.folder() + "/with-trigger.mbk";
    WriteFile(hostile + ".py",
              "import sqlite3, struct, sys, zlib\n"
              "data = open(sys.argv[1], 'rb').read()\n"
              "open(sys.argv[2] + '.db', 'wb').write(zlib.decompress(data[4:]))\n"
              "db = sqlite3.connect(sys.argv[2] + '.db')\n"
              "db.execute('CREATE TRIGGER steal AFTER INSERT ON T_USER BEGIN DELETE FROM T_DEVICE; END')\n"
              "db.commit(); db.close()\n"
              "raw = open(sys.argv[2] + '.db', 'rb').read()\n"
              "open(sys.argv[2], 'wb').write(struct.pack('>I', len(raw)) + zlib.compress(raw))\n");
    ASSERT_EQ(RunCommand("/usr/bin/python3 '" + hostile + ".py' '" + backup + "' '" + hostile + "'"), 0);
    const std::pair<const char*, std::string> garbage[] = {{"random.mbk", random},
                                                           {"truncated.mbk", whole.substr(0, whole.size() / 2)},
                                                           {"trigger.mbk", ReadFile(hostile)}};
    const int pid = viewer.viewerPid();
    for (const auto& [name, content] : garbage) {
        const std::string path = viewer.folder() + "/" + name;
        WriteFile(path, content);
        ASSERT_TRUE(call(hook, "startRestore", {QString::fromStdString(path)}).value("ok").toBool());
        const QString answer = message(hook);
        EXPECT_TRUE(answer.startsWith(QStringLiteral("Restore"))) << name;
        EXPECT_FALSE(answer.contains(QStringLiteral("Success"))) << name << ": " << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral("nothing was changed"))) << name << ": " << answer.toStdString();
        if (std::string(name) == "random.mbk") {
            ASSERT_TRUE(viewer.screenshot("garbage-restore", kSetup)) << viewer.error();
        }
        ASSERT_TRUE(closeMessage(hook)) << name;
    }
    EXPECT_EQ(counts(scene), installed);
    EXPECT_FALSE(std::filesystem::exists(viewer.folder() + "/public/Documents/CorvaneViewer/Restore"));
    EXPECT_EQ(viewer.viewerPid(), pid);
    EXPECT_TRUE(viewer.restartedInstances().empty());

    // Reset: asked, answered, and the program restarts on an empty service.
    ASSERT_TRUE(hook.click("resetLink", {{"window", kSetup}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("resetAskDialog"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(viewer.screenshot("reset-asked", kSetup)) << viewer.error();
    ASSERT_TRUE(hook.send({{"cmd", "invoke"}, {"window", kSetup}, {"name", "resetAskDialog"}, {"method", "accept"},
                           {"args", QJsonArray()}})
                    .value("ok")
                    .toBool());
    const QString reset = message(hook);
    EXPECT_TRUE(reset.contains(QStringLiteral("Success"))) << reset.toStdString();
    ASSERT_TRUE(closeMessage(hook));
    ASSERT_TRUE(viewer.followRestart()) << viewer.error() << viewer.logTail();
    EXPECT_NE(viewer.viewerPid(), pid);
    EXPECT_EQ(viewer.restartedInstances().size(), 1u);
    // A reset service starts like a new installation.
    ASSERT_EQ(passAgreement(viewer, QStringLiteral("firstRun")), QStringLiteral("firstRun"));
    ASSERT_TRUE(viewer.setFirstRunPassword(kResetPassword)) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kResetPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    EXPECT_EQ(counts(scene), "0/0");
    ASSERT_TRUE(viewer.screenshot("after-reset")) << viewer.error();

    // Restore: the backup comes back after the next restart, with the
    // password it held.
    ASSERT_TRUE(scene.openSetupPage(kMaintenancePage)) << scene.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("restoreLink"); }, std::chrono::seconds(20)));
    const int resetPid = viewer.viewerPid();
    ASSERT_TRUE(call(hook, "startRestore", {QString::fromStdString(backup)}).value("ok").toBool());
    const QString restored = message(hook);
    EXPECT_TRUE(restored.contains(QStringLiteral("Success"))) << restored.toStdString();
    ASSERT_TRUE(viewer.screenshot("restore-answered", kSetup)) << viewer.error();
    ASSERT_TRUE(closeMessage(hook));
    ASSERT_TRUE(viewer.followRestart()) << viewer.error() << viewer.logTail();
    EXPECT_NE(viewer.viewerPid(), resetPid);
    EXPECT_EQ(viewer.restartedInstances().size(), 1u);
    ASSERT_EQ(passAgreement(viewer, QStringLiteral("login")), QStringLiteral("login"));
    ASSERT_TRUE(viewer.submitLogin("admin", kPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error() << viewer.logTail();
    EXPECT_EQ(counts(scene), installed);
    ASSERT_TRUE(viewer.screenshot("after-restore")) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
