#pragma once

#include <RequestBase.h>
#include <Records/DeviceConnectionInfo.h>

namespace Corvane::Device {

// Connect (or reconnect) a device with the given connection information.
struct DeviceConnectRequest : DeviceRequestBase
{
    bool isAddDevice = false; // first connect of a device being registered
    bool isReconnect = true;
    Core::DeviceConnectionInfo connectionInfo;
};

struct DeviceDisconnectRequest : DeviceRequestBase
{
};

} // namespace Corvane::Device
