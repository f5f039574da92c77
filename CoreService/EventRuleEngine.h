#pragma once

// EventRuleManager: turns device alarms and device connection changes into
// event-log records, hands every record to the event-log handler and offers
// it to one runner per rule, in rule-id order. Every call but SetEventRules
// comes on the core's command strand (SetEventRules runs once at start,
// before any device is connected), so nothing here takes a lock.
//
// Device alarms arrive by the thousand while most rules watch other event
// types, other sources or sleep outside their schedule, so a record is not
// walked through every runner: an index (rebuilt after any rule change)
// lists, per record type, the enabled rules with a trigger of that type, in
// rule-id order, the distinct schedules they use, and which of them the
// record's source can fire: the trigger a runner would decide by (its first
// of the record's type) takes any source, or lists the source. Only those
// rules are considered; each schedule they use is looked up once per record,
// and only the rules inside it see the record, which skips the trigger
// search the index already made. A rule the index leaves out would have
// turned the record away without any effect, so what fires, and in which
// order, is what a walk through every runner gives.

#include "EventRuleEngineRunner.h"
#include "EventRuleEngineTypes.h"

#include <Events/EventBase.h>
#include <Records/EventRule.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane::Device {
struct DeviceAlarmEvent;
}

namespace Corvane::Core {

class EventRuleManager
{
public:
    // `schedules` reads the schedule cache of the database manager.
    explicit EventRuleManager(EventScheduleLookup schedules, EventRuleClock clock = {});

    void SetEventRules(const std::map<std::string, EventRule>& rules);
    // Replaces (and so resets) the rule's runner.
    void SaveEventRule(const EventRule& rule);
    void RemoveEventRule(const std::vector<std::string>& ruleIDs);
    // Device status (1) and device alarm (4) events; every other id is
    // ignored.
    void ProcessEvent(const std::shared_ptr<EventBase>& event);
    // What ProcessEvent does with a device alarm, in two steps: AlarmRecord
    // builds the alarm's event-log record (empty when the alarm is of no
    // interest) and may run on any thread, so that the core builds it on
    // the device's thread, off the strand; ProcessAlarmRecord hands the
    // record to the event-log handler and the rules, on the strand.
    static std::shared_ptr<EventLog> AlarmRecord(const ::Corvane::Device::DeviceAlarmEvent& alarm);
    // What AlarmRecord writes into a record it makes, for a caller that
    // keeps the record elsewhere: false (and `record` untouched) when the
    // alarm is of no interest. Every field of `record` is written.
    static bool FillAlarmRecord(const ::Corvane::Device::DeviceAlarmEvent& alarm, EventLog& record);
    // Whether an alarm becomes a record: every starting alarm, and the end
    // of the two whose end is an event of its own.
    static bool OfInterest(const ::Corvane::Device::DeviceAlarmEvent& alarm);
    void ProcessAlarmRecord(const std::shared_ptr<EventLog>& record);

    void SetAlertAlarmActionHandler(AlertAlarmActionHandler handler);
    void SetAlarmOutputActionHandler(AlarmOutputActionHandler handler);
    void SetLayoutChangeActionHandler(LayoutChangeActionHandler handler);
    void SetEmailActionHandler(EmailActionHandler handler);
    void SetEventLogHandler(EventLogHandler handler);

    std::size_t RunnerCount() const { return m_runners.size(); }

private:
    // The enabled rules that have a trigger of one record type.
    struct TypeRules
    {
        // Distinct schedule ids of these rules.
        std::vector<std::string> scheduleIDs;
        // Rule-id order; `schedule` indexes scheduleIDs, `trigger` is the
        // rule's first trigger of this type (the one its runner decides by).
        struct Entry
        {
            std::shared_ptr<EventRuleRunner> runner;
            std::size_t schedule = 0;
            std::size_t trigger = 0;
        };
        std::vector<Entry> rules;
        // Positions in `rules`, ascending: the rules whose trigger takes any
        // source, and per source (device, channel, alarm id) those whose
        // trigger lists it, found by the source's hash (SourceHash) so that
        // a record costs one hash and one comparison of its source, not a
        // walk down a tree comparing three texts at every step.
        std::vector<std::size_t> anySource;
        struct SourceRules
        {
            std::string deviceID, channelID, alarmID;
            std::vector<std::size_t> positions;
        };
        std::unordered_map<std::size_t, std::vector<SourceRules>> bySource;

        std::vector<std::size_t>& listFor(const std::string& deviceID, const std::string& channelID,
                                          const std::string& alarmID);
        const std::vector<std::size_t>* listed(const std::string& deviceID, const std::string& channelID,
                                               const std::string& alarmID) const;
    };
    static std::size_t SourceHash(const std::string& deviceID, const std::string& channelID,
                                  const std::string& alarmID);
    using RuleIndex = std::unordered_map<std::string, TypeRules>;

    void offer(const std::shared_ptr<EventLog>& record);
    // EventRuleRunner::WeekHourIndex, remembered for the last second asked.
    int weekHourOf(std::int64_t utcTimeMsec);
    // The current index, built first when a rule changed since.
    std::shared_ptr<const RuleIndex> index();

    std::map<std::string, std::shared_ptr<EventRuleRunner>> m_runners;
    // Shared so that a handler that changes the rules while a record is
    // offered does not pull the index (or a runner) from under the loop.
    std::shared_ptr<const RuleIndex> m_index;
    EventScheduleLookup m_schedules;
    EventRuleClock m_clock;
    bool m_weekHourKnown = false;
    std::int64_t m_weekHourSecond = 0;
    int m_weekHour = -1;
    AlertAlarmActionHandler m_alertAlarmActionHandler;
    AlarmOutputActionHandler m_alarmOutputActionHandler;
    LayoutChangeActionHandler m_layoutChangeActionHandler;
    EmailActionHandler m_emailActionHandler;
    EventLogHandler m_eventLogHandler;
};

} // namespace Corvane::Core
