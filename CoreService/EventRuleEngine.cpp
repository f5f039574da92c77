#include "EventRuleEngine.h"

#include <Events/DeviceAlarmEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Log.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace Corvane::Core {

namespace {

constexpr int DeviceStatusEventId = 1;
constexpr int DeviceAlarmEventId = 4;
// A status that reports no connection change.
constexpr std::int32_t UnprocessedDeviceStatus = 5;

std::string NewRecordID()
{
    thread_local boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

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
}

void EventRuleManager::RemoveEventRule(const std::vector<std::string>& ruleIDs)
{
    CLOG_DEBUG(LogTag::Service, "EventRuleManager::RemoveEventRule - size = {}", ruleIDs.size());
    for (const auto& id : ruleIDs)
        m_runners.erase(id);
}

void EventRuleManager::offer(const std::shared_ptr<EventLog>& record)
{
    for (const auto& [id, runner] : m_runners)
        runner->ProcessEvent(record);
}

void EventRuleManager::ProcessEvent(const std::shared_ptr<EventBase>& event)
{
    if (!event)
        return;
    if (event->EventTypeId() == DeviceAlarmEventId) {
        const auto& alarm = static_cast<const ::Corvane::Device::DeviceAlarmEvent&>(*event);
        // An alarm that ends is of no interest, except the two whose end is
        // an event of its own.
        if (!alarm.data && alarm.type != "Videoloss.End" && alarm.type != "Tracking.End")
            return;
        auto record = std::make_shared<EventLog>();
        record->eventLogID = NewRecordID();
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
        if (m_eventLogHandler)
            m_eventLogHandler(record);
        offer(record);
        return;
    }
    if (event->EventTypeId() == DeviceStatusEventId) {
        const auto& status = static_cast<const ::Corvane::Device::DeviceStatusEvent&>(*event);
        if (status.deviceStatus.status == UnprocessedDeviceStatus)
            return;
        auto record = std::make_shared<EventLog>();
        record->eventLogID = NewRecordID();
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
