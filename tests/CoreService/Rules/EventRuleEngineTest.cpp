/*
 * Drives an EventRuleManager from the outside and checks which rules fire, which log records
 * appear and what the actions receive. Small builders make items, triggers, rules and alarms; a
 * test saves rules, passes events through Fire and reads what the handlers collected. The lists
 * records and fired pile up, so loops over cases clear what they check before the next event.
 * gtest builds the fixture anew for each test, so no rule or remembered trigger carries over.
 */
#include <EventRuleEngine.h>

#include <Events/DeviceAlarmEvent.h>
#include <Events/DeviceStatusEvent.h>

#include <ScopedTimeZone.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;
using CorvaneTest::ScopedTimeZone;

namespace {

constexpr std::int64_t T0 = 1704087000000; // Monday 2024-01-01 10:30 UTC

// The flags follow from the strings, and an empty ID clears its flag. Item("dev", "1") sets
// isDevice and isChannel; a third argument also sets isAlarm.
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

EventRuleTrigger Trigger(const std::string& type, bool all = true, EventRule::ItemSet items = {})
{
    EventRuleTrigger trigger;
    trigger.type = type;
    trigger.isAllItem = all;
    trigger.items = std::move(items);
    return trigger;
}

// The layout ID is built from the rule ID, so an entry in fired names the rule: "a" gives
// "layout-a". The waiting time is in seconds, while record times are in milliseconds.
EventRule Rule(std::vector<EventRuleTrigger> triggers, std::int64_t waitingTime = 10, const std::string& id = "rule-1")
{
    EventRule rule;
    rule.eventRuleID = id;
    rule.name = "Rule " + id;
    rule.isEnabled = true;
    rule.scheduleID = "always";
    rule.events = std::move(triggers);
    rule.waitingTime = waitingTime;
    rule.layoutChangeAction.useAction = true;
    rule.layoutChangeAction.layoutID = "layout-" + id;
    return rule;
}

// The device time lies 5 ms before the service time, so a test can tell which of the two reached a
// record or an action. Passing false for data makes an ended alarm.
std::shared_ptr<::Corvane::Device::DeviceAlarmEvent> Alarm(const std::string& type, std::int64_t time, bool data = true,
                                                const std::string& deviceID = "dev", const std::string& channel = "1")
{
    auto alarm = std::make_shared<::Corvane::Device::DeviceAlarmEvent>();
    alarm->type = type;
    alarm->serviceUtcTimeMsec = time;
    alarm->deviceUtcTimeMsec = time - 5;
    alarm->deviceID = deviceID;
    alarm->channelID = channel;
    alarm->isDevice = true;
    alarm->isChannel = true;
    alarm->data = data;
    return alarm;
}

// The manager with an always-on schedule, a fixed clock and handlers that
// record what happened.
struct RuleFixture : ::testing::Test
{
    // The schedule map is still empty when the manager is built. The lookup has to go back to the
    // map later, which also lets a test swap a schedule under a running manager.
    RuleFixture()
        : manager(ScheduleCacheLookup(schedules), [this] { return now; })
    {
        Schedule(std::string(168, '1'));
        manager.SetEventLogHandler([this](const std::shared_ptr<EventLog>& record) { records.push_back(*record); });
        manager.SetLayoutChangeActionHandler(
            [this](const EventRule::LayoutChangeAction& action) { fired.push_back(action.layoutID); });
    }

    void Fire(const std::shared_ptr<EventBase>& event) { manager.ProcessEvent(event); }

    void Schedule(const std::string& hours) { schedules["always"] = EventSchedule{"always", "Always", hours}; }

    // Declared before the manager because members are constructed in this order and the manager's
    // initialiser takes a lookup over the map.
    std::map<std::string, EventSchedule> schedules;
    std::int64_t now = T0;
    EventRuleManager manager;
    std::vector<EventLog> records;
    std::vector<std::string> fired; // layout ids of fired rules
};

} // namespace

