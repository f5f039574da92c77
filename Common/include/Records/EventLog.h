#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Corvane::Core {

// One event-log (T_EVENT_LOG) or system-log (T_SYSTEM_LOG) entry. Times are
// ms since the epoch, UTC.
struct EventLog
{
    std::string eventLogID;
    std::int64_t serviceUtcTimeMsec = 0; // when the service logged it
    std::int64_t deviceUtcTimeMsec = 0;  // the device's time of the event
    std::string type;
    bool isService = false;
    std::string serviceID;
    bool isDevice = false;
    std::string deviceID;
    bool isChannel = false;
    std::string channelID;
    bool isStart = false;
    std::map<std::string, std::string> sourceParameters;
    std::map<std::string, std::string> dataParameters;
    // Filled for results of a recorder's event search; never stored in the
    // log tables (empty, 0 and -1 in database rows).
    std::string bookmarkID;
    std::int64_t endUtcTimeMsec = 0;
    std::int32_t overlappedID = -1;
};

} // namespace Corvane::Core
