#pragma once

#include <RequestBase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Core {

// A read of the system log. Both ends of the time range are inclusive. With
// allChannel set or no ids every device matches; otherwise the listed
// devices, plus the service's own entries when includeService is set. With
// allEvent set or no names every type matches.
struct GetSystemLogRequest : RequestBase
{
    std::int64_t fromTime = 0; // ms since the epoch, UTC
    std::int64_t toTime = 0;
    bool includeService = false; // the screens leave it false
    bool allChannel = false;
    std::vector<std::string> deviceIDs;
    bool allEvent = false;
    std::vector<std::string> events; // type names
};

} // namespace Corvane::Core
