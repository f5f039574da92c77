#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// Usage counters the viewer reports (T_STATISTICS, one row).
struct Statistics
{
    std::string machineId;
    std::int32_t installedUtc = 0; // seconds since the epoch
    std::int32_t executionCount = 0;
    std::int32_t executionMinutes = 0;
    std::int32_t layoutOpenCount = 0;
    std::int32_t channelOpenCount = 0;
    std::int32_t mediaOpenCount = 0;
    std::int32_t averageResponseTime = 0;
};

} // namespace Corvane::Core
