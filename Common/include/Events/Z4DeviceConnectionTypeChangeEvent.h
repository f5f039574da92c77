/*
 * Tells that a device's connection type changed and carries the whole device record, not just the
 * type.
 */
#pragma once

#include "Events/EventBase.h"
#include "Records/Device.h"

namespace Corvane::Device {

struct Z4DeviceConnectionTypeChangeEvent : DeviceEventBase {
    std::string EventTypeName() const override { return "Z4DeviceConnectionTypeChangeEvent"; }
    int EventTypeId() const override { return 9; }

    Core::Device device;
};

} // namespace Corvane::Device
