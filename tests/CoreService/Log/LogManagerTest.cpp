#include "LogTestSupport.h"

#include <LogManagerAuditRecords.h>
#include <Records/DeletedDevice.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

using namespace Corvane;
using namespace Corvane::Core;
using namespace std::chrono_literals;
using CorvaneTest::CompactJson;
using CorvaneTest::LogManagerHarness;
using CorvaneTest::WaitUntil;

namespace {

std::shared_ptr<EventLog> Record(const std::string& id, std::int64_t time, const std::string& type)
{
    auto record = std::make_shared<EventLog>();
    record->eventLogID = id;
    record->serviceUtcTimeMsec = time;
    record->deviceUtcTimeMsec = time - 3;
    record->type = type;
    record->isDevice = true;
    record->deviceID = "dev-1";
    record->isChannel = true;
    record->channelID = "2";
    record->isStart = true;
    record->sourceParameters = {{"SystemID", "3"}};
    record->dataParameters = {{"State", "true"}};
    return record;
}

} // namespace

TEST(LogManagerTest, AuditEntriesLandInLogSqliteWithTheirDetailFormats)
{
    LogManagerHarness h;
    ASSERT_TRUE(h.manager->OpenDatabase());
    auto& m = *h.manager;

    struct Case
    {
        std::function<void(const std::string& session)> add;
        const char* action;     // nullptr: no entry expected
        std::uint32_t itemType;
        const char* itemID;
        const char* parentID;
        const char* detail;
    };
    const Case cases[] = {
        {[&](auto s) { m.AddDeviceAuditLog(s, "alice", "127.0.0.1", 1, "dev"); },
         "Device Settings", 1, "dev", "", R"({"operationType":"Added"})"},
        {[&](auto s) { m.AddDeviceStatusAuditLog(s, "alice", "127.0.0.1", 4, "dev"); },
         "Device Status", 1, "dev", "", R"({"operationType":"Disconnect"})"},
        {[&](auto s) { m.AddChannelAuditLog(s, "alice", "127.0.0.1", 2, "dev", "3"); },
         "Channel Settings", 2, "3", "dev", R"({"operationType":"Removed"})"},
        {[&](auto s) { m.AddEventRuleAuditLog(s, "alice", "127.0.0.1", 0, "Night rule"); },
         "Event Rule Settings", 0, "", "", R"({"operationType":"Updated","eventRuleName":"Night rule"})"},
        {[&](auto s) { m.AddUserAuditLog(s, "alice", "127.0.0.1", 6, "bob"); },
         "User Settings", 0, "", "", R"({"operationType":"Updated","userName":"bob"})"},
        {[&](auto s) { m.AddUserGroupAuditLog(s, "alice", "127.0.0.1", -1, "Guards"); },
         "User Group Settings", 0, "", "", R"({"operationType":"Updated","userGroupName":"Guards"})"},
        {[&](auto s) { m.AddUserGroupAuditLog(s, "alice", "127.0.0.1", 5, "Guards"); },
         "User Group Settings", 0, "", "", R"({"operationType":"Fail","userGroupName":"Guards"})"},
        {[&](auto s) { m.AddDeviceAuditLog(s, "alice", "127.0.0.1", 3, "dev"); },
         "Device Settings", 1, "dev", "", R"({"operationType":"Connect"})"},
        {[&](auto s) { m.AddBackupAuditLog(s, "alice", "127.0.0.1", true); },
         "Backup Settings", 0, "", "", R"({"isSuccess":true})"},
        {[&](auto s) { m.AddRestoreAuditLog(s, "alice", "127.0.0.1", false); },
         "Restore Settings", 0, "", "", R"({"isSuccess":false})"},
        {[&](auto s) { m.AddInitializeAuditLog(s, "alice", "127.0.0.1", true); },
         "Initialize Settings", 0, "", "", R"({"isSuccess":true})"},
        {[&](auto s) { m.AddUpgradeAuditLog(s, "alice", "127.0.0.1", true); },
         "Software upgrade", 0, "", "", R"({"isSuccess":true})"},
        {[&](auto s) { m.AddMediaAuditLog(s, "alice", "127.0.0.1", 1, 100, 200, 7, "dev", "1"); },
         "Watching Live", 2, "1", "dev", R"({"startUtcTimeMsec":100,"endUtcTimeMsec":200})"},
        {[&](auto s) { m.AddMediaAuditLog(s, "alice", "127.0.0.1", 2, 100, 200, 7, "dev", "1"); },
         "Watching Live", 2, "1", "dev", R"({"startUtcTimeMsec":100,"endUtcTimeMsec":200})"},
        {[&](auto s) { m.AddMediaAuditLog(s, "alice", "127.0.0.1", 4, 100, 200, 7, "dev", "1"); },
         "Watching Playback", 2, "1", "dev", R"({"startUtcTimeMsec":100,"endUtcTimeMsec":200,"trackID":7})"},
        {[&](auto s) { m.AddMediaAuditLog(s, "alice", "127.0.0.1", 5, -1, 0, 4294967295u, "dev", "1"); },
         "Exporting Video", 2, "1", "dev", R"({"startUtcTimeMsec":-1,"endUtcTimeMsec":0,"trackID":4294967295})"},
        {[&](auto s) { m.AddMediaAuditLog(s, "alice", "127.0.0.1", 0, 100, 200, 7, "dev", "1"); },
         nullptr, 0, "", "", ""},
        {[&](auto s) { m.AddMediaAuditLog(s, "alice", "127.0.0.1", 7, 100, 200, 7, "dev", "1"); },
         nullptr, 0, "", "", ""},
    };
    int expected = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        h.clock = 1700000000000 + static_cast<std::int64_t>(i);
        cases[i].add("session-" + std::to_string(i));
        expected += cases[i].action ? 1 : 0;
    }
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_AUDIT_LOG") == expected; }));

    auto response = h.Audit();
    ASSERT_EQ(response->errorCode, ErrorCode::Success);
    std::map<std::string, AuditLog> bySession;
    for (const auto& log : *response->auditLogs)
        bySession[log.sessionID] = log;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        auto found = bySession.find("session-" + std::to_string(i));
        if (!c.action) {
            EXPECT_EQ(found, bySession.end());
            continue;
        }
        ASSERT_NE(found, bySession.end());
        const AuditLog& log = found->second;
        EXPECT_EQ(log.actionType, c.action);
        EXPECT_EQ(log.userName, "alice");
        EXPECT_EQ(log.host, "127.0.0.1");
        EXPECT_EQ(log.createTime, 1700000000000 + static_cast<std::int64_t>(i));
        EXPECT_EQ(log.itemType, c.itemType);
        EXPECT_EQ(log.itemID, c.itemID);
        EXPECT_EQ(log.parentID, c.parentID);
        EXPECT_EQ(CompactJson(log.action), c.detail);
        EXPECT_EQ(log.auditLogID.size(), 36u);
        EXPECT_EQ(log.auditLogID[14], '4') << "version 4 UUID";
    }
    // Newest first.
    ASSERT_FALSE(response->auditLogs->empty());
    EXPECT_EQ(response->auditLogs->front().sessionID, "session-15");
}

