// The maintenance page's model: backup, restore and reset as the stand-in
// core answers them, the restart signal, and the viewer update against the
// update server stand-in (lighttpd over TLS with a test CA): the version
// text, the progress rules, a whole download handed to the installer
// command, a download kept when no command is set, retries of a missing
// file, and downloads that end short.

#include "FakeCoreService.h"
#include "UpdateServerStandIn.h"

#include <SystemMaintenanceViewModel.h>

#include <Locale/QLocaleManager.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Responses/ServiceMaintenanceResponses.h>
#include <Settings/QLocalSettings.h>
#include <Update/QViewerUpdateManager.h>
#include <Utility/PathUtility.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace Corvane;
using namespace Corvane::Core;
using BridgeTest::WaitFor;
using Corvane::Viewer::SystemMaintenanceViewModel;
using CorvaneTest::UpdateServerStandIn;

// One update server serves the whole suite, while the core, the bridge and the model are built
// anew for each test. Publish() offers an update and Download() fetches it; the tests then look at
// signals, files and the calls the core received.
class SystemMaintenanceTest : public ::testing::Test
{
protected:
    // Files published and requests logged by one test are still there for the next, which is why
    // the tests use folders of their own, such as Whole, Kept and Missing.
    static void SetUpTestSuite() { s_server = std::make_unique<UpdateServerStandIn>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // Kept for TearDown, since the environment belongs to the whole process. The variable is
        // redirected before the documents folder is made and the bridge is built.
        m_oldPublic = qgetenv("public");
        qputenv("public", m_home.path().toUtf8());
        QDir().mkpath(GetAppDocumentsPath());
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_model = std::make_unique<SystemMaintenanceViewModel>(m_bridge.get());
        // Five milliseconds between attempts keep the test with a hundred attempts down to about
        // half a second of waiting.
        m_model->setRetryInterval(std::chrono::milliseconds(5));
        // Notes the address and reports success, so no file manager or browser is started by a
        // test.
        m_model->setUrlOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // The reverse of the order in which they were built: the model holds a plain pointer to
        // the bridge, so it has to go first.
        m_model.reset();
        m_bridge.reset();
        m_core.reset();
        // A variable that was not set reads as a null array; it is then removed again and not left
        // behind with an empty value.
        if (m_oldPublic.isNull())
            qunsetenv("public");
        else
            qputenv("public", m_oldPublic);
    }

    // The update server publishes `installer` under `folder` ("cgi/" runs
    // it as a script) and the bridge's checker finds it newer.
    void Publish(const std::string& folder, const std::string& installer, const QString& command = QString())
    {
        // One line of the history: a number, the version with its date, and the installer's name.
        // Version 1.05.01 is above the 1.05.00 given to the checker below, so an update is on
        // offer.
        const std::string line = "1,1.05.01_20240101," + installer + "\n";
        // In the script folder the history has to be a script as well, one that prints a header
        // and then the line. The line break at the end of `line` is cut off, since a real one
        // inside the Python string would be a syntax error, and an escaped one is put in its
        // place.
        if (folder == "cgi/")
            s_server->put(folder + "UpgradeHistory.info",
                          "import sys\nsys.stdout.write('Content-Type: text/plain\\r\\n\\r\\n" + line.substr(0, line.size() - 1) +
                              "\\n')\n");
        else
            s_server->put(folder + "UpgradeHistory.info", line);
        {
            // Written through a QSettings of its own in an inner scope, so that the values are in
            // the file before the bridge reads it again.
            QSettings ini(m_bridge->Settings()->filePath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Update/UpdateServerURL"), QString::fromStdString(s_server->baseUrl() + folder));
            // The server's certificate is signed by the test CA, so the TLS connection would be
            // refused without this file.
            ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(s_server->caFile()));
            // Empty when the caller gives no command, which selects the way where the downloaded
            // file is just kept.
            ini.setValue(QLatin1String(SystemMaintenanceViewModel::kInstallerCommandKey), command);
        }
        // The bridge's settings object does not know of the values written above; without the
        // reload Start() would work with the old address.
        m_bridge->Settings()->loadSetting();
        auto* checker = static_cast<QViewerUpdateManager*>(m_bridge->ViewerUpdateManager());
        checker->setCurrentVersion(QStringLiteral("1.05.00"));
        checker->Start(); // takes the server's address from the settings
        checker->checkUpdate();
        // This only waits for the check to end, whatever it found. That the update was accepted as
        // newer is shown by needUpdate() afterwards.
        ASSERT_TRUE(WaitFor([&] { return !checker->isChecking(); }, std::chrono::seconds(20)));
        m_model->checkUpdate();
        ASSERT_TRUE(m_model->needUpdate().toBool());
    }
    // Waits until the download ended one way or the other.
    void Download(QSignalSpy& exits)
    {
        // Starting clears needUpdate, so its return to true marks an end without the client
        // closing, and exitProgram marks a download handed on. The caller makes the spy beforehand
        // so that the signal cannot be missed.
        m_model->startUpdate(0);
        ASSERT_TRUE(WaitFor([&] { return exits.size() > 0 || m_model->needUpdate().toBool(); },
                            std::chrono::seconds(30)));
    }

