/*
 * Turns device alarms and device status changes into event-log records and decides which rule
 * runners get each one. ProcessEvent builds the record, the event-log handler sees it first, and
 * offer then looks its type up in an index of the enabled rules, narrows those by source and
 * schedule, and calls ProcessMatched on the runners that are left. Saving or removing a rule drops
 * the index, and the next record offered rebuilds it from m_runners. The action handlers are kept
 * in the manager and copied into the runners, so they may be set before or after the rules.
 */
#include "EventRuleEngine.h"

#include "LogRecordID.h"

#include <Events/DeviceAlarmEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Log.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Core {

namespace {

// ProcessEvent chooses its static_cast by these ids, so each must stay the EventTypeId() of the
// event class it is cast to.
constexpr int DeviceStatusEventId = 1;
constexpr int DeviceAlarmEventId = 4;
// A status that reports no connection change.
constexpr std::int32_t UnprocessedDeviceStatus = 5;

// Returned by reference because offer keeps a pointer to the alarm id while it looks up the
// source; a temporary would be gone by then.
const std::string& EmptyText()
{
    static const std::string text;
    return text;
}

// The alarm id of a network alarm input's records (a device has one).
const std::string& NetworkAlarmID()
{
    // EventRuleRunner::containItem uses the same value for its lookup key. Change both together,
    // or the index and the runner disagree on which rules list the source.
    static const std::string text = "1";
    return text;
}

} // namespace

// An empty clock falls back to the system's UTC time. The same clock and schedule lookup are
// passed on to each runner that SaveEventRule creates.
EventRuleManager::EventRuleManager(EventScheduleLookup schedules, EventRuleClock clock)
    : m_schedules(std::move(schedules))
    , m_clock(clock ? std::move(clock) : EventRuleClock(&SystemUtcTimeMsec))
{
}

// Adds to or replaces what is there: a rule already held but absent from the given map keeps its
// runner. Runners are keyed by the rule's own eventRuleID, not by the map's key.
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
    // A new runner starts without handlers, and the setters reach only the runners that exist when
    // they are called, so the current ones are copied here.
    runner->m_alertAlarmActionHandler = m_alertAlarmActionHandler;
    runner->m_alarmOutputActionHandler = m_alarmOutputActionHandler;
    runner->m_layoutChangeActionHandler = m_layoutChangeActionHandler;
    runner->m_emailActionHandler = m_emailActionHandler;
    m_runners[rule.eventRuleID] = std::move(runner);
    // The index holds the old runner by shared pointer. Without the reset, records would go on
    // reaching the replaced rule.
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
    // Still valid, because SaveEventRule and RemoveEventRule, which change m_runners, both reset
    // it.
    if (m_index)
        return m_index;
    auto built = std::make_shared<RuleIndex>();
    for (const auto& [id, runner] : m_runners) {
        const EventRule& rule = runner->Rule();
        // A disabled rule turns every record away.
        if (!rule.isEnabled)
            continue;
        // The record types any trigger of the rule matches, each once, with
        // the first trigger that matches it: the runner decides by that one.
        std::map<std::string, std::size_t> types;
        // emplace leaves an existing key alone, so the lowest trigger number wins: if triggers 0
        // and 2 both match a type, 0 is stored.
        for (std::size_t t = 0; t < rule.events.size(); ++t)
            for (auto& type : EventRuleTriggerTable::TypesOfTrigger(rule.events[t].type))
                types.emplace(std::move(type), t);
        for (const auto& [type, trigger] : types) {
            TypeRules& rules = (*built)[type];
            // Gives each distinct schedule one slot: rules with schedules A, B, A get slots 0, 1
            // and 0. The iterator returned by insert is used because the old one may be invalid
            // after the vector grows.
            auto slot = std::find(rules.scheduleIDs.begin(), rules.scheduleIDs.end(), rule.scheduleID);
            if (slot == rules.scheduleIDs.end())
                slot = rules.scheduleIDs.insert(slot, rule.scheduleID);
            // Rules are visited in rule-id order and the position is always the current end, so
            // every position list built below is ascending. The merge in offer depends on that.
            const std::size_t position = rules.rules.size();
            rules.rules.push_back({runner, static_cast<std::size_t>(slot - rules.scheduleIDs.begin()), trigger});
            // Only this trigger's sources count. If trigger 0 lists device A and trigger 1 of the
            // same type takes any source, a record from device B must not fire the rule, because
            // containEvent also stops at the first trigger of the type.
            const EventRuleTrigger& decisive = rule.events[trigger];
            if (decisive.isAllItem) {
                rules.anySource.push_back(position);
                continue;
            }
            // A record's source never names a service, so an item that does
            // matches nothing.
            for (const EventRuleItemRecord& item : decisive.items)
                if (item.serviceID.empty())
                    rules.listFor(item.deviceID, item.channelID, item.alarmID).push_back(position);
        }
    }
    // An item set holds each source once, so no list repeats a rule.
    m_index = std::move(built);
    return m_index;
}

