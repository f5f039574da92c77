/*
 * Turns one delivery of event-status JSON into notifications. Dispatch parses the document, walks
 * its "EventStatus" array and hands each well-formed element to a handler chosen by event name.
 * The handlers check "Source" and, except for configuration changes, "Data", then fill an event
 * object for NotifyEvent; a configuration change goes out as its URI alone. An element that fails
 * a check is logged and dropped without stopping those after it.
 */
#include "SchemaBasedEventStatusDispatcher.h"

#include "Events/AlarmOutputStatusEvent.h"
#include "Events/DeviceAlarmEvent.h"
#include "Log.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <sstream>

namespace Corvane::Device {
namespace {

// The member's value, or null when it is absent (or the owner is no object).
const rapidjson::Value& MemberOrNull(const rapidjson::Value& object, const char* name)
{
    // A null value fails every type test the callers make, so absent and wrongly typed members end
    // in the same early return. It is static because the returned reference must outlive the call.
    static const rapidjson::Value null;
    if (!object.IsObject())
        return null;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? null : it->value;
}

// Guards the operator[] lookups on the document and its elements, since RapidJSON asserts when the
// name is absent. IsObject comes first because HasMember asserts on other kinds of value.
bool HasMember(const rapidjson::Value& object, const char* name)
{
    return object.IsObject() && object.HasMember(name);
}

// Dispatch puts "SystemEvent." before these names, so "SDFail" goes out as "SystemEvent.SDFail",
// the same as if the device had sent the long form.
bool IsBareStorageEvent(const std::string& name)
{
    return name == "SDFormat" || name == "SDFail" || name == "SDFull" || name == "SDInsert" || name == "SDRemove"
           || name == "LowFps";
}

} // namespace

SchemaBasedEventStatusDispatcher::SchemaBasedEventStatusDispatcher(std::string logPrefix)
    : IEventStatusDispatcher(std::move(logPrefix))
{
}

SchemaBasedEventStatusDispatcher::~SchemaBasedEventStatusDispatcher() = default;

// The integer tests precede IsNumber so that whole numbers keep all their digits;
// 18446744073709551615 is too large for int64 and takes the uint64 branch. Doubles use the
// stream's default format: 1234567.0 gives "1.23457e+06". Null becomes an empty text.
std::string SchemaBasedEventStatusDispatcher::JsonValueToText(const rapidjson::Value& value)
{
    if (value.IsNull())
        return {};
    if (value.IsFalse())
        return "False";
    if (value.IsTrue())
        return "True";
    if (value.IsObject())
        return "Unknown-Object";
    if (value.IsArray())
        return "Unknown-Array";
    if (value.IsInt64())
        return std::to_string(value.GetInt64());
    if (value.IsUint64())
        return std::to_string(value.GetUint64());
    if (value.IsNumber()) {
        std::ostringstream out;
        out << value.GetDouble();
        return out.str();
    }
    if (value.IsString())
        return std::string(value.GetString(), value.GetStringLength());
    return "Unknown-Type";
}

void SchemaBasedEventStatusDispatcher::Dispatch(const std::string& part)
{
    // Leading text without a brace is tolerated. From the brace on there must be a single
    // document: without RapidJSON's stop-when-done flag, further non-blank text after the root is
    // a parse error and the entire delivery is dropped.
    const std::size_t start = part.find('{');
    if (start == std::string::npos) {
        CLOG_WARN(m_logPrefix.c_str(), "Not found json start character Event String: {}", LogSnippet(part));
        return;
    }
    const char* json = part.data() + start;
    const std::size_t length = part.size() - start;
    CLOG_DEBUG(m_logPrefix.c_str(), "Json String: {}", LogSnippet(part.substr(start)));

    rapidjson::Document document;
    // Iterative parsing: nesting depth from the device cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json, length);
    if (document.HasParseError()) {
        CLOG_ERROR(m_logPrefix.c_str(), "json parse error.. ErrorOffset={}, ErrorMessage={}",
                   document.GetErrorOffset(), rapidjson::GetParseError_En(document.GetParseError()));
        return;
    }
    if (!HasMember(document, "EventStatus")) {
        CLOG_WARN(m_logPrefix.c_str(), "Not found EventStatus element");
        return;
    }
    const rapidjson::Value& events = document["EventStatus"];
    if (!events.IsArray()) {
        CLOG_WARN(m_logPrefix.c_str(), "EventStatus isn't array");
        return;
    }
    for (const rapidjson::Value& element : events.GetArray()) {
        if (!HasMember(element, "EventName") || !HasMember(element, "Time")) {
            CLOG_DEBUG(m_logPrefix.c_str(), "EvnetName or Time isn't in a member.");
            continue;
        }
        const rapidjson::Value& nameValue = element["EventName"];
        const rapidjson::Value& timeValue = element["Time"];
        if (!nameValue.IsString() || !timeValue.IsString()) {
            CLOG_DEBUG(m_logPrefix.c_str(), "EvnetName or Time isn't a string.");
            continue;
        }
        const std::string name(nameValue.GetString(), nameValue.GetStringLength());
        const std::string time(timeValue.GetString(), timeValue.GetStringLength());
        CLOG_DEBUG(m_logPrefix.c_str(), "EventName = {}", name);
        CLOG_DEBUG(m_logPrefix.c_str(), "Time = {}", time);

        // The order of these tests matters. AlarmOutput and ConfigChange come before
        // IsSupportedEvent, so they are handled whatever it answers. The bare storage names are
        // checked for support as the device sent them and only then get their prefix. The 12 is
        // the length of "SystemEvent."; a shorter name simply compares unequal. Supported names
        // that match no special case are treated as channel events.
        if (name == "AlarmOutput")
            DispatchAlarmOutput(element, time);
        else if (name == "ConfigChange")
            DispatchConfigChange(element);
        else if (!IsSupportedEvent(name))
            CLOG_DEBUG(m_logPrefix.c_str(), "Not Supported Event = {}", name);
        else if (name.compare(0, 12, "SystemEvent.") == 0)
            DispatchSystemEvent(element, name, time);
        else if (IsBareStorageEvent(name))
            DispatchSystemEvent(element, "SystemEvent." + name, time);
        else if (name == "AlarmInput")
            DispatchAlarmInput(element, name, time);
        else
            DispatchChannelEvent(element, name, time);
    }
}

// Nothing is sent until Source.Channel and Data.State have both passed their checks. A complete
// element is then reported twice: first as an output ID with its state, then as an event object.
void SchemaBasedEventStatusDispatcher::DispatchAlarmOutput(const rapidjson::Value& element, const std::string& time)
{
    auto event = std::make_shared<AlarmOutputStatusEvent>();
    event->serviceUtcTimeMsec = Now();
    event->deviceUtcTimeMsec = ParseDeviceTime(time);
    event->deviceID = DeviceId();

    const rapidjson::Value& source = MemberOrNull(element, "Source");
    if (!source.IsObject()) {
        CLOG_WARN(m_logPrefix.c_str(), "Source isn't object");
        return;
    }
    const rapidjson::Value& channel = MemberOrNull(source, "Channel");
    if (!channel.IsInt()) {
        CLOG_WARN(m_logPrefix.c_str(), "Channel isn't int.");
        return;
    }
    // Alarm outputs keep the device's numbering: the alarm-output command
    // addresses them by it.
    event->deviceOutputID = std::to_string(channel.GetInt());
    const rapidjson::Value& data = MemberOrNull(element, "Data");
    if (!data.IsObject()) {
        CLOG_WARN(m_logPrefix.c_str(), "Data isn't object.");
        return;
    }
    const rapidjson::Value& state = MemberOrNull(data, "State");
    if (!state.IsBool()) {
        CLOG_WARN(m_logPrefix.c_str(), "State isn't bool.");
        return;
    }
    event->status = state.GetBool();
    NotifyAlarmOutputStatus(event->deviceOutputID, event->status);
    CLOG_DEBUG(m_logPrefix.c_str(), "AlarmOutputStatus = {}", event->ToString());
    NotifyEvent(event);
}

// Only Source.ChangedConfigURI is forwarded; the element's time and Data are not read, and no
// event object is made.
void SchemaBasedEventStatusDispatcher::DispatchConfigChange(const rapidjson::Value& element)
{
    const rapidjson::Value& source = MemberOrNull(element, "Source");
    if (!source.IsObject()) {
        CLOG_WARN(m_logPrefix.c_str(), "Source isn't object");
        return;
    }
    const rapidjson::Value& uri = MemberOrNull(source, "ChangedConfigURI");
    if (!uri.IsString()) {
        CLOG_WARN(m_logPrefix.c_str(), "ChangedConfigURI isn't string");
        return;
    }
    const std::string text(uri.GetString(), uri.GetStringLength());
    CLOG_DEBUG(m_logPrefix.c_str(), "ChangedConfigURI = {}", text);
    NotifyChangedConfigUri(text);
}

// Shares DispatchDeviceAlarm with DispatchAlarmInput; the two differ only in the log text for a
// non-integer channel.
void SchemaBasedEventStatusDispatcher::DispatchSystemEvent(const rapidjson::Value& element, const std::string& name,
                                                           const std::string& time)
{
    DispatchDeviceAlarm(element, name, time, "Channel isn't int.");
}

void SchemaBasedEventStatusDispatcher::DispatchAlarmInput(const rapidjson::Value& element, const std::string& name,
                                                          const std::string& time)
{
    DispatchDeviceAlarm(element, name, time, "Channel isn't int");
}

// An event goes out only with an integer Channel and a boolean State. Absent and wrongly typed
// members are tested separately to give each its own log text, which MemberOrNull would merge.
void SchemaBasedEventStatusDispatcher::DispatchDeviceAlarm(const rapidjson::Value& element, const std::string& name,
                                                           const std::string& time,
                                                           const char* channelNotIntMessage)
{
    auto event = std::make_shared<DeviceAlarmEvent>();
    event->serviceUtcTimeMsec = Now();
    event->deviceUtcTimeMsec = ParseDeviceTime(time);
    event->deviceID = DeviceId();
    event->type = name;
    event->isDevice = true;

    if (!HasMember(element, "Source")) {
        CLOG_WARN(m_logPrefix.c_str(), "Source isn't in a member");
        return;
    }
    const rapidjson::Value& source = element["Source"];
    if (!source.IsObject()) {
        CLOG_WARN(m_logPrefix.c_str(), "Source isn't object");
        return;
    }
    if (!source.HasMember("Channel")) {
        CLOG_WARN(m_logPrefix.c_str(), "Channel isn't in a member");
        return;
    }
    const rapidjson::Value& channel = source["Channel"];
    if (!channel.IsInt()) {
        CLOG_WARN(m_logPrefix.c_str(), "{}", channelNotIntMessage);
        return;
    }
    // SystemID is the channel plus one, so 0 gives "1". Widening to 64 bits first lets 2147483647
    // become "2147483648" without int overflow.
    event->sourceParameters["SystemID"] = std::to_string(static_cast<int64_t>(channel.GetInt()) + 1);

    if (!HasMember(element, "Data")) {
        CLOG_WARN(m_logPrefix.c_str(), "Data isn't in a member");
        return;
    }
    const rapidjson::Value& data = element["Data"];
    if (!data.IsObject()) {
        CLOG_WARN(m_logPrefix.c_str(), "Data isn't object.");
        return;
    }
    if (!data.HasMember("State")) {
        CLOG_WARN(m_logPrefix.c_str(), "State isn't in a member");
        return;
    }
    const rapidjson::Value& state = data["State"];
    if (!state.IsBool()) {
        CLOG_WARN(m_logPrefix.c_str(), "State isn't bool.");
        return;
    }
    event->data = state.GetBool();
    CLOG_DEBUG(m_logPrefix.c_str(), "DeviceAlarm : {}", event->ToString());
    NotifyEvent(event);
}

// Unlike the device-level handler, this one requires only that Source and Data are objects; their
// members are carried along as text. A missing Channel doesn't stop the event, and channelID then
// keeps its initial value.
void SchemaBasedEventStatusDispatcher::DispatchChannelEvent(const rapidjson::Value& element,
                                                            const std::string& name, const std::string& time)
{
    auto event = std::make_shared<DeviceAlarmEvent>();
    event->serviceUtcTimeMsec = Now();
    event->deviceUtcTimeMsec = ParseDeviceTime(time);
    event->deviceID = DeviceId();
    event->type = name;
    event->isChannel = true;

    if (!HasMember(element, "Source")) {
        CLOG_WARN(m_logPrefix.c_str(), "Source isn't in a member");
        return;
    }
    const rapidjson::Value& source = element["Source"];
    if (!source.IsObject()) {
        CLOG_WARN(m_logPrefix.c_str(), "Source isn't object");
        return;
    }
    // Channel becomes text before ToOneBasedChannel sees it, so 3 and "3" are treated alike.
    for (const auto& member : source.GetObject()) {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (key == "Channel")
            event->channelID = ToOneBasedChannel(JsonValueToText(member.value));
        else
            event->sourceParameters.emplace(key, JsonValueToText(member.value));
    }

    if (!HasMember(element, "Data")) {
        CLOG_WARN(m_logPrefix.c_str(), "Data isn't in a member");
        return;
    }
    const rapidjson::Value& data = element["Data"];
    if (!data.IsObject()) {
        CLOG_WARN(m_logPrefix.c_str(), "Data isn't object");
        return;
    }
    // "State", when the device sends it, is the event's state; without it,
    // any detail member means the event is active.
    bool hasState = false;
    bool anyDetail = false;
    // State may follow the detail members, so the stateless case is settled only after the loop.
    // Only a JSON true makes the event active, and if State is repeated the first one decides.
    // Without State, {"ObjectID": 5} gives an active event and {} an inactive one.
    for (const auto& member : data.GetObject()) {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (key == "State") {
            if (!hasState)
                event->data = member.value.IsTrue();
            hasState = true;
        } else {
            anyDetail = true;
            event->dataParameters.emplace(key, JsonValueToText(member.value));
        }
    }
    if (!hasState)
        event->data = anyDetail;

    // Must run after the state is settled, because it folds the state into the name: "Tracking"
    // with State false is sent as "Tracking.End".
    if (event->type == "Videoloss")
        event->type = event->data ? "Videoloss.Start" : "Videoloss.End";
    else if (event->type == "Tracking")
        event->type = event->data ? "Tracking.Start" : "Tracking.End";
    CLOG_DEBUG(m_logPrefix.c_str(), "DeviceAlarm : {}", event->ToString());
    NotifyEvent(event);
}

} // namespace Corvane::Device
