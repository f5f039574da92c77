#pragma once

#include <string>

namespace Corvane::Core {

// An alarm input that belongs to a channel.
struct ChannelInput
{
    std::string deviceID;
    std::string channelID;
    std::string channelInputID;
};

} // namespace Corvane::Core
