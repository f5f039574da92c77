// Backup, restore and reset through the core, across a restart of the
// service on the same data folder, with their audit entries and events;
// system-log entries added with AddLog.

#include "../Users/CoreUsersTestSupport.h"

#include <Events/CoreServiceEvents.h>

#include <QFile>

#include <algorithm>

namespace CorvaneUsersTest {
namespace {

using Corvane::ErrorCode;

// Sends the core's maintenance requests one at a time as the signed-in admin and waits for each
// reply. The backup, restore and reset tests share one path: they make the request, check that the
// live data is unchanged, read the audit entries once the core has stopped, and then let a new
// service open the same folder. What that second service has loaded shows whether the request took
// effect. The log test instead compares what a listening session is shown with what ends up in the
// system table.
class CoreMaintenanceTest : public CoreUsersFixture
{
protected:
    void SetUp() override
    {
        CoreUsersFixture::SetUp();
        LoginAdmin();
    }

    // The request type is deduced from both the member pointer and the request, so a request that
    // does not belong to the operation fails to compile.
    template <class Request>
    std::shared_ptr<Corvane::ResponseBase> Call(void (Corvane::Core::CoreService::*operation)(
                                                    const std::shared_ptr<Request>&, const Corvane::ResponseHandler&),
                                                std::shared_ptr<Request> request)
    {
        // A new Trace for each call, so that wait() cannot return the reply of an earlier one.
        Trace trace;
        ((*m_core).*operation)(request, trace.handler("reply"));
        return trace.wait();
    }

    std::string Backup()
    {
        auto request = std::make_shared<Corvane::Core::BackupServiceRequest>();
        request->folder = m_dir.path();
        const auto answer = std::dynamic_pointer_cast<Corvane::Core::BackupServiceResponse>(
            Call(&Corvane::Core::CoreService::BackupService, request));
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing or
        // differently typed reply is recorded here and ends in an empty path, which the calling
        // test then asserts on.
        EXPECT_TRUE(answer);
        if (!answer)
            return {};
        EXPECT_EQ(answer->errorCode, ErrorCode::Success);
        return answer->backupFilePath;
    }

    ErrorCode SaveUser(const std::string& id, const std::string& login)
    {
        auto request = std::make_shared<Corvane::Core::SaveUserRequest>();
        request->user.userID = id;
        request->user.loginID = login;
        request->user.userGroupID = "g-ops";
        return Call(&Corvane::Core::CoreService::SaveUser, request)->errorCode;
    }

    // Starts a new service on the same data folder, as the next program
    // start would.
    void Restart()
    {
        // Reading the audit table stops the core first, so a test that has done so arrives here
        // with nothing left to stop.
        if (m_core->IsRunning())
            m_core->Stop();
        Corvane::Core::CoreServiceOptions options;
        options.dataFolder = QString::fromStdString(m_dir.path());
        // The new service is built before the assignment lets go of the old one, so for a moment
        // both exist; the old one must already be stopped, or two running cores would share the
        // folder.
        m_core = std::make_shared<Corvane::Core::CoreService>(options);
        m_core->Start();
    }

    bool HasUser(const std::string& id)
    {
        bool found = false;
        // The read runs on the command strand, where the core works on its caches. The local is
        // captured by reference and returned right after, which relies on this call coming back
        // only once the lambda has run.
        m_core->RunOnCommandStrandForTest([&] { found = m_core->DatabaseManagerForTest()->GetUsers().count(id) != 0; });
        return found;
    }

    // Turns each outcome entry into one short line and keeps the table's order: "Backup Settings"
    // with "isSuccess": true and user admin becomes "Backup Settings ok by admin".
    std::vector<std::string> MaintenanceAudit(const std::vector<Corvane::Core::AuditLog>& audit)
    {
        std::vector<std::string> lines;
        // The entries that tell success or failure, the logins left out.
        for (const auto& entry : audit) {
            if (entry.actionType == "User Login" || entry.action.find("\"isSuccess\"") == std::string::npos)
                continue;
            // The match is on exact text with one space after the colon, so an entry written in
            // another layout would count as failed.
            const bool ok = entry.action.find("\"isSuccess\": true") != std::string::npos;
            lines.push_back(entry.actionType + (ok ? " ok" : " failed") + " by " + entry.userName);
        }
        return lines;
    }
};

TEST_F(CoreMaintenanceTest, RestoreTakesTheBackupIntoUseAtTheNextStart)
{
    const std::string backup = Backup();
    ASSERT_FALSE(backup.empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(backup)));
    // Saved after the backup, so this user is in the live data but not in the backup; its presence
    // tells which of the two a service is using.
    ASSERT_EQ(SaveUser("u-later", "later"), ErrorCode::Success);

    auto request = std::make_shared<Corvane::Core::RestoreServiceRequest>();
    request->backupFilePath = backup;
    EXPECT_EQ(Call(&Corvane::Core::CoreService::RestoreService, request)->errorCode, ErrorCode::Success);
    EXPECT_EQ(Published().back(), "RestoreServiceEvent");
    // Still the live data until the restart.
    EXPECT_TRUE(HasUser("u-later"));

