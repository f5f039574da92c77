#pragma once

// Shared base of the two event-status dispatchers. A dispatcher takes the
// text of one delivery of the device's event-status stream and turns it into
// device events and notices to the device client, all through the handlers
// below (called synchronously; an empty handler is skipped).
//
// Everything a dispatcher needs from its client comes in as a function, so
// it runs without a network, a strand or a device model: the device UUID
// source and the wall clock are injectable like the handlers.

#include "Events/EventBase.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace Corvane::Device {

class IEventStatusDispatcher
{
public:
    using ChangedConfigUriHandler = std::function<void(const std::string&)>;
    using AlarmOutputStatusHandler = std::function<void(const std::string& outputId, bool state)>;
    using DeviceIdSource = std::function<std::string()>;
    using Clock = std::function<int64_t()>; // milliseconds since 1970 UTC

    explicit IEventStatusDispatcher(std::string logPrefix);
    virtual ~IEventStatusDispatcher();
    IEventStatusDispatcher(const IEventStatusDispatcher&) = delete;
    IEventStatusDispatcher& operator=(const IEventStatusDispatcher&) = delete;

    // Handles one delivery of the stream.
    virtual void Dispatch(const std::string& part) = 0;

    void SetEventHandler(DeviceEventHandler handler) { m_eventHandler = std::move(handler); }
    void SetChangedConfigUriHandler(ChangedConfigUriHandler handler) { m_changedConfigUriHandler = std::move(handler); }
    void SetAlarmOutputStatusHandler(AlarmOutputStatusHandler handler)
    {
        m_alarmOutputStatusHandler = std::move(handler);
    }
    void SetLatestStatusHandler(DeviceEventHandler handler) { m_latestStatusHandler = std::move(handler); }
    // Where each event's deviceID comes from (the device model's UUID).
    void SetDeviceIdSource(DeviceIdSource source) { m_deviceIdSource = std::move(source); }
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // Device-level names must be in the supported set (exactly); any other
    // name is accepted unless it is in the refused set.
    bool IsSupportedEvent(const std::string& name) const;

    // "YYYY-MM-DDTHH:MM:SS" to milliseconds since 1970 UTC. The digits are
    // UTC; whatever follows the seconds (a fraction, "Z", an offset such as
    // "+09:00") is ignored. A text that is not a valid date and time gives 0
    // ("not reported").
    static int64_t ParseDeviceTime(const std::string& text);

    // Device channel text (counted from 0) to the 1-based decimal text that
    // events carry: leading blanks and a sign allowed, trailing characters
    // ignored, no number counts as 0.
    static std::string ToOneBasedChannel(const std::string& text);

    static int64_t SystemClockMsec();

    // Stream text for a log line: at most maxBytes, control bytes shown as
    // '.', with the full size when cut. Parts are never logged whole.
    static std::string LogSnippet(const std::string& text, std::size_t maxBytes = 256);

protected:
    std::string DeviceId() const { return m_deviceIdSource ? m_deviceIdSource() : std::string(); }
    int64_t Now() const { return m_clock ? m_clock() : SystemClockMsec(); }
    void NotifyEvent(const std::shared_ptr<DeviceEventBase>& event) const;
    void NotifyLatestStatus(const std::shared_ptr<DeviceEventBase>& event) const;
    void NotifyChangedConfigUri(const std::string& uri) const;
    void NotifyAlarmOutputStatus(const std::string& outputId, bool state) const;

    const std::set<std::string> m_supportedSystemEvents;
    const std::set<std::string> m_unsupportedEvents;
    DeviceIdSource m_deviceIdSource;
    DeviceEventHandler m_eventHandler;
    ChangedConfigUriHandler m_changedConfigUriHandler;
    AlarmOutputStatusHandler m_alarmOutputStatusHandler;
    DeviceEventHandler m_latestStatusHandler;
    std::string m_logPrefix;
    Clock m_clock;
};

} // namespace Corvane::Device
