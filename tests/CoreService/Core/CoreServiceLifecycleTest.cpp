/*
 * Starts, stops and destroys CoreService in temporary folders and judges it by its log lines, its
 * files and the time Stop takes. The expected lines stand in two ordered lists, which are matched
 * against the captured log. Other tests reach into a running core through its test hooks to store
 * a device, add fake clients or read the port given to a new client. Some of the state is
 * process-wide, such as the default passphrase and the data save problems, so the tests that touch
 * it put it back through a local object's destructor.
 */
#include "CoreTestSupport.h"

#include "Support/FakeDeviceClient.h"
#include "database/ManagementDatabaseTestSupport.h"

#include <CoreLogin.h>

#include <Crypto/AesCipher.h>
#include <Utility/DataSaveProblems.h>
#include <database/DatabaseManager.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace CorvaneTest;
using Corvane::AesCipher;
using Corvane::Core::CoreService;
using FakeDeviceClient = Corvane::Device::Testing::FakeDeviceClient;

namespace {

const std::string Tag = "[SERVICE] ";

// These lists are compared with the log's text, so the spelling has to be exactly what the core
// writes. A changed message or a reordered step in the core needs the same change here.
const std::vector<std::string> StartLines = {
    Tag + "<==============START CORE SERVICE=============>",
    Tag + "CoreService has been started successfully",
};

const std::vector<std::string> StopLines = {
    Tag + "Stop CoreService",
    Tag + "Stopped PTZLogManager",
    Tag + "LogOut Usersession",
    Tag + "Canceled bookmarkMigrationTimer",
    Tag + "Canceled logAutoRemoveTimer",
    Tag + "Canceled alarmoutActionTimer",
    Tag + "Closed m_logManager",
    Tag + "Closed m_logContextPool",
    Tag + "Released m_devices",
    Tag + "Cleared m_devices",
    Tag + "Stoped m_deviceIoContextPool",
    Tag + "Stoped m_streamIoContextPool",
    Tag + "Stoped m_discoveryIoContextPool",
    Tag + "Stoped m_commandContextPool",
    Tag + "Stoped m_bookmarkMigrationTimerContext",
    Tag + "Stoped m_logAutoRemoveTimerContext",
    Tag + "Stoped m_alarmOutActionTimerContext",
    Tag + "Closed m_databaseManager",
    Tag + "CoreService has stopped successfully",
    Tag + "<------------------STOP CORE SERVICE------------------->",
};

// Ends before the number, so that it serves both to find the line and, with "1)" or "31)"
// appended, to compare the whole of it.
const std::string WaitingLine = Tag + "Waiting Time exceeded in all device release. Elapsed Time Sec(";

// Takes `a` by value and appends to that copy, which leaves the shared lists unchanged.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(CoreServiceLifecycle, StartAndStopWriteTheirLinesInOrder)
{
    TempDir dir;
    // The capture starts before the core is made, because the constructor already writes a line.
    CoreLogCapture log;
    auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
    EXPECT_TRUE(log.contains(Tag + "Create a new CoreService instance"));

    core->Start();
    const std::string threads = log.find(Tag + "Start to CoreService, check thread count:: app_name=");
    EXPECT_NE(threads.find("device_io=16, streamming_io=16, command_io=4, discovery_io=2"), std::string::npos)
        << threads;
    EXPECT_FALSE(log.find(Tag + "Login to CoreService--- defaultPath:").empty());
    EXPECT_FALSE(log.contains(Tag + "Failed to open a management database."));

    core->Stop();
    std::string missing;
    EXPECT_TRUE(log.inOrder(Concat(StartLines, StopLines), &missing)) << "missing or out of order: " << missing;
    EXPECT_TRUE(log.find(WaitingLine).empty()) << "no device, so no wait";

    core.reset();
    EXPECT_TRUE(log.contains(Tag + "Destroy a CoreService instance"));
    // Counted after the destructor has run: a second stop from there would make it two.
    EXPECT_EQ(log.count(Tag + "Stop CoreService"), 1u) << "a stopped service is not stopped again";
}

// Covers the three states: made, started and stopped.
TEST(CoreServiceLifecycle, IsRunningFollowsStartAndStop)
{
    TempDir dir;
    auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
    EXPECT_FALSE(core->IsRunning());
    core->Start();
    EXPECT_TRUE(core->IsRunning());
    core->Stop();
    EXPECT_FALSE(core->IsRunning());
}

TEST(CoreServiceLifecycle, DestroyingStopsOnlyARunningService)
{
    struct Case
    {
        bool start;
        bool stop;
        std::size_t stopLines; // "Stop CoreService" written in all
    };
    // Never started gives no stop lines. Started and just released gives one set, written by the
    // destructor. Started and stopped also gives one, written by Stop.
    for (const Case c : {Case{false, false, 0}, Case{true, false, 1}, Case{true, true, 1}}) {
        TempDir dir;
        CoreLogCapture log;
        auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
        if (c.start)
            core->Start();
        if (c.stop)
            core->Stop();
        core.reset();
        EXPECT_EQ(log.count(Tag + "Stop CoreService"), c.stopLines) << "start=" << c.start << " stop=" << c.stop;
        // A core that never started has no stop lines to put in order.
        if (c.start) {
            std::string missing;
            EXPECT_TRUE(log.inOrder(StopLines, &missing)) << missing;
        }
    }
}

TEST(CoreServiceLifecycle, StartGoesOnWhenTheManagementDatabaseCannotOpen)
{
    TempDir dir;
    // The data folder is a plain file: no database can be made in it.
    WriteFile(dir.file("not-a-folder"), "x");
    auto options = ShortCoreOptions(dir);
    options.dataFolder = QString::fromStdString(dir.file("not-a-folder"));
    CoreLogCapture log;
    auto core = std::make_shared<CoreService>(options);
    core->Start();
    EXPECT_TRUE(log.contains(Tag + "Failed to open a management database."));
    EXPECT_TRUE(log.contains(Tag + "CoreService has been started successfully"));
    // The failed open is logged but does not end the start: the core counts as running and still
    // goes through a full stop.
    EXPECT_TRUE(core->IsRunning());
    core->Stop();
    EXPECT_TRUE(log.contains(Tag + "<------------------STOP CORE SERVICE------------------->"));
}

// An installation's own cipher passphrase, kept in a file of the data
// folder, is in force for the stored passwords from the first start on.
TEST(CoreServiceLifecycle, StoredPasswordsUseThePassphraseOfTheDataFolder)
{
    // The default passphrase belongs to the whole process. The destructor restores it even when an
    // ASSERT leaves the test early, so later tests do not inherit this one's passphrase.
    struct RestoreBuiltIn
    {
        ~RestoreBuiltIn() { AesCipher::SetDefaultPassphrase(AesCipher::BuiltInPassphrase()); }
    } restore;
    TempDir dir;
    const QString own = QStringLiteral("site-passphrase-0123456789");
    const std::string passphraseFile = dir.file(AesCipher::PassphraseFileName);
    // The file ends in a line break that is not part of the passphrase. The check with `ownCipher`
    // below uses the text without it, so it passes only if the core drops the break when reading.
    WriteFile(passphraseFile, own.toStdString() + "\n");
    std::filesystem::permissions(passphraseFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Saved by a first core and read back by a second one, with a look at the stored bytes in
    // between.
    Corvane::Core::Device device;
    device.deviceID = "dev-p";
    device.macAddress = "00:16:6C:00:00:77";
    device.connectionInfo.password = "door-secret";
    {
        auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
        core->Start();
        core->RunOnCommandStrandForTest([&] {
            EXPECT_EQ(core->DatabaseManagerForTest()->SaveDevice(device), Corvane::ErrorCode::Success);
        });
        core->Stop();
    }

    // The file holds the password under the installation's passphrase only.
    const QByteArray stored = QByteArray::fromHex(QByteArray::fromStdString(
        Sqlite3(ManagementPath(dir), "SELECT hex(PASSWORD) FROM T_DEVICE WHERE DEVICE_ID='dev-p';")));
    AesCipher ownCipher;
    ASSERT_EQ(ownCipher.SetKey(own), 0);
    EXPECT_EQ(ownCipher.Decrypt(stored), QStringLiteral("door-secret"));
    // The counterpart: the built-in passphrase must not give the password back, or the site's own
    // one would not have been in use.
    AesCipher builtInCipher;
    ASSERT_EQ(builtInCipher.SetKey(AesCipher::BuiltInPassphrase()), 0);
    EXPECT_NE(builtInCipher.Decrypt(stored), QStringLiteral("door-secret"));

    // A later start, in a process that begins with the built-in value,
    // reads it back.
    AesCipher::SetDefaultPassphrase(AesCipher::BuiltInPassphrase());
    // The default was just set back to the built-in value, so this core can read the password only
    // by taking the passphrase from the file again.
    auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
    core->Start();
    std::string password;
    core->RunOnCommandStrandForTest(
        [&] { password = core->DatabaseManagerForTest()->GetDevices().at("dev-p").connectionInfo.password; });
    core->Stop();
    EXPECT_EQ(password, "door-secret");
}

TEST(CoreServiceLifecycle, StopWaitsBoundedForAClientThatNeverReleases)
{
    TempDir dir;
    CoreLogCapture log;
    auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
    core->Start();
    // One client that never reports its release and one ordinary client, so that the wait has
    // exactly one cause.
    auto stuck = std::make_shared<FakeDeviceClient>("stuck");
    stuck->SetReleased(false);
    auto released = std::make_shared<FakeDeviceClient>("released");
    core->AddDeviceClientForTest("stuck", stuck);
    core->AddDeviceClientForTest("released", released);

    // A steady clock, so a change of the system time cannot distort the measurement.
    const auto began = std::chrono::steady_clock::now();
    core->Stop();
    const auto took = std::chrono::steady_clock::now() - began;

    // Both clients are asked to release, once each; the stuck one neither gets a second request
    // nor keeps the other from its own.
    EXPECT_EQ(stuck->ReleaseCount(), 1);
    EXPECT_EQ(released->ReleaseCount(), 1);
    const std::string waiting = log.find(WaitingLine);
    EXPECT_EQ(waiting, WaitingLine + "1)") << "200 ms is the first started second";
    // The wait falls between closing the log pool and releasing the devices, and the stop carries
    // on afterwards with its usual steps.
    EXPECT_TRUE(log.inOrder({Tag + "Closed m_logContextPool", waiting, Tag + "Released m_devices",
                             Tag + "Cleared m_devices", Tag + "Stoped m_deviceIoContextPool"}));
    // Well above the short wait of these options, to leave room for a slow machine, yet far below
    // the real 30 seconds.
    EXPECT_LT(took, std::chrono::seconds(3));
}

// The real 30-second bound; slow, so it runs only when asked for.
TEST(CoreServiceLifecycle, StopGivesUpOnAStuckClientAfterThirtySeconds)
{
    if (!std::getenv("CORVANE_SLOW_TESTS"))
        GTEST_SKIP() << "set CORVANE_SLOW_TESTS=1 to run the 30 s wait";
    TempDir dir;
    CoreLogCapture log;
    auto options = ShortCoreOptions(dir);
    // Replaces the short test timings with the default ones, which hold the real bound.
    options.timings = Corvane::Core::CoreServiceTimings{};
    auto core = std::make_shared<CoreService>(options);
    core->Start();
    auto stuck = std::make_shared<FakeDeviceClient>("stuck");
    stuck->SetReleased(false);
    core->AddDeviceClientForTest("stuck", stuck);
    const auto began = std::chrono::steady_clock::now();
    core->Stop();
    const auto took = std::chrono::steady_clock::now() - began;
    // The line gives the second that has begun: 200 ms counts as 1 in the test above, and a full
    // 30 seconds counts as 31.
    EXPECT_EQ(log.find(WaitingLine), WaitingLine + "31)");
    EXPECT_GE(took, std::chrono::seconds(30));
    EXPECT_LT(took, std::chrono::seconds(33));
}

TEST(CoreServiceLifecycle, Z4SipDaemonPortReachesOnlyClientsMadeLater)
{
    TempDir dir;
    auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
    EXPECT_EQ(core->Z4SipDaemonPort(), 17987);
    // New devices get a fake client, so registering one contacts no real device.
    core->SetDeviceClientFactoryForTest(
        [](const std::string& deviceID, std::int32_t) -> std::shared_ptr<Corvane::Device::BaseDeviceClient> {
            return std::make_shared<FakeDeviceClient>(deviceID);
        });
    core->Start();
    ASSERT_TRUE(LogInAdministrator(*core));
    // Registering a device makes its client.
    auto portOfNewClient = [&](const std::string& deviceID) {
        auto request = std::make_shared<Corvane::Core::AddDeviceRequest>();
        request->deviceID = deviceID;
        request->mac = deviceID;
        // Shared with the handler because the wait below can give up after 5 seconds; an answer
        // that comes later still finds a live promise.
        auto answered = std::make_shared<std::promise<void>>();
        auto done = answered->get_future();
        core->AddDevice(request, [answered](const std::shared_ptr<Corvane::ResponseBase>&) { answered->set_value(); });
        EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // The answer has been waited for, so the client made for this device is the last one and
        // this is its port.
        return core->LastClientZ4SipDaemonPortForTest();
    };
    EXPECT_EQ(portOfNewClient("d1"), 17987);
    // Set while the core runs: "d1" was made with 17987, and "d2", registered after this call,
    // gets 5070.
    core->SetZ4SipDaemonPort(5070);
    EXPECT_EQ(core->Z4SipDaemonPort(), 5070);
    EXPECT_EQ(portOfNewClient("d2"), 5070);
    core->Stop();
}

namespace {

// Keeps just the nine read, write and execute bits, so that the result can be compared with 0600
// or 0700 whatever special bits are set.
unsigned ModeOf(const std::string& path)
{
    return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u;
}

} // namespace

// The data folder holds the device passwords (enciphered with a passphrase
// any local account could know): the folder and every file the core writes
// into it are its user's alone, from the first start on.
TEST(CoreServiceLifecycle, FirstStartMakesTheDataFolderAndItsFilesOwnerOnly)
{
    TempDir dir;
    auto options = ShortCoreOptions(dir);
    // Neither "fresh" nor "data" exists yet, so the core has to make both levels, and both are
    // checked below for 0700.
    const std::string data = dir.file("fresh/data");
    options.dataFolder = QString::fromStdString(data);
    {
        auto core = std::make_shared<CoreService>(options);
        core->Start();
        Corvane::Core::Device device;
        device.deviceID = "dev-mode";
        device.connectionInfo.password = "door-secret";
        core->RunOnCommandStrandForTest([&] {
            EXPECT_EQ(core->DatabaseManagerForTest()->SaveDevice(device), Corvane::ErrorCode::Success);
        });
        // While the databases are open their companions exist too.
        for (const char* name : {"management.sqlite", "management.sqlite-wal", "management.sqlite-shm",
                                 "log.sqlite", "coreservice_settings.conf"}) {
            // Existence is asserted first, so a missing file is reported as such and not as a
            // wrong mode.
            ASSERT_TRUE(std::filesystem::exists(data + "/" + name)) << name;
            EXPECT_EQ(ModeOf(data + "/" + name), 0600u) << name;
        }
        // Goes through whatever else lies in the folder, so a file that the core starts to write
        // later is checked without being added to the list above.
        for (const auto& entry : std::filesystem::directory_iterator(data))
            if (entry.is_regular_file()) {
                EXPECT_EQ(ModeOf(entry.path().string()), 0600u) << entry.path();
            }
        core->Stop();
    }
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(dir.file("fresh")), 0700u);

    // Files an earlier version left open to everyone are tightened when the
    // databases open again; their content stays.
    for (const char* name : {"management.sqlite", "log.sqlite"})
        std::filesystem::permissions(data + "/" + name, static_cast<std::filesystem::perms>(0644));
    auto core = std::make_shared<CoreService>(options);
    core->Start();
    std::string password;
    core->RunOnCommandStrandForTest(
        [&] { password = core->DatabaseManagerForTest()->GetDevices().at("dev-mode").connectionInfo.password; });
    // Checked while the core still runs, since opening the databases is what tightens them, not
    // stopping.
    for (const char* name : {"management.sqlite", "log.sqlite"})
        EXPECT_EQ(ModeOf(data + "/" + name), 0600u) << name;
    core->Stop();
    EXPECT_EQ(password, "door-secret");
}

// A damaged "log.sqlite": log and audit entries cannot be saved, and the
// user is told so (once) with the file and why; the file stays as it was.
TEST(CoreServiceLifecycle, ADamagedLogDatabaseIsReportedAsDataThatCannotBeSaved)
{
    // The reported problems are kept for the whole process and told once, so they are cleared on
    // both sides: an earlier report would silence this one, and this one would silence a later
    // test's.
    struct Reset
    {
        Reset() { Corvane::DataSaveProblems::ResetForTest(); }
        ~Reset() { Corvane::DataSaveProblems::ResetForTest(); }
    } reset;
    TempDir dir;
    // Lacks the header that a SQLite file begins with, so it cannot be opened as a database.
    const std::string damaged(6000, '\x5a');
    WriteFile(dir.file("log.sqlite"), damaged);
    std::vector<Corvane::DataSaveProblems::Problem> told;
    std::mutex toldMutex;
    Corvane::DataSaveProblems::SetListener([&](const Corvane::DataSaveProblems::Problem& problem) {
        // The listener may be called from a thread of the core, so the list is locked.
        std::lock_guard<std::mutex> lock(toldMutex);
        told.push_back(problem);
    });
    auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
    core->Start();
    core->Stop();
    // Removed before `told` and `toldMutex` go out of scope, as the listener refers to both. With
    // the core stopped as well, the checks below need no lock.
    Corvane::DataSaveProblems::SetListener({});

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].what, "log.sqlite");
    EXPECT_EQ(told[0].path, dir.file("log.sqlite"));
    EXPECT_FALSE(told[0].reason.empty());
    // Compared byte for byte: the core must not repair, replace or empty the damaged file.
    EXPECT_EQ(ReadFile(dir.file("log.sqlite")), damaged);
}