// Each pass saves under the same ID and so replaces the rule of the case before. A category such
// as "Videoloss" also takes its .Start and .End types, while a name outside the table needs an
// exact match.
TEST_F(RuleFixture, TriggerTableDecidesWhichRecordTypesFireASingleTriggerRule)
{
    struct Case { const char* trigger; const char* type; bool fires; };
    const Case cases[] = {
        {"Videoloss", "Videoloss", true},
        {"Videoloss", "Videoloss.Start", true},
        {"Videoloss", "Videoloss.End", true},
        {"Videoloss", "Tampering", false},
        {"DeviceStorageStatus", "SystemEvent.HDDFail", true},
        {"DeviceStorageStatus", "SystemEvent.iSCSIDisconnect", true},
        {"DeviceFanStatus", "SystemEvent.CPUFanError", true},
        {"Overload", "LowFps", true},
        {"Overload", "SystemEvent.LowFps", true},
        {"VideoAnalytics", "VideoAnalytics.Loitering", true},
        {"AudioAnalytics", "AudioAnalytics.GlassBreak", true},
        {"AlarmInput", "NetworkAlarmInput", true},
        {"Tracking", "Tracking.End", true},
        {"Firmware", "SystemEvent.NewFWAvailable", true},
        {"MotionDetection", "MotionDetection", true},
        {"MotionDetection", "VideoAnalytics", false},
        {"Custom.Type", "Custom.Type", true}, // a name outside the table stands for itself
        {"Custom.Type", "Custom", false},
        {"SystemEvent.HDDFail", "SystemEvent.HDDFail", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.trigger) + " / " + c.type);
        fired.clear();
        manager.SaveEventRule(Rule({Trigger(c.trigger)}));
        Fire(Alarm(c.type, T0));
        EXPECT_EQ(fired.size(), c.fires ? 1u : 0u);
    }
}

// An ended motion alarm leaves neither a record nor a firing. Videoloss.End and Tracking.End still
// go through with data false, and the first record is checked to carry isStart false.
TEST_F(RuleFixture, EndedAlarmsAreIgnoredExceptVideolossAndTrackingEnd)
{
    manager.SaveEventRule(Rule({Trigger("Videoloss")}, 10, "a"));
    manager.SaveEventRule(Rule({Trigger("MotionDetection")}, 10, "b"));
    manager.SaveEventRule(Rule({Trigger("Tracking")}, 10, "c"));

    Fire(Alarm("MotionDetection", T0, false));
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(fired.empty());

    Fire(Alarm("Videoloss.End", T0, false));
    Fire(Alarm("Tracking.End", T0, false));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].isStart);
    EXPECT_EQ(records[0].type, "Videoloss.End");
    EXPECT_EQ(records[0].eventLogID.size(), 36u);
    EXPECT_NE(records[0].eventLogID, records[1].eventLogID);
    EXPECT_EQ(records[0].deviceUtcTimeMsec, T0 - 5);
    EXPECT_EQ(fired, (std::vector<std::string>{"layout-a", "layout-c"}));
}

TEST_F(RuleFixture, ItemsMatchOnDeviceChannelAndAlarmId)
{
    struct Case { const char* type; const char* systemID; const char* device; bool fires; };
    const Case cases[] = {
        {"AlarmInput", "3", "dev", true},
        {"AlarmInput", "2", "dev", false},
        {"AlarmInput", nullptr, "dev", false}, // no SystemID: alarm id empty
        {"AlarmInput", "3", "other", false},
        {"NetworkAlarmInput", "3", "dev", false}, // network input is always alarm "1"
        {"MotionDetection", nullptr, "dev", true},
        {"MotionDetection", nullptr, "other", false},
    };
    const EventRule::ItemSet alarmItems{Item("dev", "1", "3")};
    const EventRule::ItemSet channelItems{Item("dev", "1")};
    manager.SaveEventRule(Rule({Trigger("AlarmInput", false, alarmItems), Trigger("MotionDetection")}, 0));
    // Single-trigger rules so the waiting time plays no part.
    manager.SaveEventRule(Rule({Trigger("AlarmInput", false, alarmItems)}, 0, "alarm"));
    manager.SaveEventRule(Rule({Trigger("MotionDetection", false, channelItems)}, 0, "motion"));
    manager.SaveEventRule(Rule({Trigger("AlarmInput", false, {Item("dev", "1", "1")})}, 0, "network"));
    // An unknown ID in the list must not disturb the removal of rule-1. Four rules saved less one
    // leaves three runners.
    manager.RemoveEventRule({"rule-1", "missing"});
    EXPECT_EQ(manager.RunnerCount(), 3u);

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.systemID ? c.systemID : "-") + " " + c.device);
        fired.clear();
        auto alarm = Alarm(c.type, T0, true, c.device);
        // A null entry leaves the key out: assigning a null pointer to a std::string is undefined,
        // and the missing parameter is the case under test.
        if (c.systemID)
            alarm->sourceParameters["SystemID"] = c.systemID;
        Fire(alarm);
        // A network input counts as alarm "1" whatever its SystemID, so the row that passes "3"
        // still fires the network rule. The table asks about the alarm and motion rules, hence the
        // filter.
        const bool firedOwnRule = !fired.empty() && fired[0] != "layout-network";
        EXPECT_EQ(firedOwnRule, c.fires);
    }
    fired.clear();
    Fire(Alarm("NetworkAlarmInput", T0));
    EXPECT_EQ(fired, (std::vector<std::string>{"layout-network"}));
}

