/*
 * Carries a device's profile information on its own; DeviceStatusEvent can carry the same record
 * beside a status.
 */
#pragma once

#include "Events/EventBase.h"
#include "Records/DeviceProfileInfo.h"

namespace Corvane::Device {

struct DeviceProfileInfoEvent : DeviceEventBase {
    std::string EventTypeName() const override { return "DeviceProfileInfoEvent"; }
    int EventTypeId() const override { return 6; }

    Core::DeviceProfileInfo profileInfo;
};

} // namespace Corvane::Device
