/*
 * Follows events from processEvent through the core to the session's event handler, the log
 * database and the device cache. The fixture installs a session that collects what it is given,
 * and received() waits for the strand before it copies that collection. Tests then check which
 * events got through, what the core changed in them and what was stored. The last test works
 * without the fixture: several threads post at once and an observer notes the order of handling.
 */
#include "CoreTestSupport.h"

#include <UserSession.h>
#include <database/DatabaseManager.h>
#include <database/SqliteTestConnection.h>

#include <Events/CoreServiceEvents.h>
#include <Events/DeviceAlarmEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Interfaces/ICoreService.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace CorvaneTest;
using namespace Corvane;
using namespace Corvane::Core;
using Corvane::Device::DeviceAlarmEvent;
using Corvane::Device::DeviceStatusEvent;

namespace {

// A started core whose current session belongs to "admin" and delivers
// into `received`.
class CoreEventFixture : public ::testing::Test
{
protected:
    // The order matters: the setup request is queued first, and the job that installs the session
    // runs behind it on the same strand. Replacing the session there keeps it from changing while
    // an event is being handled.
    void SetUp() override
    {
        m_core = std::make_shared<CoreService>(ShortCoreOptions(m_dir));
        m_core->Start();
        auto setup = std::make_shared<SetupServiceRequest>();
        setup->userID = "5d0f3a52-6a53-4bd5-8f2e-6b8c2a3e9b11";
        setup->password = "digest";
        m_core->SetupService(setup, {});
        m_core->RunOnCommandStrandForTest([this] {
            auto session = std::make_shared<UserSession>(m_core->DatabaseManagerForTest(), m_core->LogManagerForTest(),
                                                         "admin");
            // Runs on a thread of the core while the test's thread may be reading, hence the lock.
            session->SetEventHandler([this](const std::shared_ptr<EventBase>& event) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(event);
            });
            m_core->SetUserSessionForTest(session);
        });
    }
    // The session's handler uses m_mutex and m_received, which are destroyed before m_core, so the
    // core has to be stopped here and not by its destructor.
    void TearDown() override
    {
        if (m_core && m_core->IsRunning())
            m_core->Stop();
    }

    // Waits for the strand first and locks afterwards. With the lock held during the wait, the
    // session's handler could block on m_mutex and the strand would never reach the empty job.
    // Returns a copy, so the caller can go through it without the lock.
    std::vector<std::shared_ptr<EventBase>> received()
    {
        m_core->RunOnCommandStrandForTest([] {}); // every event posted so far is processed
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    TempDir m_dir;
    std::shared_ptr<CoreService> m_core;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<EventBase>> m_received;
};

// Sets the ID both on the event and in the status it carries. The status value 4 is what the
// profile test later expects to find in the cache.
std::shared_ptr<DeviceStatusEvent> StatusEvent(const std::string& deviceID)
{
    auto event = std::make_shared<DeviceStatusEvent>();
    event->deviceID = deviceID;
    event->deviceStatus.deviceID = deviceID;
    event->deviceStatus.status = 4;
    return event;
}

} // namespace

TEST_F(CoreEventFixture, DeviceAlarmsFeedOnlyTheRulesAndOtherEventsReachTheSessionInOrder)
{
    auto alarm = std::make_shared<DeviceAlarmEvent>();
    alarm->deviceID = "d1";
    alarm->type = "MotionDetection";
    m_core->processEvent(std::make_shared<RestoreServiceEvent>());
    m_core->processEvent(alarm);
    m_core->processEvent(StatusEvent("d1"));
    m_core->processEvent(std::make_shared<ResetServiceEvent>());

    // The rules' own actions may add panel events; only the posted ones count.
    const std::set<int> posted = {RestoreServiceEvent().EventTypeId(), 4, 1, ResetServiceEvent().EventTypeId()};
    std::vector<int> ids;
    for (const auto& event : received())
        if (posted.count(event->EventTypeId()))
            ids.push_back(event->EventTypeId());
    EXPECT_EQ(ids, (std::vector<int>{RestoreServiceEvent().EventTypeId(), 1, ResetServiceEvent().EventTypeId()}));
}

