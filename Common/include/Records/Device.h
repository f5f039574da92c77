#pragma once

#include "DeviceCapability.h"
#include "DeviceChannel.h"
#include "DeviceConnectionInfo.h"
#include "DeviceInput.h"
#include "DeviceOutput.h"
#include "DeviceTextPos.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Corvane::Core {

// One registered device. Plain value: copies are deep. Maps iterate in key
// text order (channel "10" before "2").
struct Device
{
    std::string deviceID; // UUID assigned at registration
    DeviceConnectionInfo connectionInfo;
    std::string modelName;
    std::string name; // chosen by the user
    std::string deviceName;
    std::string macAddress; // as reported, with colons
    std::string firmwareVersion;
    std::int32_t deviceType = 0; // DeviceType
    std::string deviceCertificateResult;
    bool websocketSupported = false;
    bool reservedFlag = false;
    std::int32_t utcOffsetMinutes = 0;
    std::int32_t dstBiasMinutes = -60;
    bool dstEnable = false;
    std::int32_t dstStartMonth = 0;
    std::int32_t dstStartDay = 0;
    std::int32_t dstStartHour = 0;
    std::int32_t dstStartMinute = 0;
    std::int32_t dstEndMonth = 0;
    std::int32_t dstEndDay = 0;
    std::int32_t dstEndHour = 0;
    std::int32_t dstEndMinute = 0;
    DeviceCapability capability;
    std::map<std::string, DeviceChannel> channels;
    std::map<std::string, DeviceInput> deviceInputs;
    std::map<std::string, DeviceOutput> deviceOutputs;
    std::map<std::string, DeviceTextPos> textPosDevices;
    std::vector<std::string> extraTexts;
    bool extraFlag = false;
};

} // namespace Corvane::Core