    static std::unique_ptr<UpdateServerStandIn> s_server;
    QTemporaryDir m_home;
    QByteArray m_oldPublic;
    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::unique_ptr<SystemMaintenanceViewModel> m_model;
    QList<QUrl> m_opened;
};
std::unique_ptr<UpdateServerStandIn> SystemMaintenanceTest::s_server;

TEST_F(SystemMaintenanceTest, BackupReportsTheFileWithNativeSeparators)
{
    // The answer is fixed and differs from the folder that is asked for, so the path in the
    // message can only come from the response.
    m_core->SetAnswer("BackupService", [](const std::shared_ptr<RequestBase>&) {
        auto response = std::make_shared<BackupServiceResponse>();
        response->backupFilePath = "/backups/CorvaneViewer_20261218_101500.mbk";
        return response;
    });
    QSignalSpy messages(m_model.get(), &SystemMaintenanceViewModel::showMessageBox);
    m_model->startBackup(QStringLiteral("/backups"), true);
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 1; }));
    // The message has arrived, so the request is on record and the first element exists. The cast
    // is not checked at run time and relies on the service name to give the right type.
    const auto request = std::static_pointer_cast<BackupServiceRequest>(m_core->CallsOf("BackupService")[0].request);
    EXPECT_EQ(request->folder, "/backups");
    EXPECT_TRUE(request->includeDeviceCredential);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Backup"));
    EXPECT_EQ(messages[0][1].toString(), QStringLiteral("Success"));
    // The third argument asks for a restart: false after a backup, true after a reset. The fourth
    // carries additional text, here the path.
    EXPECT_FALSE(messages[0][2].toBool());
    EXPECT_EQ(messages[0][3].toString(), QDir::toNativeSeparators("/backups/CorvaneViewer_20261218_101500.mbk"));
}

// A restore the core refused says why it may have been refused, and that
// nothing changed.
TEST_F(SystemMaintenanceTest, ARefusedRestoreSaysWhyAndThatNothingChanged)
{
    // The text follows the error code: this one gives the long explanation, while NetworkError in
    // the next test gives just "Network error".
    m_core->SetErrorCode("RestoreService", ErrorCode::RestoreServiceError);
    QSignalSpy messages(m_model.get(), &SystemMaintenanceViewModel::showMessageBox);
    m_model->startRestore(QStringLiteral("/backups/with-trigger.mbk"));
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Restore"));
    EXPECT_EQ(messages[0][1].toString(), QStringLiteral("failed. The file is damaged, was not made by this program or "
                                                        "names no administrator; nothing was changed."));
    EXPECT_FALSE(messages[0][2].toBool());
}

TEST_F(SystemMaintenanceTest, OnlyASuccessfulRestoreOrResetResetsTheLocalSettingsAndAsksForTheRestart)
{
    // Set to something other than the 100 found after a reset, so that kept and reset settings can
    // be told apart.
    m_bridge->Settings()->setLiveBufferLength(400);
    m_core->SetErrorCode("RestoreService", ErrorCode::NetworkError);
    QSignalSpy messages(m_model.get(), &SystemMaintenanceViewModel::showMessageBox);
    m_model->startRestore(QStringLiteral("/nowhere/garbage.mbk"));
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Restore"));
    EXPECT_EQ(messages[0][1].toString(), QStringLiteral("Network error"));
    EXPECT_FALSE(messages[0][2].toBool());
    EXPECT_EQ(m_bridge->Settings()->liveBufferLength(), 400) << "a failed restore keeps this computer's settings";

    // Two outstanding resets: each answer shows its own message.
    m_model->startReset();
    m_model->startReset();
    // Three in all: one message from the failed restore and one from each reset.
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 3; }));
    EXPECT_EQ(messages[1][0].toString(), QStringLiteral("reset"));
    EXPECT_TRUE(messages[1][2].toBool());
    EXPECT_TRUE(messages[1][3].toString().isEmpty());
    EXPECT_EQ(m_bridge->Settings()->liveBufferLength(), 100);

    QSignalSpy exits(m_model.get(), &SystemMaintenanceViewModel::exitProgram);
    m_model->restartApplication();
    ASSERT_EQ(exits.size(), 1);
    // True asks for a new start of the program; the installer test expects false, where the client
    // just ends.
    EXPECT_TRUE(exits[0][0].toBool());
}

