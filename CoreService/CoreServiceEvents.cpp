// The core's event hub. Every event the core publishes or a device client
// reports enters through processEvent and is handled on the command strand,
// in call order: device state goes into the database caches, device status
// and alarms feed the rule engine, and everything but device alarms goes on
// to the current user session. Events wait in an inbox that one strand job
// drains at a time (CoreEventInbox.h), not in a strand job each.

#include "CoreService.h"

#include "EventRuleEngine.h"
#include "RecordBlockPool.h"
#include "UserSession.h"
#include "database/DatabaseManager.h"

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreServiceEvents.h>
#include <Events/DeviceAlarmEvent.h>
#include <Events/DeviceProfileInfoEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Events/Z4DeviceConnectionTypeChangeEvent.h>
#include <Log.h>
#include <WeakCallback.h>

#include <boost/asio/post.hpp>

#include <exception>
#include <memory>
#include <thread>

namespace Corvane::Core {

namespace {

enum DeviceEventId : int {
    DeviceStatusEventId = 1,
    ChannelStatusEventId = 2,
    DeviceAlarmEventId = 4,
    DeviceProfileInfoEventId = 6,
    Z4DeviceConnectionTypeChangeEventId = 9,
};

// How often a device thread gives way to a strand that is far behind.
constexpr int GiveWayTurns = 64;

// The panel event of an alarm's record with the record inside it: the
// record the logs and the rules get and the one the session shows are one
// object, made once, instead of a record and a copy in the panel event.
// Its memory comes from the record pool (RecordBlockPool.h).
template <class Panel>
std::shared_ptr<EventBase> PanelWithRecord(const Corvane::Device::DeviceAlarmEvent& alarm,
                                           std::shared_ptr<EventLog>& record)
{
    auto panel = std::allocate_shared<Panel>(RecordBlockAllocator<Panel>());
    if (!EventRuleManager::FillAlarmRecord(alarm, panel->eventLog))
        return nullptr;
    panel->serviceUtcTimeMsec = panel->eventLog.serviceUtcTimeMsec;
    panel->value = 0;
    record = std::shared_ptr<EventLog>(panel, &panel->eventLog);
    return panel;
}

} // namespace

void CoreService::processEvent(const std::shared_ptr<EventBase>& event)
{
    if (!event)
        return;
    // A device alarm's event-log record (and its id) is built here, on the
    // device's thread, so that an alarm storm spreads that work over the
    // device threads instead of queueing it on the strand; so is the panel
    // event that will show it (channel alarms go to the event panel, the
    // others to the system-alarm panel, as runEventLogAction routes them).
    std::shared_ptr<EventLog> record;
    std::shared_ptr<EventBase> panel;
    if (event->EventTypeId() == DeviceAlarmEventId) {
        try {
            const auto& alarm = static_cast<const Corvane::Device::DeviceAlarmEvent&>(*event);
            if (EventRuleManager::OfInterest(alarm))
                panel = alarm.isChannel ? PanelWithRecord<ShowEventPanelEvent>(alarm, record)
                                        : PanelWithRecord<ShowSystemAlarmPanelEvent>(alarm, record);
        } catch (const std::exception& e) {
            CLOG_ERROR(LogTag::Service, "CoreService::processEvent failed. EventType={} Error={}",
                       event->EventTypeName(), e.what());
            return;
        }
    }
    // Always queued, even from the strand itself: an event raised by a
    // handler is processed after that handler has returned. Only an event
    // that finds no drain scheduled posts one (CoreEventInbox.h).
    m_eventInbox.Push({event, std::move(record), std::move(panel)}, [this] { postDrain(DrainFor::Event); });
    // Flow control in a storm: a device thread that finds the strand far
    // behind gives the processor away for a few turns before it goes on to
    // read its next event, so the strand gets it and the backlog (and every
    // event's wait) stays short; nothing is dropped. Turns, not a sleep
    // until the strand has caught up: waking the sleepers cost the strand
    // more than it gained. Not on the strand itself, which is the one that
    // shortens the backlog.
    for (int turn = 0; turn < GiveWayTurns && m_eventInbox.Crowded(); ++turn) {
        if (m_commandStrand.running_in_this_thread())
            break;
        std::this_thread::yield();
    }
}

void CoreService::postDrain(DrainFor reason)
{
    auto owner = weak_from_this();
    if (owner.expired()) {
        if (reason == DrainFor::Event)
            throw std::bad_weak_ptr();
        // A job for a core that no std::shared_ptr holds any more (its
        // destructor's Stop waits for its jobs on the strand), or a drain
        // that goes on with one: bound to the core itself, as such a job
        // was posted before there was an inbox. The core outlives the jobs
        // it waits for, and Stop stops the strand's pool before any member
        // goes.
        boost::asio::post(m_commandStrand, [this] { drainEvents(); });
        return;
    }
    auto drain = [this] { drainEvents(); };
    boost::asio::post(m_commandStrand,
                      weak_callback_details<std::shared_ptr<CoreService>, decltype(drain)>{std::move(owner), drain});
}

void CoreService::drainEvents()
{
    m_eventInbox.Drain(
        [this](CoreEventInbox::Entry& entry) {
            if (entry.event->EventTypeId() == DeviceAlarmEventId)
                processAlarmOnStrand(entry.event, entry.record, std::move(entry.panel));
            else
                processEventOnStrand(entry.event);
            if (m_eventHandledObserver)
                m_eventHandledObserver(entry.event);
        },
        [this] { postDrain(DrainFor::Drain); });
}

void CoreService::processAlarmOnStrand(const std::shared_ptr<EventBase>& event,
                                       const std::shared_ptr<EventLog>& record, std::shared_ptr<EventBase> panel)
{
    try {
        CLOG_DEBUG(LogTag::Service, "CoreService::processEvent!! EventType={}", event->EventTypeName());
        if (m_eventObserver)
            m_eventObserver(event);
        // Alarms reach the viewer only through what the rules make of them.
        // The event-log action the rule manager calls first shows the panel
        // event made with the record rather than a copy (runEventLogAction).
        m_alarmPanel = std::move(panel);
        m_eventRuleManager->ProcessAlarmRecord(record);
        m_alarmPanel.reset();
    } catch (const std::exception& e) {
        m_alarmPanel.reset();
        CLOG_ERROR(LogTag::Service, "CoreService::processEvent failed. EventType={} Error={}", event->EventTypeName(),
                   e.what());
    }
}

void CoreService::processEventOnStrand(const std::shared_ptr<EventBase>& event)
{
    try {
        CLOG_DEBUG(LogTag::Service, "CoreService::processEvent!! EventType={}", event->EventTypeName());
        if (m_eventObserver)
            m_eventObserver(event);

        switch (event->EventTypeId()) {
        case DeviceStatusEventId:
            if (auto status = std::dynamic_pointer_cast<Corvane::Device::DeviceStatusEvent>(event)) {
                // The rules see the status before the cache takes it.
                m_eventRuleManager->ProcessEvent(event);
                m_databaseManager->SaveDeviceStatus(status->deviceStatus);
                if (status->profileInfo) {
                    m_databaseManager->SaveDeviceProfileInfo(*status->profileInfo);
                    // The viewer gets the stored name and channel settings,
                    // not what the device reported; the profiles stay in the
                    // cache.
                    if (status->device)
                        m_databaseManager->UpdateDeviceName(*status->device, *status->profileInfo);
                    status->profileInfo.reset();
                }
            }
            break;
        case DeviceProfileInfoEventId:
            if (auto profile = std::dynamic_pointer_cast<Corvane::Device::DeviceProfileInfoEvent>(event))
                m_databaseManager->SaveDeviceProfileInfo(profile->profileInfo);
            break;
        case ChannelStatusEventId:
            if (auto channels = std::dynamic_pointer_cast<Corvane::Device::ChannelStatusEvent>(event))
                m_databaseManager->UpdateChannelStatus(channels->deviceID, channels->channelStatus);
            break;
        case DeviceAlarmEventId:
            // Alarms reach the viewer only through what the rules make of them.
            m_eventRuleManager->ProcessEvent(event);
            return;
        case Z4DeviceConnectionTypeChangeEventId:
            if (auto change = std::dynamic_pointer_cast<Corvane::Device::Z4DeviceConnectionTypeChangeEvent>(event))
                m_databaseManager->SaveDevice(change->device);
            break;
        default:
            break;
        }

        if (m_userSession)
            m_userSession->ProcessEvent(event);
    } catch (const std::exception& e) {
        CLOG_ERROR(LogTag::Service, "CoreService::processEvent failed. EventType={} Error={}", event->EventTypeName(),
                   e.what());
    }
}

} // namespace Corvane::Core