TEST(LogManagerTest, EventAndSystemEntriesReadBackFieldByField)
{
    LogManagerHarness h;
    ASSERT_TRUE(h.manager->OpenDatabase());
    auto event = Record("e-1", 1700000001000, "MotionDetection");
    auto system = Record("s-1", 1700000002000, "SystemEvent.HDDFail");
    h.manager->AddEventLog(event);
    h.manager->AddSystemLog(system);
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_EVENT_LOG") == 1 && h.Count("T_SYSTEM_LOG") == 1; }));
    EXPECT_EQ(h.Sql("SELECT TYPE, DEVICE_ID, CHANNEL_ID FROM T_EVENT_LOG;"), "MotionDetection|dev-1|2");

    std::promise<std::shared_ptr<ResponseBase>> eventAnswer, systemAnswer;
    auto eventRequest = std::make_shared<GetEventLogRequest>();
    eventRequest->toTime = INT64_MAX;
    eventRequest->allEvent = false; // no names: not filtered by type
    auto systemRequest = std::make_shared<GetSystemLogRequest>();
    systemRequest->toTime = INT64_MAX;
    h.manager->GetEventLog(eventRequest, [&](auto r) { eventAnswer.set_value(r); });
    h.manager->GetSystemLog(systemRequest, [&](auto r) { systemAnswer.set_value(r); });
    auto events = std::static_pointer_cast<GetEventLogResponse>(eventAnswer.get_future().get());
    auto systems = std::static_pointer_cast<GetSystemLogResponse>(systemAnswer.get_future().get());
    ASSERT_EQ(events->eventLogs->size(), 1u);
    ASSERT_EQ(systems->systemLogs->size(), 1u);

    const EventLog& e = events->eventLogs->front();
    EXPECT_EQ(e.eventLogID, "e-1");
    EXPECT_EQ(e.serviceUtcTimeMsec, event->serviceUtcTimeMsec);
    EXPECT_EQ(e.deviceUtcTimeMsec, event->deviceUtcTimeMsec);
    EXPECT_EQ(e.type, event->type);
    EXPECT_EQ(e.deviceID, event->deviceID);
    EXPECT_EQ(e.channelID, event->channelID);
    EXPECT_EQ(e.isStart, event->isStart);
    EXPECT_EQ(e.sourceParameters, event->sourceParameters);
    EXPECT_EQ(e.dataParameters, event->dataParameters);

    const EventLog& s = systems->systemLogs->front();
    EXPECT_EQ(s.eventLogID, "s-1");
    EXPECT_FALSE(s.isService);
    EXPECT_EQ(s.deviceID, system->deviceID);
    EXPECT_EQ(s.type, system->type);
    EXPECT_EQ(s.sourceParameters, system->sourceParameters);
}

