// The manager offers a record only to the rules its index lists for the
// record's type and schedule. Whatever the rule set, the outcome must be
// that of offering every record to every rule's runner in rule-id order:
// checked against that reference over seeded random rule sets, records and
// rule changes.

#include <EventRuleEngine.h>

#include <Events/DeviceAlarmEvent.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;

namespace {

constexpr std::int64_t T0 = 1704087000000;

// Trigger names: categories of the fixed table, detailed types, a name
// outside the table.
const std::vector<std::string> TriggerNames = {
    "MotionDetection", "Videoloss",  "Videoloss.Start", "Tampering", "AlarmInput",      "VideoAnalytics",
    "Tracking",        "Custom.One", "DeviceStorageStatus", "SystemEvent.HDDFail", "Overload",
};
// Record types: those the triggers match and some that none does.
const std::vector<std::string> RecordTypes = {
    "MotionDetection",    "Videoloss",           "Videoloss.Start",         "Videoloss.End", "Tampering",
    "AlarmInput",         "NetworkAlarmInput",   "VideoAnalytics.Passing",  "Tracking.End",  "Custom.One",
    "SystemEvent.HDDFail", "SystemEvent.HDDFull", "LowFps",                 "FaceDetection", "Unknown.Type",
};
// At the start no schedule exists under "deleted", so rules naming it stay quiet until the test
// adds one part way through each run.
const std::vector<std::string> ScheduleIDs = {"always", "never", "mornings", "deleted"};

// Everything one side did, in order.
using Trace = std::vector<std::string>;

// The strings built here have to match those in Reference::Save letter for letter, since the test
// compares the two traces as a whole. The handlers keep a reference to trace, so it has to outlive
// their use.
void Install(EventRuleManager& manager, Trace& trace)
{
    manager.SetAlertAlarmActionHandler([&trace](const std::int64_t& time, const std::int64_t&,
                                                const std::string& name, const EventRule::AlertAlarmAction&) {
        trace.push_back("alert " + name + " " + std::to_string(time));
    });
    manager.SetAlarmOutputActionHandler(
        [&trace](const std::string& id, const EventRule::AlarmOutputAction&) { trace.push_back("output " + id); });
    manager.SetLayoutChangeActionHandler(
        [&trace](const EventRule::LayoutChangeAction& action) { trace.push_back("layout " + action.layoutID); });
    manager.SetEmailActionHandler([&trace](const std::shared_ptr<EventLog>& record, const EventRule::EmailAction&,
                                           const std::string& name, const std::string& trigger) {
        trace.push_back("mail " + name + " " + record->type + " " + trigger);
    });
}

// The reference: one runner per rule, every record offered to each in
// rule-id order, with the same handlers.
struct Reference
{
    Reference(EventScheduleLookup lookup, EventRuleClock clock, Trace& trace)
        : schedules(std::move(lookup))
        , now(std::move(clock))
        , out(trace)
    {
    }
    // Builds a fresh runner each time, so a rule saved again loses the triggers it had seen, as in
    // the manager. The handlers capture this, so a Reference must stay in place while its runners
    // are in use.
    void Save(const EventRule& rule)
    {
        auto runner = std::make_shared<EventRuleRunner>(rule, schedules, now);
        runner->m_alertAlarmActionHandler = [this](const std::int64_t& time, const std::int64_t&,
                                                   const std::string& name, const EventRule::AlertAlarmAction&) {
            out.push_back("alert " + name + " " + std::to_string(time));
        };
        runner->m_alarmOutputActionHandler = [this](const std::string& id, const EventRule::AlarmOutputAction&) {
            out.push_back("output " + id);
        };
        runner->m_layoutChangeActionHandler = [this](const EventRule::LayoutChangeAction& action) {
            out.push_back("layout " + action.layoutID);
        };
        runner->m_emailActionHandler = [this](const std::shared_ptr<EventLog>& record, const EventRule::EmailAction&,
                                              const std::string& name, const std::string& trigger) {
            out.push_back("mail " + name + " " + record->type + " " + trigger);
        };
        runners[rule.eventRuleID] = runner;
    }
    // The map orders the IDs as strings, so rule-10 comes before rule-2; the manager has to follow
    // that same order for the traces to agree.
    void Offer(const std::shared_ptr<EventLog>& record)
    {
        for (const auto& [id, runner] : runners)
            runner->ProcessEvent(record);
    }
    EventScheduleLookup schedules;
    EventRuleClock now;
    Trace& out;
    std::map<std::string, std::shared_ptr<EventRuleRunner>> runners;
};

// An item is either a channel or an alarm here, not both: with an alarm ID isChannel is false,
// though the channel ID is still filled in.
EventRuleItemRecord Item(const std::string& deviceID, const std::string& channelID, const std::string& alarmID)
{
    EventRuleItemRecord item;
    item.isDevice = true;
    item.isChannel = alarmID.empty();
    item.isAlarm = !alarmID.empty();
    item.deviceID = deviceID;
    item.channelID = channelID;
    item.alarmID = alarmID;
    return item;
}

// Every draw moves the shared generator on, so adding or reordering a draw changes the rules and
// alarms that follow for a seed.
EventRule RandomRule(std::mt19937& random, int id)
{
    auto pick = [&random](const auto& list) { return list[random() % list.size()]; };
    EventRule rule;
    rule.eventRuleID = "rule-" + std::to_string(id);
    rule.name = "Rule " + std::to_string(id);
    rule.isEnabled = random() % 6 != 0;
    rule.scheduleID = pick(ScheduleIDs);
    // Gives 0, 5, 10 or 15 s. With 0, no gap between two different triggers is short enough.
    rule.waitingTime = static_cast<std::int64_t>(random() % 4) * 5;
    const int triggers = 1 + static_cast<int>(random() % 3);
    for (int t = 0; t < triggers; ++t) {
        EventRuleTrigger trigger;
        trigger.type = pick(TriggerNames);
        trigger.isAllItem = random() % 2 == 0;
        if (!trigger.isAllItem) {
            trigger.items.insert(Item(random() % 2 ? "dev-a" : "dev-b", std::to_string(1 + random() % 2), ""));
            trigger.items.insert(Item("dev-a", "1", std::to_string(1 + random() % 3)));
        }
        rule.events.push_back(trigger);
    }
    rule.alertAlarmAction.useAction = random() % 2 == 0;
    // An alert without items is not raised, so one is added to let the alert show up in the trace.
    rule.alertAlarmAction.items.insert(Item("dev-a", "1", ""));
    rule.alarmOutputAction.useAction = random() % 2 == 0;
    // On for every rule, so each firing leaves at least one line in the trace.
    rule.layoutChangeAction.useAction = true;
    rule.layoutChangeAction.layoutID = "layout-" + std::to_string(id);
    rule.emailAction.useAction = random() % 2 == 0;
    return rule;
}

std::shared_ptr<::Corvane::Device::DeviceAlarmEvent> RandomAlarm(std::mt19937& random, std::int64_t time)
{
    auto alarm = std::make_shared<::Corvane::Device::DeviceAlarmEvent>();
    alarm->type = RecordTypes[random() % RecordTypes.size()];
    alarm->serviceUtcTimeMsec = time;
    alarm->deviceUtcTimeMsec = time - 3;
    alarm->deviceID = random() % 3 ? "dev-a" : "dev-b";
    alarm->channelID = std::to_string(1 + random() % 2);
    alarm->isDevice = true;
    alarm->isChannel = true;
    // About one alarm in five is an ended one, for which the manager may make no record at all.
    alarm->data = random() % 5 != 0;
    if (random() % 2)
        alarm->sourceParameters["SystemID"] = std::to_string(1 + random() % 3);
    return alarm;
}

} // namespace

