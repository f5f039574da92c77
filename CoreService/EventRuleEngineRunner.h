#pragma once

// One event rule at work: decides whether an event-log record fires the rule
// (enabled, inside the weekly schedule, matching a trigger and its source,
// and for several triggers all of them seen within the waiting time) and
// then calls the action handlers. Lives on the core's command strand; holds
// no lock.

#include "EventRuleEngineTypes.h"

#include <Records/EventLog.h>
#include <Records/EventRule.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Corvane::Core {

class EventRuleRunner
{
public:
    EventRuleRunner(const EventRule& rule, EventScheduleLookup schedules, EventRuleClock clock);

    // True when the rule fired.
    bool ProcessEvent(const std::shared_ptr<EventLog>& record);
    // The rest of ProcessEvent for a caller that has already found the rule
    // enabled and the record inside the rule's schedule (the manager decides
    // that once per schedule, not once per rule).
    bool ProcessInSchedule(const std::shared_ptr<EventLog>& record);
    // The rest of ProcessInSchedule for a caller that has also found the
    // trigger the rule decides by (its first of the record's type, by
    // position in the rule's triggers) and the record's source among that
    // trigger's items (or the trigger taking any source).
    bool ProcessMatched(const std::shared_ptr<EventLog>& record, std::size_t trigger);

    bool containEvent(const EventLog& record, std::string& matchedType) const;
    static bool containItem(const EventRuleTrigger& trigger, const EventLog& record);
    bool containInterval(const EventLog& record);
    // Whether the record's local time falls on an active hour of the rule's
    // schedule. A schedule id that is not stored never fires: a rule must not
    // act around the clock because its schedule went missing.
    bool containSchedule(const EventLog& record) const;
    // Whether hour `weekHour` (WeekHourIndex) is active in a weekly mask.
    static bool ScheduleActive(const std::string& schedule, int weekHour);

    // Hour of the week (Monday 00:00-00:59 is 0, Sunday 23:00-23:59 is 167)
    // of a UTC time in the local time zone.
    static int WeekHourIndex(std::int64_t utcTimeMsec);

    const EventRule& Rule() const { return m_eventRule; }

    AlertAlarmActionHandler m_alertAlarmActionHandler;
    AlarmOutputActionHandler m_alarmOutputActionHandler;
    LayoutChangeActionHandler m_layoutChangeActionHandler;
    EmailActionHandler m_emailActionHandler;

private:
    EventRule m_eventRule;
    EventScheduleLookup m_schedules;
    EventRuleClock m_clock;
    // Trigger category -> service time of its latest matching record.
    std::map<std::string, std::int64_t> m_lastEventTimes;
};

} // namespace Corvane::Core
