#pragma once

#include <string>

namespace Corvane::Core {

// A channel of a removed device, kept so the log screens can name it.
struct DeletedChannel
{
    std::string deviceID;
    std::string channelID;
    std::string name;
};

} // namespace Corvane::Core