// The gap is taken between the two record times, as the clock stands at T0 throughout. With 10 s
// the limit is 10000 ms: 9999 fires, 10000 does not. With 0 s even a gap of 0 fails, since 0 < 0
// is false.
TEST_F(RuleFixture, WaitingTimeIsStrictlyLessThanTheRulesSeconds)
{
    struct Case { std::int64_t waitingTime; std::int64_t gap; bool fires; };
    const Case cases[] = {
        {10, 9000, true},
        {10, 9999, true},
        {10, 10000, false},
        {10, 60000, false},
        {0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.waitingTime) + "s gap " + std::to_string(c.gap));
        fired.clear();
        // Saving again drops the triggers seen in the case before. Otherwise the earlier tampering
        // could complete the rule as soon as the motion arrives.
        manager.SaveEventRule(Rule({Trigger("MotionDetection"), Trigger("Tampering")}, c.waitingTime));
        Fire(Alarm("MotionDetection", T0));
        EXPECT_TRUE(fired.empty()) << "one of two triggers seen";
        Fire(Alarm("Tampering", T0 + c.gap));
        EXPECT_EQ(fired.size(), c.fires ? 1u : 0u);
    }
}

// A firing does not use up the triggers: the motion is 1 s old at the first tampering and 2 s old
// at the second. At the third it would be 3 s old, still under 10 s, so it is the save that keeps
// the count at 2.
TEST_F(RuleFixture, RemembersTriggersUntilTheRuleIsSavedAgain)
{
    manager.SaveEventRule(Rule({Trigger("MotionDetection"), Trigger("Tampering")}, 10));
    Fire(Alarm("MotionDetection", T0));
    Fire(Alarm("Tampering", T0 + 1000));
    Fire(Alarm("Tampering", T0 + 2000)); // both still younger than 10 s: fires again
    EXPECT_EQ(fired.size(), 2u);

    manager.SaveEventRule(Rule({Trigger("MotionDetection"), Trigger("Tampering")}, 10));
    Fire(Alarm("Tampering", T0 + 3000));
    EXPECT_EQ(fired.size(), 2u) << "saving the rule forgets the motion";
}

// The two Videoloss alarms come 1 ms apart under a waiting time of 100 s, so time is not what
// holds that rule back. Both its triggers fall in one category.
TEST_F(RuleFixture, TwoTriggersOfOneCategoryNeverFireAndDisabledRulesNeverFire)
{
    manager.SaveEventRule(Rule({Trigger("Videoloss"), Trigger("Videoloss.Start")}, 100, "same"));
    auto disabled = Rule({Trigger("MotionDetection")}, 10, "off");
    disabled.isEnabled = false;
    manager.SaveEventRule(disabled);
    Fire(Alarm("Videoloss", T0));
    Fire(Alarm("Videoloss.Start", T0 + 1));
    Fire(Alarm("MotionDetection", T0 + 2));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(records.size(), 3u) << "records reach the event log whether or not a rule fires";
}

// The week starts on Monday at local midnight, so Sunday 23:30 gives 6 * 24 + 23 = 167. The hour
// comes from the record time: the clock stays at T0, the same instant as mondayHalfPastMidnight,
// even in the Sunday rows.
TEST_F(RuleFixture, ScheduleIsReadAtTheLocalHourOfTheWeek)
{
    ScopedTimeZone zone("EST5"); // UTC-5, no daylight saving
    const std::int64_t mondayHalfPastMidnight = 1704087000000; // 2024-01-01 00:30 EST
    const std::int64_t sundayHalfPastEleven = 1704688200000;   // 2024-01-07 23:30 EST
    EXPECT_EQ(EventRuleRunner::WeekHourIndex(mondayHalfPastMidnight), 0);
    EXPECT_EQ(EventRuleRunner::WeekHourIndex(sundayHalfPastEleven), 167);
    EXPECT_EQ(EventRuleRunner::WeekHourIndex(mondayHalfPastMidnight + 3600000), 1);

    struct Case { std::string schedule; std::int64_t time; bool fires; };
    // Each character stands for one hour of the week. A string of 167 ones ends at index 166, so
    // hour 167 counts as closed; a longer string is read at the same index.
    const Case cases[] = {
        {"1" + std::string(167, '0'), mondayHalfPastMidnight, true},
        {"1" + std::string(167, '0'), sundayHalfPastEleven, false},
        {std::string(167, '0') + "1", sundayHalfPastEleven, true},
        {std::string(167, '0') + "1", mondayHalfPastMidnight, false},
        {std::string(167, '1'), sundayHalfPastEleven, false}, // beyond the end: not scheduled
        {std::string(192, '1'), sundayHalfPastEleven, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schedule.size());
        fired.clear();
        Schedule(c.schedule);
        manager.SaveEventRule(Rule({Trigger("MotionDetection")}));
        Fire(Alarm("MotionDetection", c.time));
        EXPECT_EQ(fired.size(), c.fires ? 1u : 0u);
    }

    fired.clear();
    auto orphan = Rule({Trigger("MotionDetection")});
    orphan.scheduleID = "deleted";
    manager.SaveEventRule(orphan);
    Fire(Alarm("MotionDetection", mondayHalfPastMidnight));
    EXPECT_TRUE(fired.empty()) << "a rule whose schedule is gone stays quiet";
}

