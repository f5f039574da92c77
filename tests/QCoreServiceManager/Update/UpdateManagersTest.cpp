// The update checkers against a TLS stand-in of the update server: the
// viewer's information file, the firmware table, the forwarders of the
// bridge, and what a hostile or failing server can and cannot do.

#include "FakeCoreService.h"

#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>
#include <Update/QDeviceUpdateManager.h>
#include <Update/QViewerUpdateManager.h>
#include <Update/UpdateServerRequest.h>
#include <Utility/PathUtility.h>

#include <Events/EventBase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QCoreApplication>

#include <TestSupport.h>
#include <UpdateServerStandIn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace BridgeTest {
namespace {

using CorvaneTest::UpdateServerStandIn;

// A data folder of the test's own ("public" decides it), and settings that
// name the stand-in.
class UpdateFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<UpdateServerStandIn>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldPublic = qgetenv("public");
        qputenv("public", m_home.path().toUtf8());
        QDir().mkpath(Corvane::GetAppDocumentsPath());
        m_settings = new Corvane::QLocalSettings(m_home.filePath(QStringLiteral("viewer_settings.ini")));
        WriteSettings(QString::fromStdString(s_server->baseUrl()));
    }
    void TearDown() override
    {
        delete m_settings;
        if (m_oldPublic.isNull())
            qunsetenv("public");
        else
            qputenv("public", m_oldPublic);
    }

    void WriteSettings(const QString& base, int interval = 86400, const QString& ca = QString())
    {
        {
            QSettings ini(m_settings->filePath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Update/UpdateServerURL"), base + QStringLiteral("Software/CorvaneViewer/"));
            ini.setValue(QStringLiteral("Update/DeviceUpdateServerURL"), base + QStringLiteral("FW/"));
            ini.setValue(QStringLiteral("Update/CheckUpdateServerInterval"), interval);
            ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"),
                         ca.isNull() ? QString::fromStdString(s_server->caFile()) : ca);
        }
        m_settings->loadSetting();
    }

    static QString DataFile(const char* name) { return Corvane::GetAppDocumentsPath() + QLatin1Char('/') + name; }

    static std::unique_ptr<UpdateServerStandIn> s_server;
    QTemporaryDir m_home;
    QByteArray m_oldPublic;
    Corvane::QLocalSettings* m_settings = nullptr;
};
std::unique_ptr<UpdateServerStandIn> UpdateFixture::s_server;

class CountingChecker : public QUpdateManager
{
public:
    using QUpdateManager::QUpdateManager;
    void checkUpdate() override { ++checks; }
    QString getFilePath() override { return {}; }
    int checks = 0;
};

TEST_F(UpdateFixture, PeriodicIntervalFollowsTheSettingUpToThirtyDaysWithoutOverflow)
{
    struct Case { int seconds; qint64 expectedMs; };
    const std::vector<Case> cases = {
        {0, 86400000}, {-5, 86400000}, {2592001, 86400000}, {3600, 3600000}, {2592000, 2592000000LL}};
    for (const Case& c : cases) {
        WriteSettings(QString::fromStdString(s_server->baseUrl()), c.seconds);
        CountingChecker checker(m_settings);
        EXPECT_EQ(checker.checkIntervalMs(), c.expectedMs) << c.seconds;
    }
    // 30 days do not fit one timer: the wait runs in chunks and checks once.
    CountingChecker checker(m_settings);
    checker.Start();
    EXPECT_EQ(checker.pendingWaitMs(), 1000);
    checker.onUpdateCheckTimerTimeout(); // the first expiry checks at once
    EXPECT_EQ(checker.checks, 1);
    EXPECT_FALSE(checker.isFirstTimer());
    EXPECT_EQ(checker.pendingWaitMs(), 2592000000LL);
    checker.onUpdateCheckTimerTimeout(); // end of the first chunk: no check yet
    EXPECT_EQ(checker.checks, 1);
    EXPECT_GT(checker.pendingWaitMs(), 0);
    checker.onUpdateCheckTimerTimeout();
    EXPECT_EQ(checker.checks, 2);
    EXPECT_EQ(checker.pendingWaitMs(), 2592000000LL);
    checker.Start(); // later logins change nothing
    EXPECT_EQ(checker.pendingWaitMs(), 2592000000LL);
}

