// The actions of event rules, each reached the way the running service
// reaches it: a device alarm enters the core's event hub, the rule engine
// fires, and the action runs on the command strand. Alarm outputs go to a
// scripted device client; the alarm-output countdown is stepped by hand (the
// timer's own period is an hour here).

#include "../Core/CoreTestSupport.h"
#include "../../CorvaneCommonLibrary/Smtp/SmtpPeer.h"
#include "Support/FakeDeviceClient.h"

#include <AlarmOutActionManager.h>
#include <EmailManager.h>
#include <EventRuleEngine.h>
#include <UserSession.h>
#include <database/DatabaseManager.h>
#include <database/SqliteTestConnection.h>

#include <Events/CoreRuleEvents.h>
#include <Events/CoreServiceEvents.h>
#include <Events/DeviceAlarmEvent.h>
#include <Requests/DeviceMaintenanceRequests.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace CorvaneTest;
using namespace Corvane;
using namespace Corvane::Core;
using Corvane::Device::DeviceAlarmEvent;
using Corvane::Device::DeviceSetAlarmOutputRequest;

namespace {

constexpr std::int64_t T0 = 1704087000000; // Monday 2024-01-01 10:30 UTC

// The flags follow from which ids are given, so Item("dev-1", "", "1") is an alarm output and
// Item("dev-1", "1") a channel. E-mail actions use the same record with the user id in deviceID.
EventRuleItemRecord Item(const std::string& deviceID, const std::string& channelID, const std::string& alarmID = {})
{
    EventRuleItemRecord item;
    item.isDevice = true;
    item.isChannel = !channelID.empty();
    item.isAlarm = !alarmID.empty();
    item.deviceID = deviceID;
    item.channelID = channelID;
    item.alarmID = alarmID;
    return item;
}

// A rule on motion of any source, always scheduled, with no action yet.
EventRule MotionRule(const std::string& id)
{
    EventRule rule;
    rule.eventRuleID = id;
    rule.name = "Rule " + id;
    rule.isEnabled = true;
    // Has to match the id of the schedule that SetUp saves.
    rule.scheduleID = "always";
    EventRuleTrigger trigger;
    trigger.type = "MotionDetection";
    // Matches alarms from any source, so the rule needs no items of its own.
    trigger.isAllItem = true;
    rule.events.push_back(trigger);
    return rule;
}

// The interval is passed on as it is: above 0 counts down, 0 switches off and -1 switches on for
// good.
EventRule::AlarmOutputAction Outputs(std::int64_t seconds, EventRule::ItemSet items)
{
    EventRule::AlarmOutputAction action;
    action.useAction = true;
    action.intervalSeconds = seconds;
    action.items = std::move(items);
    return action;
}

std::shared_ptr<DeviceAlarmEvent> Alarm(const std::string& type, bool isChannel, std::int64_t time = T0,
                                        const std::string& deviceID = "dev-1")
{
    auto alarm = std::make_shared<DeviceAlarmEvent>();
    alarm->type = type;
    alarm->serviceUtcTimeMsec = time;
    // Seven milliseconds earlier than the service time, so a test can tell which of the two times
    // an event passed on.
    alarm->deviceUtcTimeMsec = time - 7;
    alarm->deviceID = deviceID;
    // Channel "2" is the one MailCache names "Door". Without a channel the alarm counts as one of
    // the device itself.
    alarm->channelID = isChannel ? "2" : "";
    alarm->isDevice = true;
    alarm->isChannel = isChannel;
    alarm->data = true;
    return alarm;
}

// What the viewer reads of the e-mail settings and users.
class MailCache : public EmailManagerDataSource
{
public:
    std::shared_ptr<EventEmail> GetEventEmail() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Hands out a copy, so the caller keeps no pointer into the settings guarded by the mutex;
        // null stands for no settings.
        return settings ? std::make_shared<EventEmail>(*settings) : nullptr;
    }
    std::map<std::string, User> GetUsers() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return users;
    }
    bool FindDevice(const std::string& deviceID, Corvane::Core::Device& device) const override
    {
        // Only "dev-1" is known, which is the default source of Alarm().
        if (deviceID != "dev-1")
            return false;
        device.deviceID = deviceID;
        device.name = "Lobby NVR";
        device.connectionInfo.host = "192.0.2.10";
        device.channels["2"].name = "Door";
        return true;
    }
    // The plain number keeps the mail body independent of time zone and locale.
    QString FormatDateTime(std::int64_t utcMsec) const override { return QString::number(utcMsec); }

    mutable std::mutex m_mutex;
    std::shared_ptr<EventEmail> settings;
    std::map<std::string, User> users;
};