    // Read before Restart, so that the list holds just what this run wrote.
    const auto audit = MaintenanceAudit(AuditTableAfterStop());
    EXPECT_EQ(audit, (std::vector<std::string>{"Backup Settings ok by admin", "Restore Settings ok by admin"}));
    Restart();
    EXPECT_FALSE(HasUser("u-later"));
    // Without this check an empty database would pass as well, since u-later would be missing from
    // that too.
    EXPECT_TRUE(HasUser("u-admin"));
}

TEST_F(CoreMaintenanceTest, FailedRestoreAnswersTheErrorAndPublishesNothing)
{
    // The whole list is kept and compared later, so an event from either failed attempt would
    // show.
    const auto published = Published();
    CorvaneTest::WriteFile(m_dir.file("broken.mbk"), "not a backup");
    // Two ways to fail: a path with no file behind it, and a file that exists but holds no backup.
    for (const std::string& path : {m_dir.file("missing.mbk"), m_dir.file("broken.mbk")}) {
        SCOPED_TRACE(path);
        auto request = std::make_shared<Corvane::Core::RestoreServiceRequest>();
        request->backupFilePath = path;
        const auto answer = Call(&Corvane::Core::CoreService::RestoreService, request);
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->errorCode, ErrorCode::Success);
    }
    EXPECT_EQ(Published(), published);
    const auto audit = MaintenanceAudit(AuditTableAfterStop());
    // Each attempt leaves its own failed entry, hence the same line twice.
    EXPECT_EQ(audit, (std::vector<std::string>{"Restore Settings failed by admin", "Restore Settings failed by admin"}));
    Restart();
    // A failed restore must leave nothing behind for the next start to apply, so the stored user
    // is still there.
    EXPECT_TRUE(HasUser("u-ops1"));
}

TEST_F(CoreMaintenanceTest, ResetStartsTheNextRunWithAnEmptyDatabase)
{
    EXPECT_EQ(Call(&Corvane::Core::CoreService::ResetService, std::make_shared<Corvane::Core::ResetServiceRequest>())
                  ->errorCode,
              ErrorCode::Success);
    EXPECT_EQ(Published().back(), "ResetServiceEvent");
    // Like a restore, the reset leaves the live data alone until the next start.
    EXPECT_TRUE(HasUser("u-admin"));
    const auto audit = MaintenanceAudit(AuditTableAfterStop());
    EXPECT_EQ(audit, (std::vector<std::string>{"Initialize Settings ok by admin"}));
    Restart();
    EXPECT_FALSE(HasUser("u-admin"));
    EXPECT_FALSE(HasUser("u-ops1"));
}

TEST_F(CoreMaintenanceTest, AddLogWritesSystemEntriesAndShowsThemWithoutAnAnswer)
{
    Trace session;
    auto start = std::make_shared<Corvane::Core::StartEventServiceRequest>();
    start->eventHandler = session.eventHandler();
    m_core->StartEventService(start, session.handler("started"));
    // The start brings two lines, its answer and one event. Waiting for them puts the two shown
    // entries at events 1 and 2 and makes four lines in all.
    ASSERT_TRUE(session.waitLines(2));

    auto request = std::make_shared<Corvane::Core::AddLogRequest>();
    // The entries differ in id, time and remaining days (7, then 6). Device time, channel and
    // source parameters are filled in so that the checks on the stored rows can show them being
    // dropped.
    for (int i = 0; i < 2; ++i) {
        Corvane::Core::EventLog entry;
        entry.eventLogID = "given-" + std::to_string(i);
        entry.serviceUtcTimeMsec = 1700000000000 + i;
        entry.deviceUtcTimeMsec = 5;
        entry.type = "SystemEvent.DevicePasswordExpiry";
        entry.isDevice = true;
        entry.deviceID = "dev-1";
        entry.isChannel = true;
        entry.channelID = "3";
        entry.sourceParameters["source"] = "kept out";
        entry.dataParameters["RemainingDays"] = std::to_string(7 - i);
        request->eventLogs.push_back(entry);
    }
    Trace caller;
    m_core->AddLog(request, caller.handler("answer"));
    ASSERT_TRUE(session.waitLines(4));
    // Lets queued work finish first, so that a late answer would still be counted.
    Drain();
    EXPECT_EQ(caller.answerCount(), 0u);

    const auto events = session.events();
    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const auto shown = std::dynamic_pointer_cast<Corvane::Core::ShowSystemAlarmPanelEvent>(events[1 + i]);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->serviceUtcTimeMsec, 1700000000000 + i);
        EXPECT_EQ(shown->value, 0);
        EXPECT_EQ(shown->eventLog.eventLogID, "given-" + std::to_string(i)); // as given
    }
    // Neither entry went through the rule engine's hub.
    for (const auto& name : Published())
        EXPECT_NE(name, "ShowSystemAlarmPanelEventType");

    auto stored = SystemTableAfterStop();
    ASSERT_EQ(stored.size(), 2u);
    // The table's order is not relied on; the times are 1 ms apart, so sorting by them gives each
    // row its index back.
    std::sort(stored.begin(), stored.end(),
              [](const auto& a, const auto& b) { return a.serviceUtcTimeMsec < b.serviceUtcTimeMsec; });
    for (int i = 0; i < 2; ++i) {
        const auto& entry = stored[static_cast<std::size_t>(i)];
        // The stored id is a new one of 36 characters, the length of a UUID without braces, and
        // not the id the caller gave.
        EXPECT_EQ(entry.eventLogID.size(), 36u);
        EXPECT_EQ(entry.eventLogID.find("given"), std::string::npos);
        EXPECT_EQ(entry.serviceUtcTimeMsec, 1700000000000 + i);
        EXPECT_EQ(entry.type, "SystemEvent.DevicePasswordExpiry");
        EXPECT_TRUE(entry.isDevice);
        EXPECT_EQ(entry.deviceID, "dev-1");
        EXPECT_EQ(entry.deviceUtcTimeMsec, 0);
        EXPECT_FALSE(entry.isChannel);
        EXPECT_EQ(entry.channelID, "");
        EXPECT_TRUE(entry.sourceParameters.empty());
        EXPECT_EQ(entry.dataParameters.at("RemainingDays"), std::to_string(7 - i));
    }
    EXPECT_NE(stored[0].eventLogID, stored[1].eventLogID);
}

} // namespace
} // namespace CorvaneUsersTest