TEST(LogManagerTest, EntriesStayInvisibleUntilAFlushAndCloseWritesThem)
{
    LogManagerHarness h(1h); // no periodic flush during the test
    ASSERT_TRUE(h.manager->OpenDatabase());
    h.manager->AddUpgradeAuditLog("s", "alice", "127.0.0.1", true);
    h.manager->AddEventLog(Record("e-1", 1, "Tampering"));
    h.manager->AddSystemLog(Record("s-1", 1, "SystemEvent.HDDFull"));
    EXPECT_TRUE(h.Audit()->auditLogs->empty()) << "queries see flushed entries only";

    h.manager->Close();
    EXPECT_EQ(h.Count("T_AUDIT_LOG"), 1);
    EXPECT_EQ(h.Count("T_EVENT_LOG"), 1);
    EXPECT_EQ(h.Count("T_SYSTEM_LOG"), 1);

    // Refused once closed.
    h.manager->AddUpgradeAuditLog("s", "alice", "127.0.0.1", true);
    h.manager->SaveAuditLogInMemory(AuditLog{});
    h.manager->AddEventLog(Record("e-2", 1, "Tampering"));
    EXPECT_FALSE(h.manager->IsRunning());
    h.manager->Close(); // a second Close does nothing
    EXPECT_EQ(h.Count("T_AUDIT_LOG"), 1);
    EXPECT_EQ(h.Count("T_EVENT_LOG"), 1);
}

