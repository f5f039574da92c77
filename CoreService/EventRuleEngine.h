#pragma once

// EventRuleManager: turns device alarms and device connection changes into
// event-log records, hands every record to the event-log handler and offers
// it to one runner per rule, in rule-id order. Every call but SetEventRules
// comes on the core's command strand (SetEventRules runs once at start,
// before any device is connected), so nothing here takes a lock.

#include "EventRuleEngineRunner.h"
#include "EventRuleEngineTypes.h"

#include <Events/EventBase.h>
#include <Records/EventRule.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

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

    void SetAlertAlarmActionHandler(AlertAlarmActionHandler handler);
    void SetAlarmOutputActionHandler(AlarmOutputActionHandler handler);
    void SetLayoutChangeActionHandler(LayoutChangeActionHandler handler);
    void SetEmailActionHandler(EmailActionHandler handler);
    void SetEventLogHandler(EventLogHandler handler);

    std::size_t RunnerCount() const { return m_runners.size(); }

private:
    void offer(const std::shared_ptr<EventLog>& record);

    std::map<std::string, std::shared_ptr<EventRuleRunner>> m_runners;
    EventScheduleLookup m_schedules;
    EventRuleClock m_clock;
    AlertAlarmActionHandler m_alertAlarmActionHandler;
    AlarmOutputActionHandler m_alarmOutputActionHandler;
    LayoutChangeActionHandler m_layoutChangeActionHandler;
    EmailActionHandler m_emailActionHandler;
    EventLogHandler m_eventLogHandler;
};

} // namespace Corvane::Core