TEST_F(SystemMaintenanceTest, LogFolderAndLicence)
{
    m_model->openLogDir();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].toLocalFile(), GetAppDocumentsPath());
    m_model->openSourceLicense(); // the test program's folder holds none
    // Still one: a licence file that is not there must not reach the opener.
    EXPECT_EQ(m_opened.size(), 1);
}

TEST_F(SystemMaintenanceTest, LatestVersionTexts)
{
    // Made by the same locale manager the model's text is compared with, so the test does not
    // depend on the date format of the machine.
    const QString day = QLocaleManager::getInstance()->getYearMonthDay(QDate(2023, 10, 17).startOfDay());
    // A date of six digits and one of eight, 231017 and 20231017, both mean 17 October 2023. No
    // date, a second underscore, a letter within the date and an empty text all give "-".
    struct Case {
        const char* raw;
        QString shown;
    } cases[] = {{"1.2.3_231017", "1.2.3, " + day}, {"1.2.3_20231017", "1.2.3, " + day}, {"1.2.3", "-"},
                 {"1.2_3_4", "-"},                   {"1.2.3_2023x017", "-"},           {"", "-"}};
    for (const Case& c : cases)
        EXPECT_EQ(SystemMaintenanceViewModel::latestVersionText(QString::fromLatin1(c.raw)), c.shown) << c.raw;

    // No update information: "-" and the link stays off.
    QSignalSpy latest(m_model.get(), &SystemMaintenanceViewModel::latestversionChanged);
    // Nothing was published in this test, so the checker has no version to report.
    m_model->checkUpdate();
    EXPECT_EQ(m_model->latestversion(), QStringLiteral("-"));
    EXPECT_FALSE(m_model->needUpdate().toBool());
    EXPECT_EQ(latest.size(), 1);
}

TEST_F(SystemMaintenanceTest, ProgressMovesOnlyForSizesAboveTenThousandBytesAndOncePerValue)
{
    QSignalSpy progress(m_model.get(), &SystemMaintenanceViewModel::updateprogressChanged);
    // Calls the model's slot by name with the figures a download would report; no server takes
    // part.
    auto report = [&](qlonglong read, qlonglong total) {
        QMetaObject::invokeMethod(m_model.get(), "networkReplyProgress", Q_ARG(qlonglong, read),
                                  Q_ARG(qlonglong, total));
    };
    // A total of 10000 is on the limit and not above it, and -1 is what Qt reports for an unknown
    // size, so neither moves the progress.
    report(5000, 10000);
    report(5000, -1);
    EXPECT_EQ(progress.size(), 0);
    // The first size that counts: 5000 * 100 / 10001 is 49.99, cut to 49. The second report gives
    // the same value and therefore no second signal.
    report(5000, 10001);
    report(5000, 10001);
    EXPECT_EQ(progress.size(), 1);
    EXPECT_EQ(m_model->updateprogress().toInt(), 49);
    report(10001, 10001);
    EXPECT_EQ(m_model->updateprogress().toInt(), 100);
}

