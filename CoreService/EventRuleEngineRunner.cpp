/*
 * Decides for one rule whether a record fires it, and then calls the handlers of the actions the
 * rule uses. ProcessEvent makes every check in turn: enabled, schedule, trigger and source, then
 * the waiting time between triggers. A caller that has already made the earlier checks enters at
 * ProcessMatched with the trigger's number. The last time seen per event category is kept between
 * records, so the order of the checks matters: a record turned away early leaves no trace.
 */
#include "EventRuleEngineRunner.h"

#include <Log.h>

#include <algorithm>
#include <ctime>

namespace Corvane::Core {

// The clock only supplies the time passed to the alert handler; schedule and waiting time are
// judged by the record's own service time.
EventRuleRunner::EventRuleRunner(const EventRule& rule, EventScheduleLookup schedules, EventRuleClock clock)
    : m_eventRule(rule)
    , m_schedules(std::move(schedules))
    , m_clock(clock ? std::move(clock) : EventRuleClock(&SystemUtcTimeMsec))
{
}

// Hour of the local week, from 0 for Monday 00:00 to 167 for Sunday 23:00. Wednesday 14:30 gives
// (3 - 1) * 24 + 14 = 62.
int EventRuleRunner::WeekHourIndex(std::int64_t utcTimeMsec)
{
    std::int64_t seconds = utcTimeMsec / 1000;
    // Rounds down for times before 1970, where the division alone would round up: -1500 ms becomes
    // second -2.
    if (utcTimeMsec % 1000 < 0)
        --seconds;
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // The -1 returned here counts as outside every schedule in ScheduleActive.
    if (!localtime_r(&time, &local))
        return -1;
    const int dayOfWeek = local.tm_wday == 0 ? 7 : local.tm_wday; // Monday 1 ... Sunday 7
    return (dayOfWeek - 1) * 24 + local.tm_hour;
}

bool EventRuleRunner::containSchedule(const EventLog& record) const
{
    const std::string* schedule = m_schedules ? m_schedules(m_eventRule.scheduleID) : nullptr;
    if (!schedule) {
        CLOG_DEBUG(LogTag::Service, "EventRuleRunner::containSchedule - no schedule({}) for rule({})",
                   m_eventRule.scheduleID, m_eventRule.eventRuleID);
        return false;
    }
    return ScheduleActive(*schedule, WeekHourIndex(record.serviceUtcTimeMsec));
}

// The schedule holds one character per hour of the week. Hours past the end of a short text are
// inactive: with 24 characters only Monday can be active.
bool EventRuleRunner::ScheduleActive(const std::string& schedule, int weekHour)
{
    return weekHour >= 0 && static_cast<std::size_t>(weekHour) < schedule.size() && schedule[weekHour] == '1';
}

bool EventRuleRunner::ProcessEvent(const std::shared_ptr<EventLog>& record)
{
    if (!record || !m_eventRule.isEnabled)
        return false;
    // Checked before the trigger, so a record outside the schedule never sets a time in
    // m_lastEventTimes.
    if (!containSchedule(*record))
        return false;
    return ProcessInSchedule(record);
}

bool EventRuleRunner::ProcessInSchedule(const std::shared_ptr<EventLog>& record)
{
    if (!record)
        return false;
    std::string matchedType;
    if (!containEvent(*record, matchedType))
        return false;
    // Turns the type text back into a trigger number. The first equal text is the trigger
    // containEvent chose, since an earlier one with that text would have matched there too.
    for (std::size_t trigger = 0; trigger < m_eventRule.events.size(); ++trigger)
        if (m_eventRule.events[trigger].type == matchedType)
            return ProcessMatched(record, trigger);
    return false;
}

// The caller must already have checked that the rule is enabled, the schedule is active and the
// trigger takes the source; none of that is checked again. True means the waiting time was met,
// even if no action is in use.
bool EventRuleRunner::ProcessMatched(const std::shared_ptr<EventLog>& record, std::size_t trigger)
{
    if (!record || trigger >= m_eventRule.events.size())
        return false;
    const std::string& matchedType = m_eventRule.events[trigger].type;
    // This call also stores the record's time, so it must run once per record and only after the
    // other checks have passed.
    if (!containInterval(*record))
        return false;

    if (m_eventRule.alertAlarmAction.useAction && m_alertAlarmActionHandler
        && !m_eventRule.alertAlarmAction.items.empty())
        m_alertAlarmActionHandler(m_clock(), record->deviceUtcTimeMsec, m_eventRule.name,
                                  m_eventRule.alertAlarmAction);
    if (m_eventRule.alarmOutputAction.useAction && m_alarmOutputActionHandler)
        m_alarmOutputActionHandler(m_eventRule.eventRuleID, m_eventRule.alarmOutputAction);
    if (m_eventRule.layoutChangeAction.useAction && m_layoutChangeActionHandler)
        m_layoutChangeActionHandler(m_eventRule.layoutChangeAction);
    // The handler gets the trigger's type as the rule spells it, beside the record with its own
    // type.
    if (m_eventRule.emailAction.useAction && m_emailActionHandler)
        m_emailActionHandler(record, m_eventRule.emailAction, m_eventRule.name, matchedType);
    return true;
}

bool EventRuleRunner::containEvent(const EventLog& record, std::string& matchedType) const
{
    matchedType.clear();
    for (const auto& trigger : m_eventRule.events) {
        if (!EventRuleTriggerTable::TriggerMatchesType(trigger.type, record.type))
            continue;
        CLOG_DEBUG(LogTag::Service, "EventRuleRunner::containEvent - is true type({})", record.type);
        if (containItem(trigger, record)) {
            CLOG_DEBUG(LogTag::Service, "EventRuleRunner::containItem - is true type({})", record.type);
            matchedType = trigger.type;
            return true;
        }
        CLOG_DEBUG(LogTag::Service, "EventRuleRunner::containItem - is false type({})", record.type);
        // No later trigger is tried, even if it would take this source. The manager's index is
        // built on the same rule.
        return false;
    }
    return false;
}

// The alarm id is derived as in EventRuleManager::offer; the two must stay in step.
bool EventRuleRunner::containItem(const EventRuleTrigger& trigger, const EventLog& record)
{
    if (trigger.isAllItem)
        return true;
    EventRuleItemRecord key;
    key.isDevice = record.isDevice;
    key.isChannel = record.isChannel;
    key.deviceID = record.deviceID;
    key.channelID = record.channelID;
    if (record.type == "NetworkAlarmInput") {
        key.isAlarm = true;
        key.alarmID = "1";
    } else if (record.type == "AlarmInput") {
        key.isAlarm = true;
        auto systemID = record.sourceParameters.find("SystemID");
        if (systemID != record.sourceParameters.end())
            key.alarmID = systemID->second;
    }
    // The set orders by the four ids only, so a lookup ignores the flags.
    return trigger.items.find(key) != trigger.items.end();
}

// With several triggers, the rule fires when as many categories as it has triggers have been seen
// and the oldest of their times is recent enough. The times are kept after firing, so a further
// record inside the window fires the rule again.
bool EventRuleRunner::containInterval(const EventLog& record)
{
    if (m_eventRule.events.size() == 1)
        return true;
    // Stored even when the result is false, because this record may be the one a later record of
    // another category is waiting for.
    m_lastEventTimes[EventRuleTriggerTable::CategoryOfType(record.type)] = record.serviceUtcTimeMsec;
    if (m_lastEventTimes.size() < m_eventRule.events.size())
        return false;

    const std::int64_t mostRecent = record.serviceUtcTimeMsec;
    // Starting from the record's own time keeps the elapsed time from going negative.
    std::int64_t oldest = mostRecent;
    for (const auto& [category, time] : m_lastEventTimes)
        oldest = std::min(oldest, time);
    const std::int64_t elapsed = mostRecent - oldest;
    CLOG_DEBUG(LogTag::Service, "EventRuleRunner::containInterval - mostrecenttime({}),oldesttime({}),elapsedTime({})",
               mostRecent, oldest, elapsed);
    // waitingTime is in seconds, the times in milliseconds. With a waitingTime of 10, records at
    // 5000 and 14999 are 9999 apart and fire; at 5000 and 15000 they do not.
    return elapsed < m_eventRule.waitingTime * 1000;
}

} // namespace Corvane::Core
