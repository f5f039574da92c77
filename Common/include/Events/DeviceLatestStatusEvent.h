/*
 * Carries the latest true or false state of one named event of a device.
 */
#pragma once

#include "Events/EventBase.h"

namespace Corvane::Device {

struct DeviceLatestStatusEvent : DeviceEventBase {
    std::string EventTypeName() const override { return "DeviceLatestStatusEvent"; }
    int EventTypeId() const override { return 8; }

    std::string eventName;
    bool status = false;
};

} // namespace Corvane::Device