// Mixes the three ids so that their order matters. Different sources may still share a value, so
// listFor and listed compare the full texts afterwards, and both must use this same function.
std::size_t EventRuleManager::SourceHash(const std::string& deviceID, const std::string& channelID,
                                         const std::string& alarmID)
{
    const std::hash<std::string_view> hash;
    std::size_t seed = hash(deviceID);
    for (const std::string* text : {&channelID, &alarmID})
        seed ^= hash(*text) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed;
}

// Finds or creates the position list of one source. The reference is good only until the next
// call, since adding another source to the same bucket can move its elements; index() therefore
// appends at once.
std::vector<std::size_t>& EventRuleManager::TypeRules::listFor(const std::string& deviceID,
                                                               const std::string& channelID,
                                                               const std::string& alarmID)
{
    auto& sources = bySource[SourceHash(deviceID, channelID, alarmID)];
    for (SourceRules& source : sources)
        if (source.deviceID == deviceID && source.channelID == channelID && source.alarmID == alarmID)
            return source.positions;
    sources.push_back({deviceID, channelID, alarmID, {}});
    return sources.back().positions;
}

// The read-only counterpart of listFor: an unknown source gives null and adds nothing, as the
// index is shared and const once built.
const std::vector<std::size_t>* EventRuleManager::TypeRules::listed(const std::string& deviceID,
                                                                    const std::string& channelID,
                                                                    const std::string& alarmID) const
{
    // Spares hashing three texts when all rules of the type take any source.
    if (bySource.empty())
        return nullptr;
    const auto found = bySource.find(SourceHash(deviceID, channelID, alarmID));
    if (found == bySource.end())
        return nullptr;
    for (const SourceRules& source : found->second)
        if (source.deviceID == deviceID && source.channelID == channelID && source.alarmID == alarmID)
            return &source.positions;
    return nullptr;
}

void EventRuleManager::offer(const std::shared_ptr<EventLog>& record)
{
    // This local pointer keeps the index and its runners alive if a handler changes the rules
    // during the loop. The record is then finished with the old rules, and the next one gets a new
    // index.
    const auto current = index();
    const auto found = current->find(record->type);
    if (found == current->end())
        return;
    const TypeRules& rules = found->second;

    // The record's source as a runner compares it with a trigger's items.
    const std::string* alarmID = &EmptyText();
    const std::string_view type = record->type;
    if (type == "NetworkAlarmInput") {
        alarmID = &NetworkAlarmID();
    } else if (type == "AlarmInput") {
        // Without a "SystemID" the alarm id stays empty, so only items with an empty alarm id can
        // match.
        const auto systemID = record->sourceParameters.find("SystemID");
        if (systemID != record->sourceParameters.end())
            alarmID = &systemID->second;
    }
    const std::vector<std::size_t>* listed = rules.listed(record->deviceID, record->channelID, *alarmID);
    // No rule can fire for this source, so no schedule is looked up and no local time computed.
    if (rules.anySource.empty() && !listed)
        return;

    // Each schedule these rules use is decided once, when a rule first
    // needs it. Rule sets use a handful of schedules; beyond what the array
    // holds, a schedule is decided again for each of its rules.
    constexpr std::size_t Remembered = 16;
    std::array<signed char, Remembered> inside; // -1: not decided yet
    inside.fill(-1);
    int weekHour = -2; // -2: not computed yet
    const auto decide = [&](std::size_t slot) {
        const std::string& scheduleID = rules.scheduleIDs[slot];
        const std::string* schedule = m_schedules ? m_schedules(scheduleID) : nullptr;
        if (!schedule) {
            // A schedule id that is not stored never fires: a rule must not
            // act around the clock because its schedule went missing.
            CLOG_DEBUG(LogTag::Service, "EventRuleManager::offer - no schedule({}) for type({})", scheduleID,
                       record->type);
            return false;
        }
        // Computed only once a stored schedule is found. The marker is -2 because -1 is a real
        // result, meaning that the local time could not be determined.
        if (weekHour == -2)
            weekHour = weekHourOf(record->serviceUtcTimeMsec);
        return EventRuleRunner::ScheduleActive(*schedule, weekHour);
    };
    const auto active = [&](std::size_t slot) {
        if (slot >= Remembered)
            return decide(slot);
        if (inside[slot] < 0)
            inside[slot] = decide(slot) ? 1 : 0;
        return inside[slot] == 1;
    };
    const auto run = [&](std::size_t position) {
        const TypeRules::Entry& entry = rules.rules[position];
        if (active(entry.schedule))
            entry.runner->ProcessMatched(record, entry.trigger);
    };
    // The two ascending lists merged: rule-id order.
    static const std::vector<std::size_t> None;
    const std::vector<std::size_t>& any = rules.anySource;
    const std::vector<std::size_t>& some = listed ? *listed : None;
    std::size_t a = 0;
    std::size_t b = 0;
    // Takes the smaller head each time: any {0, 3} and some {1, 2} run as 0, 1, 2, 3. index() puts
    // a rule in one list or the other, so none runs twice.
    while (a < any.size() || b < some.size()) {
        if (b == some.size() || (a < any.size() && any[a] < some[b]))
            run(any[a++]);
        else
            run(some[b++]);
    }
}

