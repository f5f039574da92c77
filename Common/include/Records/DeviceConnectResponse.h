#pragma once

#include "Device.h"
#include "DeviceProfileInfo.h"
#include "DeviceStatus.h"

#include <ResponseBase.h>

namespace Corvane::Core {

// Answer of a device connect. A failure carries its error code and default
// records; a success carries copies of the composed records.
struct DeviceConnectResponse : ResponseBase
{
    Device device;
    DeviceStatus deviceStatus;
    DeviceProfileInfo deviceProfileInfo;
};

} // namespace Corvane::Core
