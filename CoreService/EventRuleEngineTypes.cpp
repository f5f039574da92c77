/*
 * Small lookups for event rules: a schedule mask by id, trigger categories against record types
 * through the shared category table, the current UTC time, and the record type for a device
 * status.
 */
#include "EventRuleEngineTypes.h"

#include <Records/EventTypeCategories.h>

#include <chrono>
#include <map>

namespace Corvane::Core {

std::int64_t SystemUtcTimeMsec()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

EventScheduleLookup ScheduleCacheLookup(const std::map<std::string, EventSchedule>& cache)
{
    // Holds the map's address, not a copy, so schedules stored later are found too. The result
    // points into the map entry itself.
    return [cache = &cache](const std::string& scheduleID) -> const std::string* {
        auto found = cache->find(scheduleID);
        return found == cache->end() ? nullptr : &found->second.schedule;
    };
}

namespace EventRuleTriggerTable {

std::vector<std::string> TypesOfTrigger(const std::string& trigger)
{
    return EventTypeCategories::TypesOf(trigger);
}

bool TriggerMatchesType(const std::string& trigger, const std::string& type)
{
    return EventTypeCategories::CategoryHoldsType(trigger, type);
}

std::string CategoryOfType(const std::string& type)
{
    return EventTypeCategories::CategoryOf(type);
}

} // namespace EventRuleTriggerTable

std::string DeviceStatusRecordType(std::int32_t status)
{
    // Status 4 gives the DeviceConnected type, while 7 or -1 gives an empty string, so callers
    // must test for empty.
    switch (status) {
    case 0: return "SystemEvent.CoreService.DeviceDisconnectedByService";
    case 1: return "SystemEvent.CoreService.DeviceDisconnectedWithError";
    case 2: return "SystemEvent.CoreService.DeviceDisconnectedWithRestriction";
    case 3: return "SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized";
    case 4: return "SystemEvent.CoreService.DeviceConnected";
    default: return {};
    }
}

} // namespace Corvane::Core