TEST(LogManagerTest, FailedFlushKeepsItsBatchForTheNextPeriodAndCloseWritesIt)
{
    LogManagerHarness h(30ms, true, 1000);
    ASSERT_TRUE(h.manager->OpenDatabase());
    h.Sql("ALTER TABLE T_AUDIT_LOG RENAME TO T_AUDIT_AWAY;");

    h.manager->AddBackupAuditLog("s", "alice", "127.0.0.1", true);
    h.manager->AddEventLog(Record("e-1", 1, "Tampering"));
    // The event flush of the same period is not held up by the audit failure.
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_EVENT_LOG") == 1; }));
    std::this_thread::sleep_for(100ms); // a few failed periods

    h.Sql("ALTER TABLE T_AUDIT_AWAY RENAME TO T_AUDIT_LOG;");
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_AUDIT_LOG") == 1; })) << "the failed batch was retried";

    // Still failing at Close: Close's own write gets it in once the table is back.
    h.Sql("ALTER TABLE T_AUDIT_LOG RENAME TO T_AUDIT_AWAY;");
    h.manager->AddRestoreAuditLog("s", "alice", "127.0.0.1", true);
    std::this_thread::sleep_for(100ms);
    h.Sql("ALTER TABLE T_AUDIT_AWAY RENAME TO T_AUDIT_LOG;");
    h.manager->Close();
    EXPECT_EQ(h.Count("T_AUDIT_LOG"), 2);
}

TEST(LogManagerTest, ABatchThatKeepsFailingIsDroppedAfterItsAttempts)
{
    LogManagerHarness h(20ms, true, 2);
    ASSERT_TRUE(h.manager->OpenDatabase());
    h.Sql("ALTER TABLE T_AUDIT_LOG RENAME TO T_AUDIT_AWAY;");
    h.manager->AddBackupAuditLog("old", "alice", "127.0.0.1", true);
    std::this_thread::sleep_for(300ms);
    h.Sql("ALTER TABLE T_AUDIT_AWAY RENAME TO T_AUDIT_LOG;");
    h.manager->AddBackupAuditLog("new", "alice", "127.0.0.1", true);
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_AUDIT_LOG") == 1; }));
    EXPECT_EQ(h.Sql("SELECT SESSION_ID FROM T_AUDIT_LOG;"), "new");
}

TEST(LogManagerTest, CloseIsBoundedWhenTheLogPoolDoesNotRun)
{
    LogManagerHarness h(50ms, /*startPool=*/false, 6, 100ms);
    ASSERT_TRUE(h.manager->OpenDatabase());
    h.manager->AddUpgradeAuditLog("s", "alice", "127.0.0.1", true);
    const auto start = std::chrono::steady_clock::now();
    h.manager->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s); // three bounded waits of 100 ms
    EXPECT_FALSE(h.manager->IsRunning());
}

TEST(LogManagerTest, AFolderThatCannotBeMadeLeavesTheManagerRefusingAndQueriesFailing)
{
    CorvaneTest::TempDir dir;
    CorvaneTest::WriteFile(dir.file("file"), "x");
    ThreadPool pool(1);
    LogManagerOptions options;
    options.directory = QString::fromStdString(dir.file("file") + "/sub");
    auto manager = std::make_shared<LogManager>(pool.ioContext(), options);
    pool.start();
    EXPECT_FALSE(manager->OpenDatabase());
    EXPECT_FALSE(manager->IsRunning());
    manager->AddUpgradeAuditLog("s", "alice", "127.0.0.1", true);

    std::promise<std::shared_ptr<ResponseBase>> answer;
    manager->GetAuditLog(std::make_shared<GetAuditLogRequest>(), [&](auto r) { answer.set_value(r); });
    auto response = std::static_pointer_cast<GetAuditLogResponse>(answer.get_future().get());
    EXPECT_EQ(static_cast<int>(response->errorCode), 9);
    ASSERT_TRUE(response->auditLogs);
    ASSERT_TRUE(response->deletedDevices);
    EXPECT_TRUE(response->auditLogs->empty());
    manager->Close();
    manager.reset();
    pool.stop();
}

