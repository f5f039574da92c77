/*
 * Reports a device's status, with the device record and profile information only when supplied.
 */
#pragma once

#include "Events/EventBase.h"
#include "Records/Device.h"
#include "Records/DeviceProfileInfo.h"
#include "Records/DeviceStatus.h"

#include <optional>

namespace Corvane::Device {

struct DeviceStatusEvent : DeviceEventBase {
    std::string EventTypeName() const override { return "DeviceStatusEvent"; }
    int EventTypeId() const override { return 1; }

    Core::DeviceStatus deviceStatus;
    // Empty means not sent, so test before reading.
    std::optional<Core::Device> device;
    std::optional<Core::DeviceProfileInfo> profileInfo;
};

} // namespace Corvane::Device