// A started core with an always-on schedule, a device client for "dev-1"
// and "dev-2", and a session of "admin" that records what reaches it.
class EventActionsTest : public ::testing::Test
{
protected:
    // The timer period and the mail queue are put in place before Start. The schedule and the
    // session are then set up on the command strand, and the device clients are added last.
    void SetUp() override
    {
        m_core = std::make_shared<CoreService>(ShortCoreOptions(m_dir));
        CoreService::TimerPeriods periods;
        periods.alarmOutAction = std::chrono::hours(1);
        m_core->SetTimerPeriodsForTest(periods);
        // m_mailer is read at each call, not here, so a test can create its mailer after SetUp.
        // While it is null, rule mails are dropped at this point.
        m_core->SetEmailQueueForTest([this](const std::shared_ptr<EventLog>& record, const EventRule::ItemSet& users,
                                            const std::string& ruleName, const std::string& triggerType) {
            if (m_mailer)
                m_mailer->UpdateEmailMessage(record, users, ruleName, triggerType);
        });
        m_core->Start();
        auto setup = std::make_shared<SetupServiceRequest>();
        setup->userID = "5d0f3a52-6a53-4bd5-8f2e-6b8c2a3e9b11";
        setup->password = "digest";
        m_core->SetupService(setup, {});
        m_core->RunOnCommandStrandForTest([this] {
            EventSchedule always;
            always.scheduleID = "always";
            always.name = "Always";
            // Every position holds the same value, so the time of an alarm makes no difference to
            // whether a rule is active.
            always.schedule = std::string(168, '1');
            ASSERT_EQ(m_core->DatabaseManagerForTest()->SaveEventSchedule(always), ErrorCode::Success);
            auto session = std::make_shared<UserSession>(m_core->DatabaseManagerForTest(),
                                                         m_core->LogManagerForTest(), "admin");
            session->SetEventHandler([this](const std::shared_ptr<EventBase>& event) {
                // The handler is called from the core while the test thread reads the list, so
                // both sides take m_mutex.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(event);
            });
            m_core->SetUserSessionForTest(session);
        });
        m_core->AddDeviceClientForTest("dev-1", m_device1);
        m_core->AddDeviceClientForTest("dev-2", m_device2);
    }

    // Stops the core while the members its callbacks use still exist. Some tests stop it
    // themselves to get the log written, hence the check.
    void TearDown() override
    {
        if (m_core && m_core->IsRunning())
            m_core->Stop();
    }

    void SaveRule(const EventRule& rule)
    {
        // The job captures rule by reference, which relies on the call returning only after the
        // job has run.
        m_core->RunOnCommandStrandForTest([&] { m_core->EventRuleManagerForTest()->SaveEventRule(rule); });
    }

    // Lets every job posted so far (and those they post in turn) run.
    void Drain()
    {
        // Each round waits for one empty job, which queues behind the work already there. If job A
        // posts job B, the first round waits for A and the second for B, so four rounds cover a
        // short chain of such posts.
        for (int i = 0; i < 4; ++i)
            m_core->RunOnCommandStrandForTest([] {});
    }

    // Takes the alarm through the same entry as the running service, then waits until the rule
    // engine and the actions are done.
    void Fire(const std::shared_ptr<DeviceAlarmEvent>& alarm)
    {
        m_core->processEvent(alarm);
        Drain();
    }

    // One countdown step by hand. An interval of N seconds ends at step N + 1, and draining makes
    // sure the switch requests have reached the fake clients.
    void Step()
    {
        m_core->RunAlarmOutActionStepForTest();
        Drain();
    }