TEST_F(UpdateFixture, VersionRules)
{
    CountingChecker checker(m_settings);
    checker.setCurrentVersion(QStringLiteral("1.05.00"));
    EXPECT_TRUE(checker.isNewerVersion(QStringLiteral("1.05.01_20240101")));
    EXPECT_FALSE(checker.isNewerVersion(QStringLiteral("1.05.00_20240101")));
    EXPECT_FALSE(checker.isNewerVersion(QStringLiteral("1.5.1")));
    EXPECT_FALSE(checker.isNewerVersion(QStringLiteral("1.05_20240101")));
    EXPECT_FALSE(checker.isNewerVersion(QStringLiteral("1.05.01_2024_01")));
    EXPECT_EQ(checker.getNumberVersion({"1", "x", "3"}), 10003);
    // Parts as large as an int holds overflowed the sum (undefined
    // behaviour); they compare as the numbers they are.
    EXPECT_EQ(checker.getNumberVersion({"2147483647", "2147483647", "2147483647"}),
              2147483647LL * 10000 + 2147483647LL * 100 + 2147483647LL);
    EXPECT_TRUE(checker.isNewerVersion(QStringLiteral("2147483647.2147483647.2147483647_x")));
    EXPECT_FALSE(checker.isNewerVersion(QStringLiteral("-2147483648.0.0_x")));
    EXPECT_EQ(checker.getNumberVersion({"99999999999", "0", "0"}), 0);
}

// The information file's record for a step: the first line of that step
// whose installer is a plain file name.
TEST(ViewerUpdateInformation, FindInstaller)
{
    const struct
    {
        const char* text;
        int step;
        bool found;
        const char* version;
        const char* installer;
    } cases[] = {
        {"1,1.05.01_2024,Setup.exe\n", 1, true, "1.05.01_2024", "Setup.exe"},
        {"  2,9.0.0_x,Other.exe  \r\n1,1.0.0_x,Setup.exe,extra\r\n", 1, true, "1.0.0_x", "Setup.exe"},
        {"1,1.0.0_x,../evil.exe\n1,1.0.1_x,Good.exe\n", 1, true, "1.0.1_x", "Good.exe"},
        {"1,1.0.0_x\n", 1, false, "", ""},
        {"", 1, false, "", ""},
        {"01,1.0.0_x,Setup.exe\n", 1, false, "", ""},
    };
    for (const auto& c : cases) {
        const auto record = QViewerUpdateManager::FindInstaller(QByteArray(c.text), c.step);
        EXPECT_EQ(record.found, c.found) << c.text;
        EXPECT_EQ(record.version, QLatin1String(c.version)) << c.text;
        EXPECT_EQ(record.installer, QLatin1String(c.installer)) << c.text;
    }
}

// Runs one check of the viewer checker to its end.
void RunCheck(QViewerUpdateManager& checker)
{
    checker.checkUpdate();
    ASSERT_TRUE(WaitFor([&] { return !checker.isChecking(); }, std::chrono::seconds(20)));
}

TEST_F(UpdateFixture, ViewerCheckFindsTheFirstStepOneLineAndAnnouncesANewerVersion)
{
    s_server->put("Software/CorvaneViewer/UpgradeHistory.info",
                  "0,9.99.99_20300101,Old.exe\n"
                  "1,1.05\n"
                  "1,1.05.01_20240101,CorvaneViewerSetup_1.05.01.exe,extra\n"
                  "1,1.07.00_20250101,Later.exe\n");
    QViewerUpdateManager checker(m_settings);
    checker.setCurrentVersion(QStringLiteral("1.05.00"));
    checker.Start();
    int announced = 0;
    QObject::connect(&checker, &QUpdateManager::coreServiceEventTriggered, [&](QCoreServiceEventPtr event) {
        if (event && event->eventData && event->eventData->EventTypeId() == 10041)
            ++announced;
    });
    RunCheck(checker);
    EXPECT_EQ(announced, 1);
    QString version, name, url;
    EXPECT_TRUE(checker.getUpdateStatus(version).toBool());
    EXPECT_EQ(version, QStringLiteral("1.05.01_20240101"));
    checker.getUpdateInfo(name, url);
    EXPECT_EQ(name, QStringLiteral("CorvaneViewerSetup_1.05.01.exe"));
    EXPECT_EQ(url.toStdString(), s_server->baseUrl() + "Software/CorvaneViewer/CorvaneViewerSetup_1.05.01.exe");
    EXPECT_TRUE(QFile::exists(DataFile("UpgradeHistory.info")));
    // The same newer version found again is announced again.
    RunCheck(checker);
    EXPECT_EQ(announced, 2);
}

