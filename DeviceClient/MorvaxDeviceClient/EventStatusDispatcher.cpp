#include "EventStatusDispatcher.h"

#include "Events/AlarmOutputStatusEvent.h"
#include "Events/DeviceAlarmEvent.h"
#include "Events/DeviceLatestStatusEvent.h"
#include "Log.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/range/iterator_range.hpp>

#include <vector>

namespace Corvane::Device {
namespace {

// Pieces between separators, empty pieces kept.
std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, text, boost::algorithm::is_any_of(separators));
    return pieces;
}

std::string Join(const std::vector<std::string>& pieces, std::size_t from, std::size_t to)
{
    return boost::algorithm::join(boost::make_iterator_range(pieces.begin() + from, pieces.begin() + to), ".");
}

bool IsChannelStorageEvent(const std::string& name)
{
    return name == "SDFormat" || name == "SDFail" || name == "SDFull" || name == "SDInsert" || name == "SDRemove"
           || name == "LowFps";
}

// Device spelling of the disappearing-object event.
constexpr const char* DisappearingQuirk = "Disappering";

} // namespace

EventStatusDispatcher::EventStatusDispatcher(std::string logPrefix)
    : IEventStatusDispatcher(std::move(logPrefix))
{
}

EventStatusDispatcher::~EventStatusDispatcher() = default;

void EventStatusDispatcher::Dispatch(const std::string& part)
{
    // A time line dates the lines after it in the same delivery only; a
    // delivery without one carries no device time.
    int64_t deviceTime = 0;
    for (const std::string& line : Split(part, "\r\n")) {
        if (line.find('=') == std::string::npos)
            continue;
        if (line.find("Timestamp") != std::string::npos) {
            deviceTime = ParseDeviceTime(Split(line, "=")[1]);
            continue;
        }
        if (line.find("ChangedConfigURI") != std::string::npos) {
            // "ChangedConfigURI=" is 17 characters; the URI follows it.
            NotifyChangedConfigUri(line.size() > 17 ? line.substr(17) : std::string());
            continue;
        }
        const std::vector<std::string> tokens = Split(line, "=");
        if (tokens.size() != 2)
            continue;
        const bool state = tokens[1] != "False";
        if (tokens[0] == "SystemEvent.ConfigRestore" && state) {
            CLOG_DEBUG(LogTag::None, "tokens[0] == SystemEvent.ConfigRestore");
            // A restored configuration may have changed the device's users.
            NotifyChangedConfigUri("security.cgi?msubmenu=users");
            continue;
        }
        DispatchEventName(deviceTime, tokens[0], state);
    }
}

bool EventStatusDispatcher::PassEndState(const std::string& fullName)
{
    // Devices report the current (idle) state of these once when the stream
    // opens; that first false state is not an end of anything. A false state
    // after a true one is a real end and always reported.
    if (m_startSeen.count(fullName) != 0 || m_firstEndSeen.count(fullName) != 0)
        return true;
    if (m_firstEndSeen.size() >= MaxTrackedNames)
        return true;
    m_firstEndSeen.insert(fullName);
    return false;
}