TEST(EventRuleIndexTest, IndexedOfferActsAsEveryRuleInIdOrder)
{
    std::map<std::string, EventSchedule> schedules;
    schedules["always"] = EventSchedule{"always", "Always", std::string(168, '1')};
    schedules["never"] = EventSchedule{"never", "Never", std::string(168, '0')};
    std::string mornings;
    // Opens hours 0 to 11 of each of the seven days: index 30 is hour 6 of the second day and
    // open, index 40 is hour 16 and closed.
    for (int hour = 0; hour < 168; ++hour)
        mornings += hour % 24 < 12 ? '1' : '0';
    schedules["mornings"] = EventSchedule{"mornings", "Mornings", mornings};

    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::int64_t now = T0;
        const EventRuleClock clock = [&now] { return now; };
        Trace managerTrace;
        Trace referenceTrace;
        EventRuleManager manager(ScheduleCacheLookup(schedules), clock);
        Install(manager, managerTrace);
        // The reference sees the very record the manager made of an alarm.
        std::shared_ptr<EventLog> record;
        manager.SetEventLogHandler([&record](const std::shared_ptr<EventLog>& made) { record = made; });
        // Both lookups go to the same map and both sides share one clock, so a change to either
        // reaches them together.
        Reference reference(ScheduleCacheLookup(schedules), clock, referenceTrace);

        std::map<std::string, EventRule> rules;
        // Starts with IDs 0 to 39, while later changes draw from 0 to 49. A save may thus add a
        // rule or replace one, and a removal may name an unknown ID.
        for (int id = 0; id < 40; ++id)
            rules.emplace("rule-" + std::to_string(id), RandomRule(random, id));
        manager.SetEventRules(rules);
        for (const auto& [id, rule] : rules)
            reference.Save(rule);

        for (int step = 0; step < 400; ++step) {
            // The draw gives 0 to 3999 whole seconds, while waiting times reach 15 s at most. Over
            // 400 steps that is about nine days on average, enough to pass through a whole week of
            // schedule hours.
            now += static_cast<std::int64_t>(random() % 4000) * 1000; // up to about an hour apart
            // Cleared first, as an alarm that yields no record would otherwise leave the last one
            // to be offered to the reference a second time.
            record.reset();
            manager.ProcessEvent(RandomAlarm(random, now));
            if (record)
                reference.Offer(record);
            // Now and then the rules or the schedules change in between.
            if (step % 50 == 49) {
                const int id = static_cast<int>(random() % 50);
                const EventRule rule = RandomRule(random, id);
                manager.SaveEventRule(rule);
                reference.Save(rule);
                const std::string removed = "rule-" + std::to_string(random() % 50);
                manager.RemoveEventRule({removed});
                reference.runners.erase(removed);
            }
            // From the next alarm on, rules naming "deleted" can fire although none was saved
            // again, so the index has to follow a change of schedule by itself.
            if (step == 200)
                schedules["deleted"] = EventSchedule{"deleted", "Back", mornings};
        }
        // The map is shared by all seeds, so the next one has to start without this entry again.
        schedules.erase("deleted");
        EXPECT_EQ(managerTrace, referenceTrace);
        // Two empty traces would also be equal, so this makes sure that the comparison had
        // something to compare.
        EXPECT_GT(managerTrace.size(), 20u) << "the rule sets fire now and then";
    }
}
