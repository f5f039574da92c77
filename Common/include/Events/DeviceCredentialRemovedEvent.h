#pragma once

#include "Events/EventBase.h"

#include <string>

namespace Corvane::Device {

// A device reported that one of its accounts was deleted. No device client
// produces it yet; the device page follows it (the panel forgets the
// account when it is the shown device's).
struct DeviceCredentialRemovedEventType : DeviceEventBase {
    std::string EventTypeName() const override { return "DeviceCredentialRemovedEventType"; }
    int EventTypeId() const override { return 10; }

    std::string userName; // the deleted account
};

} // namespace Corvane::Device
