#include "EventRuleEngine.h"

#include "LogRecordID.h"

#include <Events/DeviceAlarmEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Log.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>

namespace Corvane::Core {

namespace {

constexpr int DeviceStatusEventId = 1;
constexpr int DeviceAlarmEventId = 4;
// A status that reports no connection change.
constexpr std::int32_t UnprocessedDeviceStatus = 5;

} // namespace

EventRuleManager::EventRuleManager(EventScheduleLookup schedules, EventRuleClock clock)
    : m_schedules(std::move(schedules))
    , m_clock(clock ? std::move(clock) : EventRuleClock(&SystemUtcTimeMsec))
{
}

void EventRuleManager::SetEventRules(const std::map<std::string, EventRule>& rules)
{
    CLOG_DEBUG(LogTag::Service, "EventRuleManager::SetEventRules - size = {}", rules.size());
    for (const auto& [id, rule] : rules)
        SaveEventRule(rule);
}

void EventRuleManager::SaveEventRule(const EventRule& rule)
{
    CLOG_DEBUG(LogTag::Service, "EventRuleManager::SaveEventRule - eventRuleID({}),Name({})", rule.eventRuleID,
               rule.name);
    auto runner = std::make_shared<EventRuleRunner>(rule, m_schedules, m_clock);
    runner->m_alertAlarmActionHandler = m_alertAlarmActionHandler;
    runner->m_alarmOutputActionHandler = m_alarmOutputActionHandler;
    runner->m_layoutChangeActionHandler = m_layoutChangeActionHandler;
    runner->m_emailActionHandler = m_emailActionHandler;
    m_runners[rule.eventRuleID] = std::move(runner);
    m_index.reset();
}

void EventRuleManager::RemoveEventRule(const std::vector<std::string>& ruleIDs)
{
    CLOG_DEBUG(LogTag::Service, "EventRuleManager::RemoveEventRule - size = {}", ruleIDs.size());
    for (const auto& id : ruleIDs)
        m_runners.erase(id);
    m_index.reset();
}

std::shared_ptr<const EventRuleManager::RuleIndex> EventRuleManager::index()
{
    if (m_index)
        return m_index;
    auto built = std::make_shared<RuleIndex>();
    for (const auto& [id, runner] : m_runners) {
        const EventRule& rule = runner->Rule();
        // A disabled rule turns every record away.
        if (!rule.isEnabled)
            continue;
        // The record types any trigger of the rule matches, each once.
        std::set<std::string> types;
        for (const auto& trigger : rule.events)
            for (auto& type : EventRuleTriggerTable::TypesOfTrigger(trigger.type))
                types.insert(std::move(type));
        for (const auto& type : types) {
            TypeRules& rules = (*built)[type];
            auto slot = std::find(rules.scheduleIDs.begin(), rules.scheduleIDs.end(), rule.scheduleID);
            if (slot == rules.scheduleIDs.end())
                slot = rules.scheduleIDs.insert(slot, rule.scheduleID);
            rules.rules.push_back({runner, static_cast<std::size_t>(slot - rules.scheduleIDs.begin())});
        }
    }
    m_index = std::move(built);
    return m_index;
}

void EventRuleManager::offer(const std::shared_ptr<EventLog>& record)
{
    const auto current = index();
    const auto found = current->find(record->type);
    if (found == current->end())
        return;
    const TypeRules& rules = found->second;

    // Each schedule these rules use is looked up once. Rule sets use a
    // handful of schedules; beyond what the array holds, a schedule is
    // decided again for each of its rules.
    constexpr std::size_t Remembered = 16;
    std::array<bool, Remembered> inside{};
    int weekHour = -2; // -2: not computed yet
    const auto decide = [&](std::size_t slot) {
        const std::string& scheduleID = rules.scheduleIDs[slot];
        std::optional<std::string> schedule;
        if (m_schedules)
            schedule = m_schedules(scheduleID);
        if (!schedule) {
            // A schedule id that is not stored never fires: a rule must not
            // act around the clock because its schedule went missing.
            CLOG_DEBUG(LogTag::Service, "EventRuleManager::offer - no schedule({}) for type({})", scheduleID,
                       record->type);
            return false;
        }
        if (weekHour == -2)
            weekHour = EventRuleRunner::WeekHourIndex(record->serviceUtcTimeMsec);
        return EventRuleRunner::ScheduleActive(*schedule, weekHour);
    };
    bool any = rules.scheduleIDs.size() > Remembered;
    for (std::size_t slot = 0; slot < rules.scheduleIDs.size() && slot < Remembered; ++slot) {
        inside[slot] = decide(slot);
        any = any || inside[slot];
    }
    // Every rule watching this type is outside its schedule.
    if (!any)
        return;
    for (const auto& entry : rules.rules) {
        const bool active = entry.schedule < Remembered ? inside[entry.schedule] : decide(entry.schedule);
        if (active)
            entry.runner->ProcessInSchedule(record);
    }
}

std::shared_ptr<EventLog> EventRuleManager::AlarmRecord(const ::Corvane::Device::DeviceAlarmEvent& alarm)
{
    // An alarm that ends is of no interest, except the two whose end is an
    // event of its own.
    if (!alarm.data && alarm.type != "Videoloss.End" && alarm.type != "Tracking.End")
        return nullptr;
    auto record = std::make_shared<EventLog>();
    record->eventLogID = NewLogRecordID();
    record->serviceUtcTimeMsec = alarm.serviceUtcTimeMsec;
    record->deviceUtcTimeMsec = alarm.deviceUtcTimeMsec;
    record->type = alarm.type;
    record->deviceID = alarm.deviceID;
    record->channelID = alarm.channelID;
    record->isStart = alarm.data;
    record->isDevice = alarm.isDevice;
    record->isChannel = alarm.isChannel;
    record->sourceParameters = alarm.sourceParameters;
    record->dataParameters = alarm.dataParameters;
    return record;
}

void EventRuleManager::ProcessAlarmRecord(const std::shared_ptr<EventLog>& record)
{
    if (!record)
        return;
    if (m_eventLogHandler)
        m_eventLogHandler(record);
    offer(record);
}

void EventRuleManager::ProcessEvent(const std::shared_ptr<EventBase>& event)
{
    if (!event)
        return;
    if (event->EventTypeId() == DeviceAlarmEventId) {
        ProcessAlarmRecord(AlarmRecord(static_cast<const ::Corvane::Device::DeviceAlarmEvent&>(*event)));
        return;
    }
    if (event->EventTypeId() == DeviceStatusEventId) {
        const auto& status = static_cast<const ::Corvane::Device::DeviceStatusEvent&>(*event);
        if (status.deviceStatus.status == UnprocessedDeviceStatus)
            return;
        auto record = std::make_shared<EventLog>();
        record->eventLogID = NewLogRecordID();
        record->serviceUtcTimeMsec = m_clock();
        record->deviceUtcTimeMsec = 0;
        record->type = DeviceStatusRecordType(status.deviceStatus.status);
        record->isStart = true;
        record->isDevice = true;
        record->isChannel = false;
        record->deviceID = status.deviceID;
        CLOG_DEBUG(LogTag::Service, "EventRuleManager::ProcessEvent - DeviceStatusEventType : {}", record->type);
        if (!record->type.empty() && m_eventLogHandler)
            m_eventLogHandler(record);
        offer(record);
    }
}

void EventRuleManager::SetAlertAlarmActionHandler(AlertAlarmActionHandler handler)
{
    m_alertAlarmActionHandler = std::move(handler);
    for (auto& [id, runner] : m_runners)
        runner->m_alertAlarmActionHandler = m_alertAlarmActionHandler;
}

void EventRuleManager::SetAlarmOutputActionHandler(AlarmOutputActionHandler handler)
{
    m_alarmOutputActionHandler = std::move(handler);
    for (auto& [id, runner] : m_runners)
        runner->m_alarmOutputActionHandler = m_alarmOutputActionHandler;
}

void EventRuleManager::SetLayoutChangeActionHandler(LayoutChangeActionHandler handler)
{
    m_layoutChangeActionHandler = std::move(handler);
    for (auto& [id, runner] : m_runners)
        runner->m_layoutChangeActionHandler = m_layoutChangeActionHandler;
}

void EventRuleManager::SetEmailActionHandler(EmailActionHandler handler)
{
    m_emailActionHandler = std::move(handler);
    for (auto& [id, runner] : m_runners)
        runner->m_emailActionHandler = m_emailActionHandler;
}

void EventRuleManager::SetEventLogHandler(EventLogHandler handler)
{
    m_eventLogHandler = std::move(handler);
}

} // namespace Corvane::Core