TEST(LogManagerTest, RemoveToKeepsRemovedDevicesTwoMinutesLongerThanEntries)
{
    LogManagerHarness h;
    ASSERT_TRUE(h.manager->OpenDatabase());
    const std::int64_t t = 1700000500000;
    struct Case { const char* id; std::int64_t removedAt; bool kept; };
    const Case cases[] = {{"kept", t - 100000, true}, {"edge", t - 120000, false}, {"gone", t - 200000, false}};
    for (const auto& c : cases) {
        auto device = std::make_shared<DeletedDevice>();
        device->deviceID = c.id;
        device->createTime = c.removedAt;
        device->name = std::string("name-") + c.id;
        device->channels["1"] = DeletedChannel{c.id, "1", "Front door"};
        h.manager->AddDeletedDevice(device);
    }
    struct Entry { const char* session; std::int64_t time; bool kept; };
    const Entry entries[] = {{"before", t - 1, false}, {"at", t, false}, {"after", t + 1, true}};
    for (const auto& e : entries) {
        h.clock = e.time;
        h.manager->AddBackupAuditLog(e.session, "alice", "127.0.0.1", true);
    }
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_AUDIT_LOG") == 3; }));

    h.manager->RemoveTo(t);
    auto response = h.Audit(); // runs after the removal on the same strand
    ASSERT_EQ(response->errorCode, ErrorCode::Success);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto found = response->deletedDevices->find(c.id);
        ASSERT_EQ(found != response->deletedDevices->end(), c.kept);
        if (c.kept) {
            EXPECT_EQ(found->second.name, "name-kept");
            ASSERT_EQ(found->second.channels.count("1"), 1u);
            EXPECT_EQ(found->second.channels.at("1").name, "Front door");
        }
    }
    ASSERT_EQ(response->auditLogs->size(), 1u);
    EXPECT_EQ(response->auditLogs->front().sessionID, "after");
}

TEST(LogManagerTest, AuditTimeRangeIsInclusiveAndEmptyWhenReversed)
{
    LogManagerHarness h;
    ASSERT_TRUE(h.manager->OpenDatabase());
    for (std::int64_t time : {100, 200, 300}) {
        h.clock = time;
        h.manager->AddBackupAuditLog(std::to_string(time), "alice", "127.0.0.1", true);
    }
    ASSERT_TRUE(WaitUntil([&] { return h.Count("T_AUDIT_LOG") == 3; }));
    struct Case { std::int64_t from, to; std::size_t count; };
    for (const Case& c : {Case{200, 200, 1}, Case{100, 300, 3}, Case{300, 100, 0}, Case{201, 299, 0}}) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        EXPECT_EQ(h.Audit(c.from, c.to)->auditLogs->size(), c.count);
    }
}

TEST(LogManagerTest, ConcurrentWritersLoseNothingAcrossFlushesAndClose)
{
    LogManagerHarness h(20ms);
    ASSERT_TRUE(h.manager->OpenDatabase());
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 150; ++i) {
                h.manager->AddUserAuditLog("w" + std::to_string(w), "alice", "127.0.0.1", 1, std::to_string(i));
                h.manager->AddEventLog(Record("e" + std::to_string(w) + "-" + std::to_string(i), i, "Tampering"));
                if (i % 50 == 0)
                    std::this_thread::sleep_for(5ms);
            }
        });
    for (auto& writer : writers)
        writer.join();
    h.manager->Close();
    EXPECT_EQ(h.Count("T_AUDIT_LOG"), 600);
    EXPECT_EQ(h.Count("T_EVENT_LOG"), 600);
}

TEST(LogManagerTest, LoginAndPeriodDetailsReadBack)
{
    EXPECT_EQ(CompactJson(AuditLoginDetail(true, 5, 0)),
              R"({"isSuccess":true,"startUtcTimeMsec":5,"endUtcTimeMsec":0})");
    struct Case { std::string detail; std::int64_t start, end; };
    const Case cases[] = {
        {AuditPeriodDetail(10, 20), 10, 20},
        {AuditPeriodDetail(-5, INT64_MAX, 7), -5, INT64_MAX},
        {"not json", 0, 0},
        {R"({"endUtcTimeMsec":3})", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        const auto range = ReadUtcTimeRange(c.detail);
        EXPECT_EQ(range.startUtcTimeMsec, c.start);
        EXPECT_EQ(range.endUtcTimeMsec, c.end);
    }
}
