#pragma once

// Answers about registered devices and about devices on the local network.
// A registration answers with DeviceConnectResponse (Records) once the
// device is stored.

#include <Records/Device.h>
#include <Records/DeviceConnectResponse.h>
#include <Records/DeviceProfileInfo.h>
#include <Records/DiscoveryDeviceInfo.h>
#include <Records/IpSettingResult.h>
#include <ResponseBase.h>

#include <vector>

namespace Corvane::Core {

struct UpdateDevicesResponse : ResponseBase
{
    std::vector<Device> devices;
};

struct SaveDevicesCredentialResponse : ResponseBase
{
    std::vector<Device> devices;
};

struct GetDeviceProfileResponse : ResponseBase
{
    DeviceProfileInfo deviceProfileInfo;
};

// One batch of a discovery run; isContinue is true on every batch but the
// run's last. Error codes: Success or NetworkError.
struct DiscoverDevicesResponse : ResponseBase
{
    std::vector<DiscoveryDeviceInfo> devices;
};

// Error codes: Success, AuthenticationFailed or InvalidRequest.
struct IpSettingDeviceResponse : ResponseBase
{
    IpSettingResult ipSetting; // what the device reported
};

} // namespace Corvane::Core
