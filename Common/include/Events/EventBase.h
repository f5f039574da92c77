#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Corvane {

// Base of every event that travels from device clients and the core to the
// rule engine, the user session and the user interface. Events are created
// with std::make_shared for their own class and destroyed through that
// pointer, so the base needs no virtual destructor.
struct EventBase {
    virtual std::string EventTypeName() const = 0;
    virtual int EventTypeId() const = 0;
    virtual bool IsDeviceEvent() const { return false; }

    std::string serviceID;
    int64_t serviceUtcTimeMsec = 0;

protected:
    EventBase() = default;
    EventBase(const EventBase&) = default;
    EventBase& operator=(const EventBase&) = default;
    ~EventBase() = default;
};

namespace Device {

struct DeviceEventBase : EventBase {
    bool IsDeviceEvent() const override { return true; }

    std::string deviceID;
    int64_t deviceUtcTimeMsec = 0;

protected:
    DeviceEventBase() = default;
    DeviceEventBase(const DeviceEventBase&) = default;
    DeviceEventBase& operator=(const DeviceEventBase&) = default;
    ~DeviceEventBase() = default;
};

struct ChannelEventBase : DeviceEventBase {
    std::string channelID; // 1-based decimal channel number, empty for none

protected:
    ChannelEventBase() = default;
    ChannelEventBase(const ChannelEventBase&) = default;
    ChannelEventBase& operator=(const ChannelEventBase&) = default;
    ~ChannelEventBase() = default;
};

using DeviceEventHandler = std::function<void(const std::shared_ptr<DeviceEventBase>&)>;

} // namespace Device
} // namespace Corvane
