#pragma once

#include "ChannelStatus.h"

#include <cstdint>
#include <map>
#include <string>

namespace Corvane::Core {

// Connection state of a device and of its channels.
struct DeviceStatus
{
    std::string deviceID;
    std::int32_t status = 0; // DeviceStatusType
    std::map<std::string, ChannelStatus> channelStatuses;
};

} // namespace Corvane::Core
