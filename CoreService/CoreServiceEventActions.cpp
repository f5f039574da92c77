// The actions of event rules. The rule engine does not act itself: when a
// rule fires it calls the handlers installed here at start. Each handler
// but the event log's copies its arguments and posts the action onto the
// command strand, bound
// weakly to the core, so the engine never waits for an action and an action
// posted before the core went away does nothing. Events raised by actions go
// straight to the current session: they are notifications for the viewer,
// not input for the event hub or the rule engine.

#include "CoreService.h"

#include "AlarmOutActionManager.h"
#include "EmailManager.h"
#include "EventRuleEngine.h"
#include "LogManager.h"
#include "UserSession.h"

#include <Events/CoreRuleEvents.h>
#include <Events/CoreServiceEvents.h>
#include <Log.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <WeakCallback.h>

#include <exception>
#include <typeinfo>

namespace Corvane::Core {

namespace {

// An exception that left a strand job would end the process; an action that
// fails is logged and dropped instead.
template <class Body>
void RunGuarded(const char* action, Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        CLOG_ERROR(LogTag::Service, "Event Action {} failed: {}", action, e.what());
    } catch (...) {
        CLOG_ERROR(LogTag::Service, "Event Action {} failed", action);
    }
}

} // namespace

// ---- installing the handlers ------------------------------------------------------------------

void CoreService::SetAlertAlarmAction()
{
    auto self = shared_from_this();
    m_eventRuleManager->SetAlertAlarmActionHandler(weak_callback(
        self, [this](const std::int64_t& utcTimeMsec, const std::int64_t& deviceUtcTimeMsec,
                     const std::string& ruleName, const EventRule::AlertAlarmAction& action) {
            postToCommandStrand([this, utcTimeMsec, deviceUtcTimeMsec, ruleName, action] {
                RunGuarded("AlertAlarm",
                           [&] { runAlertAlarmAction(utcTimeMsec, deviceUtcTimeMsec, ruleName, action); });
            });
        }));
}

void CoreService::SetAlarmOutputAction()
{
    auto self = shared_from_this();
    m_alarmOutActionManager->SetAlarmOutputSwitchHandler(
        weak_callback(self, [this](const std::string& deviceID, const std::string& alarmOutputID, bool on) {
            postToCommandStrand([this, deviceID, alarmOutputID, on] {
                RunGuarded("AlarmOutput Control", [&] { runAlarmOutputSwitch(deviceID, alarmOutputID, on); });
            });
        }));
    m_eventRuleManager->SetAlarmOutputActionHandler(
        weak_callback(self, [this](const std::string& eventRuleID, const EventRule::AlarmOutputAction& action) {
            postToCommandStrand([this, eventRuleID, action] {
                RunGuarded("AlarmOutput", [&] { runAlarmOutputAction(eventRuleID, action); });
            });
        }));
}

void CoreService::SetEventLogAction()
{
    auto self = shared_from_this();
    // The rule engine calls this on the command strand while it handles the
    // alarm, so the record is logged and shown right there instead of in a
    // strand job of its own: one post fewer per alarm halves the strand's
    // load under an alarm storm. The panel event still reaches the session
    // before any action of a rule the alarm fires, as those are posted.
    m_eventRuleManager->SetEventLogHandler(weak_callback(self, [this](const std::shared_ptr<EventLog>& record) {
        RunGuarded("EventLog", [&] { runEventLogAction(record); });
    }));
}

void CoreService::SetLayoutChangeAction()
{
    auto self = shared_from_this();
    m_eventRuleManager->SetLayoutChangeActionHandler(
        weak_callback(self, [this](const EventRule::LayoutChangeAction& action) {
            postToCommandStrand([this, action] { RunGuarded("LayoutChange", [&] { runLayoutChangeAction(action); }); });
        }));
}

void CoreService::SetEmailAction()
{
    auto self = shared_from_this();
    m_eventRuleManager->SetEmailActionHandler(
        weak_callback(self, [this](const std::shared_ptr<EventLog>& record, const EventRule::EmailAction& action,
                                   const std::string& ruleName, const std::string& triggerType) {
            postToCommandStrand([this, record, action, ruleName, triggerType] {
                RunGuarded("Email", [&] { runEmailAction(record, action, ruleName, triggerType); });
            });
        }));
}

// ---- the actions, on the command strand ---------------------------------------------------------

void CoreService::publishActionEvent(const std::shared_ptr<EventBase>& event)
{
    if (m_userSession)
        m_userSession->ProcessEvent(event);
}

