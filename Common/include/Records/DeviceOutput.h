#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// An alarm output of the device itself.
struct DeviceOutput
{
    std::string deviceID;
    std::string deviceOutputID;
    // 0 when the device reports the output's "Type" as exactly "Alarmout",
    // 1 for any other type.
    std::int32_t outputType = 0;
};

} // namespace Corvane::Core