TEST_F(SystemMaintenanceTest, AWholeDownloadGoesToTheInstallerCommandAndTheClientEnds)
{
    // Well above the ten thousand bytes from which progress is counted, so the value can reach
    // 100.
    const std::string body(200000, 'i');
    s_server->put("Software/Whole/Setup_1.05.01.bin", body);
    const QString record = m_home.filePath(QStringLiteral("installer-argument.txt"));
    const QString script = m_home.filePath(QStringLiteral("install.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + record.toStdString() + "'\n").c_str());
    }
    // The script has to be executable to be run as a command. The scope above has already closed
    // it.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Publish("Software/Whole/", "Setup_1.05.01.bin", script);

    QSignalSpy exits(m_model.get(), &SystemMaintenanceViewModel::exitProgram);
    Download(exits);
    ASSERT_EQ(exits.size(), 1);
    // False: the client ends without asking for a restart, as the installer takes over.
    EXPECT_FALSE(exits[0][0].toBool());
    EXPECT_EQ(m_model->updateprogress().toInt(), 100);
    const QString path = GetAppDocumentsPath() + QStringLiteral("/Setup_1.05.01.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), body);
    // The mask keeps the read, write and execute bits of owner, user, group and others, so a
    // single extra bit makes the comparison fail. The user bits stand for the current user, who is
    // the owner here.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser)
        << "owner-only and never executable";
    // The installer is a process of its own and may write its record only after exitProgram. The
    // shell creates the file before printf fills it, so existence and content are waited for one
    // after the other.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(record); }));
    QFile argument(record);
    ASSERT_TRUE(WaitFor([&] { return argument.open(QIODevice::ReadOnly) && argument.size() > 0; }));
    EXPECT_EQ(QString::fromUtf8(argument.readAll()), path);
    m_core->Drain();
    // The core is told of the software update exactly once; in the next test, where no installer
    // is run, it is not told at all.
    EXPECT_EQ(m_core->CallsOf("UpdateSoftwareService").size(), 1u);
}

TEST_F(SystemMaintenanceTest, WithoutAnInstallerCommandTheFileStaysAndThePageSaysWhere)
{
    s_server->put("Software/Kept/Setup_1.05.01.bin", std::string(50000, 'k'));
    // No third argument, so the installer command is written as an empty setting.
    Publish("Software/Kept/", "Setup_1.05.01.bin");
    QSignalSpy exits(m_model.get(), &SystemMaintenanceViewModel::exitProgram);
    QSignalSpy messages(m_model.get(), &SystemMaintenanceViewModel::showMessageBox);
    Download(exits);
    EXPECT_EQ(exits.size(), 0);
    // With no installer to hand the file to, the client stays open and the message carries the
    // place where the file was kept.
    ASSERT_EQ(messages.size(), 1);
    const QString path = GetAppDocumentsPath() + QStringLiteral("/Setup_1.05.01.bin");
    EXPECT_EQ(messages[0][3].toString(), QDir::toNativeSeparators(path));
    EXPECT_EQ(QFileInfo(path).size(), 50000);
    EXPECT_TRUE(m_core->CallsOf("UpdateSoftwareService").empty());
}

TEST_F(SystemMaintenanceTest, AMissingInstallerIsRetriedUntilTheHundredthAttemptGivesUp)
{
    Publish("Software/Missing/", "Setup_1.05.01.bin");
    QSignalSpy results(m_model.get(), &SystemMaintenanceViewModel::updateresultChanged);
    m_model->startUpdate(0);
    // The link goes off as soon as the update starts, and the check further down expects it back
    // once the model has given up.
    EXPECT_FALSE(m_model->needUpdate().toBool());
    ASSERT_TRUE(WaitFor([&] { return results.size() > 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(m_model->retryCount(), SystemMaintenanceViewModel::kGiveUpAttempt);
    EXPECT_FALSE(m_model->updateresult().toBool());
    EXPECT_TRUE(m_model->needUpdate().toBool());
    EXPECT_EQ(m_model->updateprogress().toInt(), 0);
    // The server writes its access log in batches: wait for the last lines.
    const auto gets = [] {
        // Counted by folder and name together: other tests fetch an installer of the same name,
        // and the log is shared by the whole suite.
        int count = 0;
        for (const std::string& line : s_server->requests())
            if (line.find("Missing/Setup_1.05.01.bin") != std::string::npos)
                ++count;
        return count;
    };
    // The result of the wait is not needed, as the exact comparison that follows fails for too few
    // requests as well as for too many.
    WaitFor([&] { return gets() >= 100; }, std::chrono::seconds(10));
    EXPECT_EQ(gets(), 100);
}

TEST_F(SystemMaintenanceTest, DownloadsThatEndShortAreFailures)
{
    struct Case {
        const char* name;
        // One answer is above the ten thousand bytes of the progress rule and one below it; both
        // have to count as failures.
        std::string script;
    } cases[] = {{"no length", UpdateServerStandIn::NoLengthScript(50000)},
                 {"too small", UpdateServerStandIn::NoLengthScript(9000)}};
    for (const Case& c : cases) {
        s_server->put("cgi/Setup_1.05.01.bin", c.script);
        // A command that would succeed at once: if a short download were handed on, exitProgram
        // would follow and the check below would fail. With an empty command its absence would
        // prove nothing.
        Publish("cgi/", "Setup_1.05.01.bin", QStringLiteral("/bin/true"));
        QSignalSpy exits(m_model.get(), &SystemMaintenanceViewModel::exitProgram);
        Download(exits);
        EXPECT_EQ(exits.size(), 0) << c.name;
        EXPECT_FALSE(m_model->updateresult().toBool()) << c.name;
        EXPECT_TRUE(m_model->needUpdate().toBool()) << c.name;
        // A failed download must leave nothing behind under the installer's name.
        EXPECT_FALSE(QFile::exists(GetAppDocumentsPath() + QStringLiteral("/Setup_1.05.01.bin"))) << c.name;
    }
}

} // namespace
