// The three timer jobs of the core, driven by hand (the fixture's periods
// are an hour) and, once, by the timer itself with a short period.

#include "../Users/CoreUsersTestSupport.h"

#include <AlarmOutActionManager.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceBookmarkResponses.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

namespace CorvaneUsersTest {
namespace {

using Corvane::ErrorCode;
using CorvaneTest::FakeDeviceClient;

class CoreTimersTest : public CoreUsersFixture
{
protected:
    // Beside the scenario's bm-1 (dev-1, 1000), bm-2 (dev-1, 3000) and
    // bm-3 (dev-2, 5000): an earlier one of dev-1 stored under a later id,
    // and one of a device that is gone.
    std::string ExtraSql() const override
    {
        return "INSERT INTO T_BOOKMARK(BOOKMARK_ID,DEVICE_ID,CHANNEL_ID,NAME,DESCRIPTION,TAG,START_TIME,END_TIME,"
               "OVERPAPPED_ID) VALUES ('bm-z','dev-1','4','early','','',500,900,7),"
               "('bm-gone','dev-gone','1','lost','','',100,200,-1);";
    }

    std::shared_ptr<FakeDeviceClient> Register(const std::string& deviceID)
    {
        auto client = std::make_shared<FakeDeviceClient>(deviceID);
        m_core->AddDeviceClientForTest(deviceID, client);
        return client;
    }

    void SetStatus(const std::string& deviceID, std::int32_t status)
    {
        m_core->RunOnCommandStrandForTest([&] {
            Corvane::Core::DeviceStatus value;
            value.deviceID = deviceID;
            value.status = status;
            m_core->DatabaseManagerForTest()->GetDeviceStatuses()[deviceID] = value;
        });
    }

    std::set<std::string> StoredBookmarks()
    {
        Drain();
        Drain();
        std::set<std::string> ids;
        m_core->RunOnCommandStrandForTest([&] {
            for (const auto& [id, bookmark] : m_core->DatabaseManagerForTest()->GetBookmarks())
                ids.insert(id);
        });
        return ids;
    }

    static std::string NameOf(const FakeDeviceClient::Call& call)
    {
        return std::static_pointer_cast<Corvane::Device::DeviceAddBookmarkRequest>(call.request)->bookmark.name;
    }

    void AddAction(const std::string& ruleID, std::int64_t seconds, const std::string& output = "1")
    {
        Corvane::Core::EventRule::AlarmOutputAction action;
        action.useAction = true;
        action.intervalSeconds = seconds;
        Corvane::Core::EventRuleItemRecord item;
        item.isDevice = true;
        item.deviceID = "dev-1";
        item.alarmID = output;
        action.items.insert(item);
        m_core->RunOnCommandStrandForTest(
            [&] { m_core->AlarmOutActionManagerForTest()->AddAction(ruleID, action); });
        Drain();
    }

    std::optional<std::int64_t> Remaining(const std::string& ruleID)
    {
        std::optional<std::int64_t> steps;
        m_core->RunOnCommandStrandForTest(
            [&] { steps = m_core->AlarmOutActionManagerForTest()->RemainingSteps(ruleID); });
        return steps;
    }