void EventStatusDispatcher::DispatchEventName(int64_t deviceTime, const std::string& fullName, bool state)
{
    const std::vector<std::string> t = Split(fullName, ".");
    const std::size_t n = t.size();
    if (n < 2)
        return;

    std::string eventName;
    std::string channel;
    std::string outputId;
    bool isDevice = false;
    bool isChannel = false;
    std::map<std::string, std::string> sourceParameters;

    if (t[0] == "SystemEvent") {
        eventName = "SystemEvent." + t[1];
        isDevice = true;
        // System indices keep the device's numbering, unlike channels.
        if (n >= 3)
            sourceParameters["SystemID"] = t[2];
        SendLatestStatus(eventName, deviceTime, state);
    } else if (t[0] == "AlarmInput") {
        eventName = "AlarmInput";
        isDevice = true;
        // Alarm inputs keep the device's numbering here; only the JSON
        // stream, which counts them from 0, raises them by one.
        sourceParameters["SystemID"] = t[1];
    } else if (t[0] == "AlarmOutput") {
        // Alarm outputs keep the device's numbering: the alarm-output command
        // addresses them by it.
        eventName = "AlarmOutput";
        outputId = t[1];
    } else if (t[0] == "POS") {
        eventName = "POS";
        channel = t[1];
    } else if (t[0] == "Channel") {
        isChannel = true;
        channel = t[1];
        if (n >= 3 && t[2] == "OpenSDK") {
            eventName = Join(t, 2, n);
        } else if (n == 3 && IsChannelStorageEvent(t[2])) {
            eventName = "SystemEvent." + t[2];
            isDevice = true;
            isChannel = false;
            channel.clear();
            sourceParameters["ChannelID"] = ToOneBasedChannel(t[1]);
            SendLatestStatus(eventName, deviceTime, state);
        } else if (n == 3 && (t[2] == "Videoloss" || t[2] == "Tracking")) {
            if (state) {
                if (m_startSeen.size() < MaxTrackedNames)
                    m_startSeen.insert(fullName);
                eventName = t[2] + ".Start";
            } else {
                if (!PassEndState(fullName))
                    return;
                eventName = t[2] + ".End";
            }
        } else if (n == 3) {
            eventName = t[2];
        } else if (n == 4 || n == 6) {
            eventName = t[3] == DisappearingQuirk ? t[2] + ".Disappearing" : t[2] + "." + t[3];
            if (n == 6)
                sourceParameters[t[4]] = t[5];
        } else if (n == 5) {
            if (t[2] == "Profile") {
                eventName = t[4];
            } else if (t[2] == "MotionDetection") {
                eventName = "MotionDetection";
                sourceParameters[t[3]] = t[4];
            } else {
                eventName = Join(t, 2, 5);
            }
        } else if (n == 7 && t[2] == "ObjectDetection" && t[3] == "Detail") {
            eventName = "ObjectDetection." + t[4];
            sourceParameters[t[5]] = t[6];
        } else if (n >= 7) {
            eventName = Join(t, 2, n);
        }
    }

    if (eventName.empty()) {
        CLOG_WARN(LogTag::None, "Unknown Event Type = {}", fullName);
        return;
    }
    if (auto event = MakeDeviceEvent(eventName, deviceTime, isDevice, isChannel, channel, outputId,
                                     sourceParameters, state))
        NotifyEvent(event);
}

std::shared_ptr<DeviceEventBase> EventStatusDispatcher::MakeDeviceEvent(
    const std::string& eventName, int64_t deviceTime, bool isDevice, bool isChannel, const std::string& channel,
    const std::string& outputId, const std::map<std::string, std::string>& sourceParameters, bool state)
{
    if (eventName == "AlarmOutput") {
        auto event = std::make_shared<AlarmOutputStatusEvent>();
        event->serviceUtcTimeMsec = Now();
        event->deviceUtcTimeMsec = deviceTime;
        event->deviceID = DeviceId();
        event->deviceOutputID = outputId;
        event->status = state;
        NotifyAlarmOutputStatus(outputId, state);
        CLOG_DEBUG(m_logPrefix.c_str(), "AlarmOutputStatus = {}", event->ToString());
        return event;
    }
    if (!IsSupportedEvent(eventName))
        return nullptr;
    auto event = std::make_shared<DeviceAlarmEvent>();
    event->serviceUtcTimeMsec = Now();
    event->deviceUtcTimeMsec = deviceTime;
    event->type = eventName;
    event->isDevice = isDevice;
    event->isChannel = isChannel;
    event->deviceID = DeviceId();
    if (!channel.empty())
        event->channelID = ToOneBasedChannel(channel);
    event->data = state;
    event->sourceParameters = sourceParameters;
    CLOG_DEBUG(m_logPrefix.c_str(), "DeviceAlarm : {}", event->ToString());
    return event;
}

void EventStatusDispatcher::SendLatestStatus(const std::string& eventName, int64_t deviceTime, bool state)
{
    if (eventName == "AlarmOutput" || !IsSupportedEvent(eventName))
        return;
    auto event = std::make_shared<DeviceLatestStatusEvent>();
    event->deviceID = DeviceId();
    event->deviceUtcTimeMsec = deviceTime;
    event->eventName = eventName;
    event->status = state;
    NotifyLatestStatus(event);
}

} // namespace Corvane::Device
