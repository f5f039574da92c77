#pragma once

#include <RequestBase.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Core {

// A read of the event log. Both ends of the time range are inclusive. With
// allChannel set or no pairs every channel matches; with allEvent set or no
// names every type matches.
struct GetEventLogRequest : RequestBase
{
    std::int64_t fromTime = 0; // ms since the epoch, UTC
    std::int64_t toTime = 0;
    bool allChannel = false;
    std::vector<std::pair<std::string, std::string>> channels; // (device id, channel id)
    bool allEvent = false;
    std::vector<std::string> events; // event type names
};

} // namespace Corvane::Core