TEST_F(UpdateFixture, ViewerCheckFailuresChangeNothing)
{
    struct Case { const char* name; QString base; QString ca; };
    const QString good = QString::fromStdString(s_server->baseUrl());
    const std::vector<Case> cases = {
        {"404", good + QStringLiteral("missing/"), QString()},
        {"untrusted CA", good, QStringLiteral("/nonexistent.pem")},
        {"plain http", QStringLiteral("http://127.0.0.1:%1/").arg(s_server->port()), QString()},
    };
    for (const Case& c : cases) {
        WriteSettings(c.base, 86400, c.ca);
        QViewerUpdateManager checker(m_settings);
        checker.setCurrentVersion(QStringLiteral("1.00.00"));
        checker.Start();
        int announced = 0;
        QObject::connect(&checker, &QUpdateManager::coreServiceEventTriggered, [&] { ++announced; });
        RunCheck(checker);
        QString version;
        EXPECT_FALSE(checker.getUpdateStatus(version).toBool()) << c.name;
        EXPECT_TRUE(version.isEmpty()) << c.name;
        EXPECT_EQ(announced, 0) << c.name;
        EXPECT_FALSE(QFile::exists(DataFile("UpgradeHistory.info.part"))) << c.name;
    }
}

TEST_F(UpdateFixture, ViewerCheckStopsAtTheTimeLimitAndTheSizeCap)
{
    s_server->put("Software/Big/UpgradeHistory.info",
                  "1,9.00.00_20300101,Big.exe\n" + std::string(2 * 1024 * 1024, '#'));
    WriteSettings(QString::fromStdString(s_server->baseUrl()));
    {
        QSettings ini(m_settings->filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/UpdateServerURL"),
                     QString::fromStdString(s_server->baseUrl()) + QStringLiteral("Software/Big/"));
    }
    m_settings->loadSetting();
    QViewerUpdateManager oversize(m_settings);
    oversize.setCurrentVersion(QStringLiteral("1.00.00"));
    oversize.Start();
    RunCheck(oversize);
    QString version;
    EXPECT_FALSE(oversize.getUpdateStatus(version).toBool());

    {
        QSettings ini(m_settings->filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/UpdateServerURL"),
                     QString::fromStdString(s_server->baseUrl()) + QStringLiteral("cgi/"));
        ini.setValue(QStringLiteral("Update/UpdateServerInfoFile"), QStringLiteral("slow.py"));
    }
    m_settings->loadSetting();
    QViewerUpdateManager slow(m_settings);
    slow.setTimeout(std::chrono::milliseconds(500));
    slow.Start();
    const auto started = std::chrono::steady_clock::now();
    RunCheck(slow);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_FALSE(slow.getUpdateStatus(version).toBool());
}

const char* const FirmwareTable =
    "CAM-A,x,y,CAMCODE,cam_fw_2.10.02.zip,2.10.01_20220101,z\n"
    "CAM-A,x,y,OTHER,other.zip,9.99.99_20990101,z\n"
    "SHORT,1,2,3,4,5\n"
    "NVR-B,,,NVRCODE,nvr_fw,3.00.00_20230101,\r\n"
    "WEIRD,,,W,w.zip,abc_def,\n";