    // Returns a copy of everything received since SetUp; the list is never cleared, so counts add
    // up across several Fire calls.
    std::vector<std::shared_ptr<EventBase>> Received()
    {
        Drain();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    template <class Event>
    std::vector<std::shared_ptr<Event>> ReceivedOf()
    {
        std::vector<std::shared_ptr<Event>> out;
        // Keeps the order of arrival and skips events of other types.
        for (const auto& event : Received())
            if (auto typed = std::dynamic_pointer_cast<Event>(event))
                out.push_back(typed);
        return out;
    }

    // "dev/output on|off" of every alarm-output request of both devices.
    std::vector<std::string> Switches()
    {
        Drain();
        std::vector<std::string> out;
        // Goes through the devices one by one, so the result is in order of time within a device
        // but not between them: all of dev-1 comes before dev-2. It covers the whole test so far.
        for (const auto& device : {m_device1, m_device2}) {
            for (const auto& call : device->CallsOf("DeviceSetAlarmOutput")) {
                auto request = std::static_pointer_cast<DeviceSetAlarmOutputRequest>(call.request);
                out.push_back(request->deviceID + "/" + request->alarmOutputID + (request->on ? " on" : " off"));
            }
        }
        return out;
    }

    int LogRows(const std::string& table)
    {
        // The timeout lets the query wait up to three seconds for a lock instead of failing at
        // once while the core writes.
        return std::stoi(Sqlite3(m_dir.file("log.sqlite"), ".timeout 3000\nSELECT count(*) FROM " + table + ";"));
    }

    // Declared ahead of m_core so that the directory is removed only after the core, which has its
    // database in it, is gone.
    TempDir m_dir;
    std::shared_ptr<CoreService> m_core;
    std::shared_ptr<FakeDeviceClient> m_device1 = std::make_shared<FakeDeviceClient>("dev-1");
    std::shared_ptr<FakeDeviceClient> m_device2 = std::make_shared<FakeDeviceClient>("dev-2");
    std::shared_ptr<EmailManager> m_mailer;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<EventBase>> m_received;
};

TEST_F(EventActionsTest, AlarmsAreLoggedAndShownByKind)
{
    Fire(Alarm("MotionDetection", true, T0));
    // A second later than the first alarm, so the two events cannot be mistaken for each other by
    // time.
    Fire(Alarm("SystemEvent.HDDFail", false, T0 + 1000));

    const auto received = Received();
    ASSERT_EQ(received.size(), 2u);
    auto panel = std::dynamic_pointer_cast<ShowEventPanelEvent>(received[0]);
    ASSERT_TRUE(panel) << received[0]->EventTypeName();
    EXPECT_EQ(panel->serviceUtcTimeMsec, T0);
    EXPECT_EQ(panel->value, 0);
    EXPECT_EQ(panel->eventLog.type, "MotionDetection");
    EXPECT_EQ(panel->eventLog.channelID, "2");
    EXPECT_FALSE(panel->eventLog.eventLogID.empty());
    // A device alarm without a channel is a system alarm, never an event.
    auto system = std::dynamic_pointer_cast<ShowSystemAlarmPanelEvent>(received[1]);
    ASSERT_TRUE(system) << received[1]->EventTypeName();
    EXPECT_EQ(system->EventTypeId(), 10027);
    EXPECT_EQ(system->serviceUtcTimeMsec, T0 + 1000);
    EXPECT_EQ(system->eventLog.type, "SystemEvent.HDDFail");

    // Closing the log at stop writes what was queued.
    m_core->Stop();
    // Each alarm went to one table only: the channel alarm to the event log and the device alarm
    // to the system log.
    EXPECT_EQ(LogRows("T_EVENT_LOG"), 1);
    EXPECT_EQ(LogRows("T_SYSTEM_LOG"), 1);
    EXPECT_EQ(Sqlite3(m_dir.file("log.sqlite"), "SELECT TYPE FROM T_SYSTEM_LOG;"), "SystemEvent.HDDFail");
}

TEST_F(EventActionsTest, FiredRuleRaisesItsNotificationsInOrder)
{
    EventRule rule = MotionRule("rule-1");
    rule.alertAlarmAction.useAction = true;
    // The notification names the first item of this set as its source, not the device and channel
    // that raised the alarm.
    rule.alertAlarmAction.intervalSeconds = 30;
    // Items iterate the greatest id first: dev-2 is the alarm's source.
    rule.alertAlarmAction.items = {Item("dev-1", "1"), Item("dev-2", "3")};
    rule.layoutChangeAction.useAction = true;
    rule.layoutChangeAction.layoutID = "layout-9";
    rule.emailAction.useAction = true;
    rule.emailAction.items = {Item("user-a", "")};
    SaveRule(rule);

    Fire(Alarm("MotionDetection", true));
    const auto received = Received();
    std::vector<int> ids;
    for (const auto& event : received)
        ids.push_back(event->EventTypeId());
    // Event panel, priority alarm, layout, e-mail.
    EXPECT_EQ(ids, (std::vector<int>{10028, 10039, 10029, 10020}));

    auto alarm = ReceivedOf<PriorityAlarmEvent>();
    ASSERT_EQ(alarm.size(), 1u);
    EXPECT_EQ(alarm[0]->alarmDurationSeconds, 30);
    EXPECT_EQ(alarm[0]->ruleName, "Rule rule-1");
    // The device's own time is passed on, hence T0 - 7 and not T0.
    EXPECT_EQ(alarm[0]->deviceUtcTimeMsec, T0 - 7);
    // Only the sign is checked, as the test has no fixed value for this time.
    EXPECT_GT(alarm[0]->utcTimeMsec, 0);
    EXPECT_EQ(alarm[0]->deviceID, "dev-2");
    EXPECT_EQ(alarm[0]->channelID, "3");
    // The service time of the alarm is not copied into this event and stays at 0.
    EXPECT_EQ(alarm[0]->serviceUtcTimeMsec, 0);

    auto layout = ReceivedOf<OpenLayoutEvent>();
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(layout[0]->layoutID, "layout-9");

    // The session gets this event although no mailer exists in this test, so it does not depend on
    // a mail being sent.
    auto email = ReceivedOf<EmailEvent>();
    ASSERT_EQ(email.size(), 1u);
    ASSERT_EQ(email[0]->items.size(), 1u);
    EXPECT_EQ(email[0]->items.begin()->deviceID, "user-a");

    // A rule that does not match raises nothing beyond the panel.
    Fire(Alarm("Tampering", true));
    // The four events from above plus the panel of this alarm; no rule listens for "Tampering".
    EXPECT_EQ(Received().size(), 5u);
}

TEST_F(EventActionsTest, EmailOfAFiredRuleReachesTheMailServer)
{
    TempDir peerDir;
    // A local mail server that takes the message in plain SMTP, so the test sees exactly what was
    // sent.
    SmtpPeer peer(peerDir.path(), SmtpPeer::Options{});
    ASSERT_TRUE(peer.ready());
    auto cache = std::make_shared<MailCache>();
    cache->settings = std::make_shared<EventEmail>();
    cache->settings->sender = "viewer@example.org";
    cache->settings->serverAddress = "127.0.0.1";
    // The peer reports which port it listens on, so the settings can only be filled once it is
    // ready.
    cache->settings->port = std::to_string(peer.port());
    cache->settings->authentication = false;
    cache->settings->interval = 5;
    User alice;
    alice.userID = "user-a";
    alice.loginID = "alice";
    alice.email = "alice@example.org";
    cache->users["user-a"] = alice;
    EmailManager::Options options;
    // The peer speaks no TLS, so the mailer has to be told to use a plain connection.
    options.connectionType = SmtpClient::TcpConnection;
    // From here on the queue function installed in SetUp finds a mailer and passes the rule's mail
    // to it.
    m_mailer = std::make_shared<EmailManager>(options);
    m_mailer->SetDataSource(cache);

    EventRule rule = MotionRule("rule-1");
    rule.name = "Door watch";
    rule.emailAction.useAction = true;
    // The second id is not among the cached users, so it yields no address and the mail goes to
    // alice alone.
    rule.emailAction.items = {Item("user-a", ""), Item("user-unknown", "")};
    SaveRule(rule);
    Fire(Alarm("MotionDetection", true));

    // Runs one pass of the mail worker by hand, so the queued mail is sent at a known point.
    EXPECT_TRUE(m_mailer->WorkerPass());
    const auto mails = peer.WaitForMails(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTos, std::vector<std::string>{"alice@example.org"});
    EXPECT_EQ(mails[0].subject, "MotionDetection");
    // The trigger line is built from the alarm type, then the device name with its host, the
    // channel name and the formatted time. "Lobby NVR", the host and "Door" come from
    // MailCache::FindDevice.
    EXPECT_EQ(mails[0].body, "Rule Name: Door watch\nEvent trigger: MotionDetection / Lobby NVR(192.0.2.10) - Door / "
                             + std::to_string(T0) + "\n\n");
}

// The started core hands the process-wide mailer its system log: a rule
// mail to a plain relay (the mailer speaks TLS from the start) fails, and
// the system log gets a row of the service that says why.
TEST_F(EventActionsTest, AFailedRuleMailIsInTheSystemLog)
{
    TempDir peerDir;
    SmtpPeer peer(peerDir.path(), SmtpPeer::Options{});
    ASSERT_TRUE(peer.ready());
    auto cache = std::make_shared<MailCache>();
    cache->settings = std::make_shared<EventEmail>();
    cache->settings->sender = "viewer@example.org";
    cache->settings->serverAddress = "127.0.0.1";
    cache->settings->port = std::to_string(peer.port());
    cache->settings->authentication = false;
    cache->settings->interval = 5;
    // The shared mailer is used rather than m_mailer, because it is the one connected to the
    // core's system log.
    EmailManager* mailer = EmailManager::Instance();
    ASSERT_NE(mailer, nullptr);
    mailer->SetDataSource(cache);
    // A batch as the worker takes it from the queue (the queueing of a
    // fired rule's mail is shown above), sent here so the test knows when.
    mailer->SendEventEmails(
        {{"alice@example.org", {QStringLiteral("MotionDetection"), QStringLiteral("Rule Name: r\r\n")}}});
    // The shared mailer outlives this test, so it must not keep the test's data source.
    mailer->SetDataSource(nullptr);
    // Closing the log at stop writes what was queued.
    m_core->Stop();
    // The query joins type and service flag with a bar; comparing the whole output also shows that
    // there is just one row.
    EXPECT_EQ(Sqlite3(m_dir.file("log.sqlite"), "SELECT TYPE || '|' || IS_SERVICE FROM T_SYSTEM_LOG;"),
              "SystemEvent.CoreService.EmailSendFailed|1");
    const std::string parameters = Sqlite3(m_dir.file("log.sqlite"), "SELECT PARAMETERS FROM T_SYSTEM_LOG;");
    // The parameters have to name both the reason and the recipient; their exact layout is left
    // open.
    EXPECT_NE(parameters.find("ClearTextServer"), std::string::npos) << parameters;
    EXPECT_NE(parameters.find("alice@example.org"), std::string::npos) << parameters;
    // The attempt failed before any message was handed over, so the peer has none.
    EXPECT_EQ(peer.CountMails(), 0u);
}

TEST_F(EventActionsTest, TimedAlarmOutputsSwitchOnAndOffThroughTheDevice)
{
    CoreLogCapture log;
    EventRule rule = MotionRule("rule-1");
    // Two seconds give a countdown of 3 steps.
    rule.alarmOutputAction = Outputs(2, {Item("dev-1", "", "1"), Item("dev-2", "", "4")});
    SaveRule(rule);

    Fire(Alarm("MotionDetection", true));
    EXPECT_EQ(Switches(), (std::vector<std::string>{"dev-1/1 on", "dev-2/4 on"}));
    EXPECT_TRUE(log.contains("[SERVICE] Event Action AlarmOutput : eventRuleID(rule-1)"));
    EXPECT_TRUE(log.contains("[SERVICE] Event Action AlarmOutput Control: deviceID(dev-2),alarmOutputID(4),on(true)"));
    // The switch request carries no user.
    EXPECT_EQ(m_device1->LastRequest<DeviceSetAlarmOutputRequest>("DeviceSetAlarmOutput")->userName, "");

    // These two steps take the countdown from 3 to 1, one short of switching off.
    Step();
    Step();
    // Fired again: the countdown restarts, nothing is switched again.
    Fire(Alarm("MotionDetection", true, T0 + 2000));
    Step();
    Step();
    // The second alarm set the countdown back to 3, and two more steps leave 1. Without the
    // restart the outputs would have gone off at the first of them.
    EXPECT_EQ(Switches().size(), 2u);
    Step();
    // Grouped by device, so "dev-1/1 off" stands before "dev-2/4 on" although it came later.
    EXPECT_EQ(Switches(), (std::vector<std::string>{"dev-1/1 on", "dev-1/1 off", "dev-2/4 on", "dev-2/4 off"}));
}

// The rule switches for the installation: the logged-in user's rights (here
// none: an anonymous session) do not stop it, on or off.
TEST_F(EventActionsTest, RuleAlarmOutputsNeedNoRightOfTheLoggedInUser)
{
    // Replaces the "admin" session from SetUp with one that has no user name.
    m_core->RunOnCommandStrandForTest([this] {
        m_core->SetUserSessionForTest(
            std::make_shared<UserSession>(m_core->DatabaseManagerForTest(), m_core->LogManagerForTest()));
    });
    EventRule rule = MotionRule("rule-1");
    rule.alarmOutputAction = Outputs(1, {Item("dev-1", "", "1")});
    SaveRule(rule);
    Fire(Alarm("MotionDetection", true));
    EXPECT_EQ(Switches(), (std::vector<std::string>{"dev-1/1 on"}));
    // One second takes two steps; the limit of three keeps the loop from running forever if the
    // output is never switched off.
    for (int i = 0; i < 3 && Switches().size() < 2; ++i)
        Step();
    EXPECT_EQ(Switches(), (std::vector<std::string>{"dev-1/1 on", "dev-1/1 off"}));
}

TEST_F(EventActionsTest, SharedAlarmOutputStaysOnUntilTheLastRuleEnds)
{
    EventRule shortRule = MotionRule("rule-short");
    shortRule.alarmOutputAction = Outputs(1, {Item("dev-1", "", "1")});
    EventRule longRule = MotionRule("rule-long");
    // Three seconds take four steps, against two for the short rule, and output 1 is shared by
    // both.
    longRule.alarmOutputAction = Outputs(3, {Item("dev-1", "", "1"), Item("dev-1", "", "2")});
    SaveRule(shortRule);
    SaveRule(longRule);

    Fire(Alarm("MotionDetection", true));
    // Rules fire in rule-id order ("rule-long" first), items greatest first.
    EXPECT_EQ(Switches(), (std::vector<std::string>{"dev-1/2 on", "dev-1/1 on", "dev-1/1 on"}));
    Step();
    Step(); // the short rule ends; output 1 is still the long rule's
    // Still the three switch-on requests: the end of the short rule sends nothing for the shared
    // output.
    EXPECT_EQ(Switches().size(), 3u);
    // Steps three and four end the long rule, which then switches off both outputs, the greatest
    // first.
    Step();
    Step();
    EXPECT_EQ(Switches(), (std::vector<std::string>{"dev-1/2 on", "dev-1/1 on", "dev-1/1 on", "dev-1/2 off",
                                                    "dev-1/1 off"}));
}

TEST_F(EventActionsTest, LatchAndOffRulesSwitchOnceWithoutCountdown)
{
    EventRule on = MotionRule("rule-on");
    on.alarmOutputAction = Outputs(-1, {Item("dev-2", "", "1")});
    SaveRule(on);
    Fire(Alarm("MotionDetection", true));
    // A countdown wrongly stored for the latch would show up as an "off" within these steps.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(Switches(), (std::vector<std::string>{"dev-2/1 on"}));

    // Uses the same rule id on purpose: saving it replaces the latch rule, so the second alarm
    // fires only the one that switches off.
    EventRule off = MotionRule("rule-on");
    off.alarmOutputAction = Outputs(0, {Item("dev-2", "", "1")});
    SaveRule(off);
    Fire(Alarm("MotionDetection", true));
    EXPECT_EQ(Switches(), (std::vector<std::string>{"dev-2/1 on", "dev-2/1 off"}));
    // The manager is read on the command strand, where the actions themselves run. Neither rule
    // may have left a countdown behind.
    m_core->RunOnCommandStrandForTest(
        [this] { EXPECT_EQ(m_core->AlarmOutActionManagerForTest()->ActionCount(), 0u); });
}

} // namespace

namespace {

TEST_F(EventActionsTest, StopSwitchesOffTimedOutputsButNotLatchedOnes)
{
    EventRule timed = MotionRule("rule-timed");
    // Long enough that no step can end it here; only the stop can switch these outputs off.
    timed.alarmOutputAction = Outputs(600, {Item("dev-1", "", "1"), Item("dev-2", "", "2")});
    EventRule latched = MotionRule("rule-latched");
    latched.alarmOutputAction = Outputs(-1, {Item("dev-2", "", "2"), Item("dev-2", "", "3")});
    SaveRule(timed);
    SaveRule(latched);
    Fire(Alarm("MotionDetection", true));
    // Two requests from each rule, as dev-2/2 is named by both.
    EXPECT_EQ(Switches().size(), 4u);

    m_core->Stop();
    // dev-2/2 is held on by the latched rule as well, so it stays on.
    EXPECT_EQ(Switches(), (std::vector<std::string>{"dev-1/1 on", "dev-1/1 off", "dev-2/3 on", "dev-2/2 on",
                                                    "dev-2/2 on"}));
    // Stopping lets go of the device client exactly once.
    EXPECT_EQ(m_device1->ReleaseCount(), 1);
}

} // namespace