// Statuses 0 to 3 become disconnect records and 4 a connect record; 5 and 9 yield no record, which
// the null entries stand for.
TEST_F(RuleFixture, DeviceStatusBecomesASystemRecord)
{
    manager.SaveEventRule(Rule({Trigger("DeviceSystemConnected")}, 10, "up"));
    manager.SaveEventRule(Rule({Trigger("DeviceSystemDisconnected")}, 10, "down"));
    struct Case { std::int32_t status; const char* type; const char* fires; };
    const Case cases[] = {
        {0, "SystemEvent.CoreService.DeviceDisconnectedByService", "layout-down"},
        {1, "SystemEvent.CoreService.DeviceDisconnectedWithError", "layout-down"},
        {2, "SystemEvent.CoreService.DeviceDisconnectedWithRestriction", "layout-down"},
        {3, "SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized", "layout-down"},
        {4, "SystemEvent.CoreService.DeviceConnected", "layout-up"},
        {5, nullptr, nullptr},
        {9, nullptr, nullptr},
    };
    // Moved away from T0 so that the time check below proves the record is stamped from the clock.
    // The record's device time is 0.
    now = T0 + 777;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        records.clear();
        fired.clear();
        auto event = std::make_shared<::Corvane::Device::DeviceStatusEvent>();
        event->deviceID = "dev";
        event->deviceStatus.status = c.status;
        Fire(event);
        // Has to leave before the checks below, which would build strings from the null pointers.
        if (!c.type) {
            EXPECT_TRUE(records.empty());
            EXPECT_TRUE(fired.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, c.type);
        EXPECT_EQ(records[0].serviceUtcTimeMsec, now);
        EXPECT_EQ(records[0].deviceUtcTimeMsec, 0);
        EXPECT_TRUE(records[0].isStart);
        EXPECT_TRUE(records[0].isDevice);
        EXPECT_FALSE(records[0].isChannel);
        EXPECT_EQ(records[0].deviceID, "dev");
        EXPECT_EQ(fired, (std::vector<std::string>{c.fires}));
    }
}

// A firing runs the actions in the order alert, output, layout, mail. The handlers hold a
// reference to the local calls, so events may be sent only while this test body runs.
TEST_F(RuleFixture, FiringCallsTheActionsInOrderWithTheirArguments)
{
    std::vector<std::string> calls;
    manager.SetAlertAlarmActionHandler([&](const std::int64_t& time, const std::int64_t& deviceTime,
                                           const std::string& name, const EventRule::AlertAlarmAction& action) {
        calls.push_back("alert " + std::to_string(time) + " " + std::to_string(deviceTime) + " " + name + " " +
                        std::to_string(action.intervalSeconds));
    });
    manager.SetAlarmOutputActionHandler(
        [&](const std::string& id, const EventRule::AlarmOutputAction&) { calls.push_back("output " + id); });
    manager.SetLayoutChangeActionHandler(
        [&](const EventRule::LayoutChangeAction& action) { calls.push_back("layout " + action.layoutID); });
    // The trigger argument is the type set in the rule and not that of the record: here the record
    // says Videoloss.Start and the trigger Videoloss.
    manager.SetEmailActionHandler([&](const std::shared_ptr<EventLog>& record, const EventRule::EmailAction&,
                                      const std::string& name, const std::string& trigger) {
        calls.push_back("mail " + record->type + " " + name + " " + trigger);
    });

    auto rule = Rule({Trigger("Videoloss")});
    rule.alertAlarmAction.useAction = true;
    rule.alertAlarmAction.intervalSeconds = 30;
    rule.alarmOutputAction.useAction = true;
    rule.emailAction.useAction = true;
    manager.SaveEventRule(rule);
    // Sets the clock apart from the alarm time, so the alert shows which one it was given: T0 +
    // 100 is the clock, T0 would be the alarm.
    now = T0 + 100;
    Fire(Alarm("Videoloss.Start", T0));
    EXPECT_EQ(calls, (std::vector<std::string>{"output rule-1", "layout layout-rule-1",
                                               "mail Videoloss.Start Rule rule-1 Videoloss"}))
        << "an alert alarm without items is not raised";

    calls.clear();
    rule.alertAlarmAction.items.insert(Item("dev", "1"));
    manager.SaveEventRule(rule);
    Fire(Alarm("Videoloss.Start", T0));
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "alert " + std::to_string(T0 + 100) + " " + std::to_string(T0 - 5) + " Rule rule-1 30");
}
