/*
 * Reports the state of one alarm output of a device and can write itself as a log line.
 */
#pragma once

#include "Events/EventBase.h"

namespace Corvane::Device {

struct AlarmOutputStatusEvent : DeviceEventBase {
    // This text is shorter than the struct name, so compare with it exactly or use the id, 3.
    std::string EventTypeName() const override { return "AlarmOutStatusEvent"; }
    int EventTypeId() const override { return 3; }

    std::string deviceOutputID;
    bool status = false;

    // Text form for log lines.
    std::string ToString() const
    {
        return "serviceID=" + serviceID + ",serviceUtcTimeMsec=" + std::to_string(serviceUtcTimeMsec) +
               ",deviceID=" + deviceID + ",deviceUtcTimeMsec=" + std::to_string(deviceUtcTimeMsec) +
               ",eventType=" + EventTypeName() + ",deviceOutputID=" + deviceOutputID +
               ",status=" + (status ? "1" : "0") + ",";
    }
};

} // namespace Corvane::Device