    // The alarm-output switches the device saw, as "1:on" / "1:off", once
    // the switch requests queued so far have reached it.
    std::vector<std::string> Switches(const FakeDeviceClient& client)
    {
        Drain();
        Drain();
        std::vector<std::string> lines;
        for (const auto& call : client.CallsOf("DeviceSetAlarmOutput")) {
            const auto request = std::static_pointer_cast<Corvane::Device::DeviceSetAlarmOutputRequest>(call.request);
            lines.push_back(request->alarmOutputID + (request->on ? ":on" : ":off"));
        }
        return lines;
    }
};

TEST_F(CoreTimersTest, BookmarksGoToConnectedDevicesInStartOrderAndLeaveOnlyWhenTaken)
{
    auto dev1 = Register("dev-1");
    Register("dev-2");
    SetStatus("dev-1", 4);
    SetStatus("dev-2", 1); // registered, not connected: kept for later
    // The device refuses "two"; its answers wait until the test lets them go.
    dev1->SetAnswer("DeviceAddBookmark", [](const FakeDeviceClient::RequestPtr& request) {
        auto answer = std::make_shared<Corvane::Device::DeviceAddBookmarkResponse>();
        const auto add = std::static_pointer_cast<Corvane::Device::DeviceAddBookmarkRequest>(request);
        answer->errorCode = add->bookmark.name == "two" ? ErrorCode::NoResponse : ErrorCode::Success;
        return answer;
    });
    dev1->HoldAnswers(true);

    m_core->RunBookmarkMigrationForTest();
    ASSERT_TRUE(dev1->WaitForCalls("DeviceAddBookmark", 3));
    const auto calls = dev1->CallsOf("DeviceAddBookmark");
    std::vector<std::string> names;
    for (const auto& call : calls)
        names.push_back(NameOf(call));
    EXPECT_EQ(names, (std::vector<std::string>{"early", "one", "two"}));

    const auto first = std::static_pointer_cast<Corvane::Device::DeviceAddBookmarkRequest>(calls[0].request);
    EXPECT_EQ(first->deviceID, "dev-1");
    EXPECT_EQ(first->bookmark.deviceID, "dev-1");
    EXPECT_EQ(first->bookmark.channelIDs, (std::vector<std::string>{"4"}));
    EXPECT_EQ(first->bookmark.startTime, 500);
    EXPECT_EQ(first->bookmark.endTime, 900);
    EXPECT_EQ(first->bookmark.overlappedID, 7);
    EXPECT_EQ(first->bookmark.category, "TIME");

    // Nothing sent is deleted before the device answered; the bookmark of
    // the device that is gone is deleted without being sent.
    EXPECT_EQ(StoredBookmarks(), (std::set<std::string>{"bm-1", "bm-2", "bm-3", "bm-z"}));
    EXPECT_EQ(dev1->AnswerHeld(), 3u);
    EXPECT_EQ(StoredBookmarks(), (std::set<std::string>{"bm-2", "bm-3"}));

    // Next run: the refused one is sent again; dev-2 is still not connected.
    dev1->HoldAnswers(false);
    dev1->SetAnswer("DeviceAddBookmark", nullptr);
    m_core->RunBookmarkMigrationForTest();
    ASSERT_TRUE(dev1->WaitForCalls("DeviceAddBookmark", 4));
    EXPECT_EQ(NameOf(dev1->CallsOf("DeviceAddBookmark").back()), "two");
    EXPECT_EQ(StoredBookmarks(), (std::set<std::string>{"bm-3"}));
}

TEST_F(CoreTimersTest, LogRemovalTakesEntriesUpToTheRetentionLimit)
{
    // The scenario keeps logs for 7 days.
    const std::int64_t now = 1700000000000;
    const std::int64_t day = 86400000;
    m_core->SetUtcClockForTest([now] { return now; });
    LoginAdmin();
    auto request = std::make_shared<Corvane::Core::AddLogRequest>();
    for (const auto& [id, time] : std::map<std::string, std::int64_t>{
             {"old", now - 8 * day}, {"limit", now - 7 * day}, {"young", now - 7 * day + 1}}) {
        Corvane::Core::EventLog entry;
        entry.type = id;
        entry.serviceUtcTimeMsec = time;
        entry.isService = true;
        request->eventLogs.push_back(entry);
    }
    m_core->AddLog(request, {});
    // Written by the log manager's close; a second core runs the job.
    SystemTableAfterStop();
    m_core = std::make_shared<Corvane::Core::CoreService>([this] {
        Corvane::Core::CoreServiceOptions options;
        options.dataFolder = QString::fromStdString(m_dir.path());
        return options;
    }());
    Corvane::Core::CoreService::TimerPeriods periods;
    periods.bookmarkMigrationFirst = periods.bookmarkMigration = periods.logAutoRemove = periods.alarmOutAction = 1h;
    m_core->SetTimerPeriodsForTest(periods);
    m_core->SetUtcClockForTest([now] { return now; });
    m_core->Start();
    m_core->RunLogAutoRemoveForTest();

    std::vector<std::string> kept;
    for (const auto& entry : SystemTableAfterStop())
        kept.push_back(entry.type);
    EXPECT_EQ(kept, (std::vector<std::string>{"young"}));
}

TEST_F(CoreTimersTest, TimedAlarmOutputCountsDownByTheStepJob)
{
    auto dev1 = Register("dev-1");
    AddAction("rule-a", 3);
    EXPECT_EQ(Switches(*dev1), (std::vector<std::string>{"1:on"}));
    EXPECT_EQ(Remaining("rule-a"), 4);

    // Re-fired after two steps: no second "on", the countdown starts again.
    m_core->RunAlarmOutActionStepForTest();
    m_core->RunAlarmOutActionStepForTest();
    EXPECT_EQ(Remaining("rule-a"), 2);
    AddAction("rule-a", 3);
    for (std::int64_t left : {3, 2, 1}) {
        m_core->RunAlarmOutActionStepForTest();
        EXPECT_EQ(Remaining("rule-a"), left);
        EXPECT_EQ(Switches(*dev1).size(), 1u);
    }
    m_core->RunAlarmOutActionStepForTest(); // logs 0 and switches off
    Drain();
    EXPECT_FALSE(Remaining("rule-a").has_value());
    EXPECT_EQ(Switches(*dev1), (std::vector<std::string>{"1:on", "1:off"}));

    // -1 latches on, 0 switches off; neither is counted down.
    AddAction("rule-b", -1, "2");
    AddAction("rule-c", 0, "3");
    EXPECT_FALSE(Remaining("rule-b").has_value());
    EXPECT_FALSE(Remaining("rule-c").has_value());
    m_core->RunAlarmOutActionStepForTest();
    Drain();
    EXPECT_EQ(Switches(*dev1), (std::vector<std::string>{"1:on", "1:off", "2:on", "3:off"}));
}

TEST_F(CoreTimersTest, StopSwitchesOffOutputsOfTimedActionsStillRunning)
{
    auto dev1 = Register("dev-1");
    AddAction("rule-a", 30, "1");
    AddAction("rule-b", -1, "2");
    m_core->Stop();
    EXPECT_EQ(Switches(*dev1), (std::vector<std::string>{"1:on", "2:on", "1:off"}));
}

class CoreTimersRunningTest : public CoreTimersTest
{
protected:
    void BeforeStart() override
    {
        Corvane::Core::CoreService::TimerPeriods periods;
        periods.bookmarkMigrationFirst = 500ms;
        periods.bookmarkMigration = 1h;
        periods.logAutoRemove = 20ms;
        periods.alarmOutAction = 20ms;
        m_core->SetTimerPeriodsForTest(periods);
    }
};

TEST_F(CoreTimersRunningTest, TimersRearmThemselves)
{
    auto dev1 = Register("dev-1");
    SetStatus("dev-1", 4);
    AddAction("rule-a", 2);
    // The step timer keeps running: on, then off after three steps.
    dev1->WaitForCalls("DeviceSetAlarmOutput", 2, 3s);
    EXPECT_EQ(Switches(*dev1), (std::vector<std::string>{"1:on", "1:off"}));
    // The first bookmark run comes 500 ms after start.
    EXPECT_TRUE(dev1->WaitForCalls("DeviceAddBookmark", 3, 3s));
}

} // namespace
} // namespace CorvaneUsersTest
