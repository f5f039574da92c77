#pragma once

#include "DeletedChannel.h"

#include <cstdint>
#include <map>
#include <string>

namespace Corvane::Core {

// A removed device, kept as long as log entries may still name it.
struct DeletedDevice
{
    std::string deviceID;
    std::int64_t createTime = 0; // ms since the epoch, UTC, when it was removed
    std::string deviceName;      // not stored; empty on read
    std::string model;
    std::string name;
    std::string mac;
    std::map<std::string, DeletedChannel> channels; // by channel id
};

} // namespace Corvane::Core
