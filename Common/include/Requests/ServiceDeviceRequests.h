#pragma once

// Requests about registered devices and channels, and the discovery,
// IP-setting and first-password requests for devices on the local network.

#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/DeviceConnectionInfo.h>
#include <Records/IpSettingResult.h>
#include <RequestBase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Core {

// Registration of one device. Only a device reached without a working
// connection is stored from model and mac.
struct AddDeviceRequest : ::Corvane::Device::DeviceRequestBase
{
    DeviceConnectionInfo connectionInfo;
    // 0: register only after a successful connection; 1: also after
    // AuthenticationFailed; any other value: after any failed connection.
    std::uint8_t registrationMode = 0;
    std::string model;
    std::string mac;
};

struct UpdateDevicesRequest : RequestBase
{
    std::vector<Device> devices;
};

struct SaveDevicesCredentialRequest : RequestBase
{
    std::vector<Device> devices;
};

struct RemoveDevicesRequest : RequestBase
{
    std::vector<std::string> ids;
};

struct GetDeviceProfileRequest : ::Corvane::Device::DeviceRequestBase
{
};

struct SaveChannelsRequest : RequestBase
{
    std::vector<DeviceChannel> channels;
};

// Discovery reads nothing from the request; it only keeps it alive.
struct DiscoverDevicesRequest : RequestBase
{
};

struct IpSettingDeviceRequest : RequestBase
{
    IpSettingResult ipSetting; // settings to apply and the device account
};

struct InitDevicePasswordRequest : RequestBase
{
    std::string macAddress; // as the discovery reply gave it
    std::string password;   // never logged
};

} // namespace Corvane::Core