void CoreService::runEventLogAction(const std::shared_ptr<EventLog>& record)
{
    if (!record)
        return;
    // Channel events go to the event log and the event panel; everything
    // else (device power, storage, connection ...) to the system log and the
    // system-alarm panel.
    // An alarm's record lives in the panel event made with it on the
    // device's thread (processEvent): that event is shown as it is.
    if (m_alarmPanel) {
        const EventLog* shown = nullptr;
        // The hub makes exactly these two types (a type compare, not a
        // hierarchy search).
        const std::type_info& type = typeid(*m_alarmPanel);
        if (record->isChannel) {
            if (type == typeid(ShowEventPanelEvent))
                shown = &static_cast<const ShowEventPanelEvent&>(*m_alarmPanel).eventLog;
        } else if (type == typeid(ShowSystemAlarmPanelEvent)) {
            shown = &static_cast<const ShowSystemAlarmPanelEvent&>(*m_alarmPanel).eventLog;
        }
        if (shown == record.get()) {
            if (m_logManager) {
                if (record->isChannel)
                    m_logManager->AddEventLog(record);
                else
                    m_logManager->AddSystemLog(record);
            }
            publishActionEvent(m_alarmPanel);
            return;
        }
    }
    if (record->isChannel) {
        if (m_logManager)
            m_logManager->AddEventLog(record);
        auto event = std::make_shared<ShowEventPanelEvent>();
        event->serviceUtcTimeMsec = record->serviceUtcTimeMsec;
        event->value = 0;
        event->eventLog = *record;
        publishActionEvent(event);
    } else {
        if (m_logManager)
            m_logManager->AddSystemLog(record);
        auto event = std::make_shared<ShowSystemAlarmPanelEvent>();
        event->serviceUtcTimeMsec = record->serviceUtcTimeMsec;
        event->value = 0;
        event->eventLog = *record;
        publishActionEvent(event);
    }
}

void CoreService::runAlertAlarmAction(std::int64_t utcTimeMsec, std::int64_t deviceUtcTimeMsec,
                                      const std::string& ruleName, const EventRule::AlertAlarmAction& action)
{
    auto event = std::make_shared<PriorityAlarmEvent>();
    // The viewer reads the duration as a 32-bit count of seconds.
    event->alarmDurationSeconds = static_cast<std::int32_t>(action.intervalSeconds);
    event->ruleName = ruleName;
    event->utcTimeMsec = utcTimeMsec;
    event->deviceUtcTimeMsec = deviceUtcTimeMsec;
    if (!action.items.empty()) {
        const EventRuleItemRecord& first = *action.items.begin();
        event->deviceID = first.deviceID;
        event->channelID = first.channelID;
    }
    publishActionEvent(event);
}

void CoreService::runAlarmOutputAction(const std::string& eventRuleID, const EventRule::AlarmOutputAction& action)
{
    CLOG_INFO(LogTag::Service, "Event Action AlarmOutput : eventRuleID({})", eventRuleID);
    if (m_alarmOutActionManager)
        m_alarmOutActionManager->AddAction(eventRuleID, action);
}

void CoreService::runAlarmOutputSwitch(const std::string& deviceID, const std::string& alarmOutputID, bool on)
{
    auto request = std::make_shared<Corvane::Device::DeviceSetAlarmOutputRequest>();
    request->deviceID = deviceID;
    request->alarmOutputID = alarmOutputID;
    request->on = on;
    CLOG_INFO(LogTag::Service, "Event Action AlarmOutput Control: deviceID({}),alarmOutputID({}),on({})", deviceID,
              alarmOutputID, on);
    // Not awaited: a device that refuses leaves its output as it is, and the
    // countdown still ends the action in time.
    switchAlarmOutputForRule(request);
}

void CoreService::runLayoutChangeAction(const EventRule::LayoutChangeAction& action)
{
    auto event = std::make_shared<OpenLayoutEvent>();
    event->layoutID = action.layoutID;
    CLOG_DEBUG(LogTag::Service, "Event Action LayoutChange : layoutID({})", action.layoutID);
    publishActionEvent(event);
}

void CoreService::runEmailAction(const std::shared_ptr<EventLog>& record, const EventRule::EmailAction& action,
                                 const std::string& ruleName, const std::string& triggerType)
{
    auto event = std::make_shared<EmailEvent>();
    event->items = action.items;
    if (m_emailQueue) {
        m_emailQueue(record, action.items, ruleName, triggerType);
    } else if (EmailManager* manager = EmailManager::Instance()) {
        // None while the application closes down: nothing is queued then.
        manager->UpdateEmailMessage(record, action.items, ruleName, triggerType);
    }
    publishActionEvent(event);
}

} // namespace Corvane::Core