// A starting alarm's record is made once, inside the panel event that shows
// it: each alarm gets a panel event and a record of its own, never one
// shared with another alarm, and the log stores the record the panel shows.
TEST_F(CoreEventFixture, EveryStartingAlarmHasAPanelEventAndRecordOfItsOwn)
{
    // Seven alarms, of which five start. Channels "1" to "4" each start once and should give a
    // ShowEventPanelEvent; the one without a channel is a device alarm and should give a
    // ShowSystemAlarmPanelEvent. The two that end, on "1" and "2", must add no panel.
    const struct
    {
        const char* channelID;
        bool isChannel;
        bool start;
    } alarms[] = {
        {"1", true, true}, {"1", true, false}, {"2", true, true}, {"", false, true},
        {"3", true, true}, {"2", true, false}, {"4", true, true},
    };
    for (const auto& a : alarms) {
        auto alarm = std::make_shared<DeviceAlarmEvent>();
        alarm->deviceID = "d1";
        alarm->channelID = a.channelID;
        alarm->type = a.isChannel ? "MotionDetection" : "SystemEvent.HDDFail";
        alarm->isChannel = a.isChannel;
        alarm->isDevice = !a.isChannel;
        alarm->data = a.start;
        alarm->serviceUtcTimeMsec = 1704087000000;
        m_core->processEvent(alarm);
    }
    std::vector<std::string> channels;
    // Panels and records are told apart by address. This works because m_received keeps the events
    // alive, so no address is used twice; a panel or record shared by two alarms would make a set
    // smaller than five.
    std::set<const EventBase*> panels;
    std::set<const EventLog*> records;
    std::set<std::string> ids;
    std::string systemID;
    for (const auto& event : received()) {
        const EventLog* record = nullptr;
        if (const auto* panel = dynamic_cast<const ShowEventPanelEvent*>(event.get())) {
            record = &panel->eventLog;
            channels.push_back(record->channelID);
        } else if (const auto* system = dynamic_cast<const ShowSystemAlarmPanelEvent*>(event.get())) {
            record = &system->eventLog;
            systemID = record->eventLogID;
        } else {
            continue;
        }
        EXPECT_TRUE(record->isStart);
        EXPECT_EQ(event->serviceUtcTimeMsec, 1704087000000);
        panels.insert(event.get());
        records.insert(record);
        ids.insert(record->eventLogID);
    }
    EXPECT_EQ(channels, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(panels.size(), 5u);
    EXPECT_EQ(records.size(), 5u);
    EXPECT_EQ(ids.size(), 5u);

    // The log is read from its file once the core has stopped.
    m_core->Stop();
    const std::string system = Sqlite3(m_dir.file("log.sqlite"), "SELECT SYSTEM_LOG_ID FROM T_SYSTEM_LOG;");
    // The line break between the two results keeps an ID from matching across the place where they
    // join.
    const std::string logged = Sqlite3(m_dir.file("log.sqlite"), "SELECT EVENT_LOG_ID FROM T_EVENT_LOG;") + "\n" + system;
    for (const std::string& id : ids)
        EXPECT_NE(logged.find(id), std::string::npos) << id;
    // Without this check, an empty table and a system panel that never came would compare equal
    // below.
    ASSERT_FALSE(systemID.empty());
    EXPECT_EQ(system, systemID);
}

TEST_F(CoreEventFixture, StatusWithProfilesReachesTheViewerWithStoredNameAndNoProfiles)
{
    // A registered device whose user-chosen name differs from what it reports.
    auto registered = std::make_shared<DeviceConnectResponse>();
    registered->device.deviceID = "d1";
    registered->device.name = "Front door";
    registered->device.macAddress = "00:11:22:33:44:55";
    registered->deviceStatus.deviceID = "d1";
    registered->deviceProfileInfo.deviceID = "d1";
    // Starts as a failure, so the assertion cannot pass unless the job ran and set it.
    ErrorCode stored = ErrorCode::InvalidRequest;
    m_core->RunOnCommandStrandForTest([&] { stored = m_core->UserSessionForTest()->AddDevice(registered); });
    ASSERT_EQ(stored, ErrorCode::Success);
    std::string storedName;
    m_core->RunOnCommandStrandForTest([&] { storedName = m_core->DatabaseManagerForTest()->GetDevice("d1").name; });
    // If the stored name were "reported" too, the two cases below could not be told apart.
    ASSERT_NE(storedName, "reported");

    struct Case
    {
        bool withProfiles;
        std::string expectedName;
    };
    // With profiles, the event's device name is replaced by the stored one; without them, the
    // reported name stays.
    for (const Case& c : {Case{true, storedName}, Case{false, "reported"}}) {
        auto event = StatusEvent("d1");
        // A copy, so the next line renames the device in the event and leaves `registered` as it
        // was.
        event->device = registered->device;
        event->device->name = "reported";
        if (c.withProfiles) {
            event->profileInfo = DeviceProfileInfo{};
            event->profileInfo->deviceID = "d1";
            event->profileInfo->profiles["1"]["1"] = VideoProfileInfo{};
        }
        m_core->processEvent(event);
        // Called for its wait alone. The core changes the posted event object itself, so the test
        // may look at it only after the strand has handled it.
        received();
        EXPECT_FALSE(event->profileInfo.has_value()) << "withProfiles=" << c.withProfiles;
        ASSERT_TRUE(event->device.has_value());
        EXPECT_EQ(event->device->name, c.expectedName) << "withProfiles=" << c.withProfiles;
    }

    std::size_t cachedChannels = 0;
    std::int32_t cachedStatus = -1;
    m_core->RunOnCommandStrandForTest([&] {
        auto& database = *m_core->DatabaseManagerForTest();
        // The profiles came in under the single channel "1", so one channel is expected although
        // the event no longer carries any.
        cachedChannels = database.GetDeviceProfileInfos()["d1"].profiles.size();
        cachedStatus = database.GetDeviceStatuses()["d1"].status;
    });
    EXPECT_EQ(cachedChannels, 1u) << "the profiles stay in the cache";
    EXPECT_EQ(cachedStatus, 4);
}

// Events from several device threads at once, and one raised on the strand
// while the hub handles another: every one is handled, each thread's in the
// order it posted them.
TEST(CoreEventHubTest, EventsFromManyThreadsAndFromTheStrandAreAllHandledInCallOrder)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 500;
    TempDir dir;
    auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
    // Guards `seen` and `raisedSeen`, which the observer writes and the test's thread reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<int>> seen(Threads);
    bool raisedSeen = false;
    core->SetEventObserverForTest([&](const std::shared_ptr<EventBase>& event) {
        if (event->EventTypeId() == ResetServiceEvent().EventTypeId()) {
            std::lock_guard<std::mutex> lock(mutex);
            raisedSeen = true;
            changed.notify_all();
            return;
        }
        auto alarm = std::dynamic_pointer_cast<DeviceAlarmEvent>(event);
        if (!alarm)
            return;
        // The posting thread and its index travel as text in deviceID and channelID, and are
        // turned back into numbers here.
        const int thread = std::stoi(alarm->deviceID);
        const int index = std::stoi(alarm->channelID);
        // Raised from the strand, in the middle of handling the others.
        if (thread == 0 && index == PerThread / 2)
            core->processEvent(std::make_shared<ResetServiceEvent>());
        // Locked only after the event above has been raised. Were that event handled inside the
        // call, the observer would lock the same mutex a second time on one thread.
        std::lock_guard<std::mutex> lock(mutex);
        seen[thread].push_back(index);
        changed.notify_all();
    });
    core->Start();

    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        // `t` is captured by value, since the loop goes on changing it while the threads run.
        posters.emplace_back([&core, t] {
            for (int i = 0; i < PerThread; ++i) {
                auto alarm = std::make_shared<DeviceAlarmEvent>();
                alarm->deviceID = std::to_string(t);
                alarm->channelID = std::to_string(i);
                alarm->type = "MotionDetection";
                alarm->data = i % 2 == 0;
                core->processEvent(alarm);
            }
        });
    }
    for (auto& poster : posters)
        poster.join();

    {
        std::unique_lock<std::mutex> lock(mutex);
        const auto complete = [](const std::vector<int>& s) { return s.size() == static_cast<std::size_t>(PerThread); };
        // Returns as soon as the raised event and all 2000 alarms (4 threads of 500) have been
        // seen. The 30 seconds only bound a failing run.
        const bool all = changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return raisedSeen && std::all_of(seen.begin(), seen.end(), complete);
        });
        EXPECT_TRUE(all);
        EXPECT_TRUE(raisedSeen);
        // The size shows that no thread's events were lost; the sort check shows that none
        // overtook another from the same thread.
        for (int t = 0; t < Threads; ++t) {
            ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(PerThread)) << "thread " << t;
            EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << "thread " << t;
        }
    }
    // Stops the core while the mutex, the condition variable and `seen` exist; they are declared
    // after `core` and so go before it.
    core->Stop();
}