// Must be called on the strand, as it updates the remembered second without a lock.
int EventRuleManager::weekHourOf(std::int64_t utcTimeMsec)
{
    // A storm's records come within the same second by the hundred; the
    // local time of one second is what it was a moment ago.
    std::int64_t second = utcTimeMsec / 1000;
    // Division truncates toward zero, so times before 1970 are rounded down by hand: -1 ms gives
    // second -1, not 0.
    if (utcTimeMsec % 1000 < 0)
        --second;
    // The flag is needed because 0 is a valid second and also the initial value of
    // m_weekHourSecond.
    if (!m_weekHourKnown || second != m_weekHourSecond) {
        m_weekHour = EventRuleRunner::WeekHourIndex(utcTimeMsec);
        m_weekHourSecond = second;
        m_weekHourKnown = true;
    }
    return m_weekHour;
}

bool EventRuleManager::OfInterest(const ::Corvane::Device::DeviceAlarmEvent& alarm)
{
    // An alarm that ends is of no interest, except the two whose end is an
    // event of its own.
    return alarm.data || alarm.type == "Videoloss.End" || alarm.type == "Tracking.End";
}

// The null result may go straight into ProcessAlarmRecord, which ignores it; ProcessEvent relies
// on this.
std::shared_ptr<EventLog> EventRuleManager::AlarmRecord(const ::Corvane::Device::DeviceAlarmEvent& alarm)
{
    if (!OfInterest(alarm))
        return nullptr;
    auto record = std::make_shared<EventLog>();
    FillAlarmRecord(alarm, *record);
    return record;
}

bool EventRuleManager::FillAlarmRecord(const ::Corvane::Device::DeviceAlarmEvent& alarm, EventLog& record)
{
    if (!OfInterest(alarm))
        return false;
    // Taken after the interest check, so an alarm that is turned away uses up no record id.
    record.eventLogID = NewLogRecordID();
    record.serviceUtcTimeMsec = alarm.serviceUtcTimeMsec;
    record.deviceUtcTimeMsec = alarm.deviceUtcTimeMsec;
    record.type = alarm.type;
    record.isService = false;
    // The caller may pass a record used before, so fields for which the alarm has no value are
    // reset here instead of being left as they were.
    record.serviceID.clear();
    record.deviceID = alarm.deviceID;
    record.channelID = alarm.channelID;
    record.isStart = alarm.data;
    record.isDevice = alarm.isDevice;
    record.isChannel = alarm.isChannel;
    record.sourceParameters = alarm.sourceParameters;
    record.dataParameters = alarm.dataParameters;
    record.bookmarkID.clear();
    record.endUtcTimeMsec = 0;
    record.overlappedID = -1;
    return true;
}

// The event-log handler runs before the rules, so it has the record before any rule action starts.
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
        // The manager's clock stamps the record. Schedules and the waiting time between triggers
        // are both judged by this service time.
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

// Existing runners are updated in place, and the index shares those same runners, so it needs no
// rebuild. The three setters below work the same way.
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

// The manager calls this handler itself, so nothing is passed on to the runners.
void EventRuleManager::SetEventLogHandler(EventLogHandler handler)
{
    m_eventLogHandler = std::move(handler);
}

} // namespace Corvane::Core
