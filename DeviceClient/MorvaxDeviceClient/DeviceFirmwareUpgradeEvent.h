#pragma once

// The device alarm that tells the rest of the system a firmware update of a
// device (or of a recorder's cameras) has started. It takes the road of the
// device's own alarms into the core's event hub and rules.

#include "Events/DeviceAlarmEvent.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Device {

inline constexpr const char* FirmwareUpgradeEventType = "SystemEvent.CoreService.FirmwareUpgrade";

// A device-wide, active "SystemEvent.CoreService.FirmwareUpgrade" alarm of
// the device, created at `nowMsec` (ms since 1970 UTC) without a device time.
std::shared_ptr<DeviceAlarmEvent> MakeFirmwareUpgradeEvent(const std::string& deviceID, int64_t nowMsec);

} // namespace Corvane::Device