TEST_F(UpdateFixture, FirmwareTableLookups)
{
    s_server->put("FW/Update_FW_Info.txt", FirmwareTable);
    QDeviceUpdateManager manager(m_settings);
    manager.getUpdateFwInfoFile();
    EXPECT_EQ(manager.tableSize(), 3u);
    EXPECT_TRUE(QFile::exists(DataFile("Update_FW_Info.txt")));

    using Pair = std::pair<QString, QString>;
    EXPECT_EQ(manager.getLatestFirmware(QStringLiteral("CAM-A")), Pair("CAMCODE", "cam_fw_2.10.02"));
    EXPECT_EQ(manager.getLatestFirmware(QStringLiteral("NVR-B")), Pair("NVRCODE", "nvr_fw"));
    EXPECT_EQ(manager.getLatestFirmware(QStringLiteral("SHORT")), Pair("-", "-"));

    struct Case { const char* model; const char* current; int expected; };
    const std::vector<Case> cases = {
        {"CAM-A", "2.10.01_20210310", 1}, {"CAM-A", "2.10.01_20220101", 0}, {"CAM-A", "2.10.01_20230101", 0},
        {"CAM-A", "2.09.99_20990101", 1}, {"CAM-A", "UNKNOWN", -1},         {"NOPE", "1.00.00_1", -1},
        {"CAM-A", "2.10.01", 1},           {"WEIRD", "1.00_1", 0},
        // Long build numbers compare as numbers, without overflow.
        {"NVR-B", "3.00.00_2023010100000000000000", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.checkLatestVersion(QString::fromLatin1(c.model), QString::fromLatin1(c.current)), c.expected)
            << c.model << " " << c.current;
}

// A failed download keeps the table of the last complete one, and its
// stored copy, which a later start reads again; no partial file stays.
TEST_F(UpdateFixture, FirmwareFetchFailuresKeepTheLastCompleteTable)
{
    s_server->put("FW/Update_FW_Info.txt", FirmwareTable);
    QDeviceUpdateManager manager(m_settings);
    manager.getUpdateFwInfoFile();
    ASSERT_EQ(manager.tableSize(), 3u);
    const QByteArray stored = [] {
        QFile file(DataFile("Update_FW_Info.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(stored.isEmpty());

    WriteSettings(QString::fromStdString(s_server->baseUrl()) + QStringLiteral("nothing-here/"));
    manager.getUpdateFwInfoFile();
    EXPECT_EQ(manager.tableSize(), 3u);
    EXPECT_EQ(manager.checkLatestVersion(QStringLiteral("CAM-A"), QStringLiteral("2.10.01_20210310")), 1);
    EXPECT_FALSE(QFile::exists(DataFile("Update_FW_Info.txt.part")));
    {
        QFile file(DataFile("Update_FW_Info.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), stored);
    }
    QDeviceUpdateManager restarted(m_settings);
    restarted.parseUpdateFwInfoFile();
    EXPECT_EQ(restarted.tableSize(), 3u);

    // A slow server is given up at the time limit.
    s_server->put("Slow/placeholder", "");
    WriteSettings(QString::fromStdString(s_server->baseUrl()) + QStringLiteral("cgi/slow.py?seconds=5&x="));
    manager.setTimeout(std::chrono::milliseconds(500));
    const auto started = std::chrono::steady_clock::now();
    manager.getUpdateFwInfoFile();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(manager.tableSize(), 3u);

    // A new complete table replaces the old one.
    WriteSettings(QString::fromStdString(s_server->baseUrl()));
    s_server->put("FW/Update_FW_Info.txt", "CAM-A,,,CAMCODE,cam_fw_2.10.09.zip,2.10.09_20240101,\n");
    manager.getUpdateFwInfoFile();
    EXPECT_EQ(manager.tableSize(), 1u);
    EXPECT_EQ(manager.getLatestFirmware(QStringLiteral("CAM-A")).second, QStringLiteral("cam_fw_2.10.09"));
}

// The fetch after start runs on the manager's worker: the caller goes on at
// once, the table arrives, and a manager destroyed while its server keeps
// silent stops the fetch instead of waiting for the time limit.
TEST_F(UpdateFixture, TheFetchAfterStartRunsAsideAndStopsWithItsManager)
{
    s_server->put("FW/Update_FW_Info.txt", FirmwareTable);
    {
        QDeviceUpdateManager manager(m_settings);
        manager.fetchInBackground();
        ASSERT_TRUE(WaitFor([&] { return manager.tableSize() == 3u; }, std::chrono::seconds(20)));
    }
    s_server->put("Slow/placeholder", "");
    WriteSettings(QString::fromStdString(s_server->baseUrl()) + QStringLiteral("cgi/slow.py?seconds=20&x="));
    const auto started = std::chrono::steady_clock::now();
    {
        QDeviceUpdateManager manager(m_settings);
        manager.fetchInBackground();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the request is on its way
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(UpdateFixture, FirmwareFetchRunsOnAWorkerWhileTheGuiThreadReads)
{
    s_server->put("FW/Update_FW_Info.txt", FirmwareTable);
    QDeviceUpdateManager manager(m_settings);
    const QDeviceUpdateManager::Source source = manager.source();
    std::atomic<bool> done{false};
    std::thread fetch([&] {
        manager.getUpdateFwInfoFile(source);
        done = true;
    });
    while (!done) {
        const int answer = manager.checkLatestVersion(QStringLiteral("CAM-A"), QStringLiteral("2.10.01_20210310"));
        EXPECT_TRUE(answer == -1 || answer == 1);
        QCoreApplication::processEvents();
    }
    fetch.join();
    EXPECT_EQ(manager.checkLatestVersion(QStringLiteral("CAM-A"), QStringLiteral("2.10.01_20210310")), 1);
}

TEST_F(UpdateFixture, BridgeForwardersAndTheirDefaults)
{
    s_server->put("FW/Update_FW_Info.txt", FirmwareTable);
    auto core = std::make_shared<FakeCoreService>();
    QCoreServiceManager bridge(core);
    {
        QSettings ini(bridge.Settings()->filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/DeviceUpdateServerURL"),
                     QString::fromStdString(s_server->baseUrl()) + QStringLiteral("FW/"));
        ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(s_server->caFile()));
    }
    bridge.Settings()->loadSetting();
    bridge.getUpdateFwInfoFile();
    EXPECT_EQ(bridge.getLatestFirmwareInfo(QStringLiteral("CAM-A")).second, QStringLiteral("cam_fw_2.10.02"));
    EXPECT_EQ(bridge.checkLatestVersion(QStringLiteral("CAM-A"), QStringLiteral("2.10.01_20210310")), 1);
    QString version = QStringLiteral("kept");
    EXPECT_FALSE(bridge.getViewerUpdateStatus(version).toBool());

    delete bridge.DeviceUpdateManager();
    delete bridge.ViewerUpdateManager();
    using Pair = std::pair<QString, QString>;
    EXPECT_EQ(bridge.getLatestFirmwareInfo(QStringLiteral("CAM-A")), Pair("-", "-"));
    EXPECT_EQ(bridge.checkLatestVersion(QStringLiteral("CAM-A"), QStringLiteral("1_1")), -1);
    version = QStringLiteral("kept");
    QString name = QStringLiteral("n"), url = QStringLiteral("u");
    EXPECT_FALSE(bridge.getViewerUpdateStatus(version).toBool());
    bridge.getViewerUpdateInfo(name, url);
    EXPECT_EQ(version, QStringLiteral("kept"));
    EXPECT_EQ(name, QStringLiteral("n"));
    EXPECT_EQ(url, QStringLiteral("u"));
    bridge.getUpdateFwInfoFile(); // does nothing
}

TEST(UpdateServerRequestTest, PlainFileNames)
{
    struct Case { const char* name; bool plain; };
    const std::vector<Case> cases = {{"fw_1.2.img", true}, {"", false},       {".", false},
                                     {"..", false},        {"../x", false},   {"a/b", false},
                                     {"a\\b", false},      {"a\nb", false},   {"..img", true}};
    for (const Case& c : cases)
        EXPECT_EQ(UpdateServerRequest::IsPlainFileName(QString::fromLatin1(c.name)), c.plain) << c.name;
    EXPECT_FALSE(UpdateServerRequest::IsAllowed(QUrl(QStringLiteral("http://example/"))));
    EXPECT_TRUE(UpdateServerRequest::IsAllowed(QUrl(QStringLiteral("https://example/FW/"))));
}

} // namespace
} // namespace BridgeTest
