#pragma once

#include "DeviceChannel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Corvane::Core {

struct ChannelStatus
{
    std::string deviceID;
    std::string channelID;
    std::int32_t status = 3; // ChannelStatusType, Deactivated by default
    // Present only in a channel-status event for a channel that a
    // configuration change brought to Connected.
    std::optional<DeviceChannel> channel;
};

} // namespace Corvane::Core
