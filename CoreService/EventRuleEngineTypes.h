#pragma once

// Vocabulary shared by the rule manager, its runners and the core that
// installs the action handlers.

#include <Records/EventLog.h>
#include <Records/EventRule.h>
#include <Records/EventSchedule.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {

using AlertAlarmActionHandler = std::function<void(const std::int64_t& utcTimeMsec,
                                                   const std::int64_t& deviceUtcTimeMsec,
                                                   const std::string& ruleName,
                                                   const EventRule::AlertAlarmAction& action)>;
using AlarmOutputActionHandler =
    std::function<void(const std::string& eventRuleID, const EventRule::AlarmOutputAction& action)>;
using LayoutChangeActionHandler = std::function<void(const EventRule::LayoutChangeAction& action)>;
using EmailActionHandler = std::function<void(const std::shared_ptr<EventLog>& record,
                                              const EventRule::EmailAction& action,
                                              const std::string& ruleName,
                                              const std::string& triggerType)>;
using EventLogHandler = std::function<void(const std::shared_ptr<EventLog>& record)>;

// The weekly hour mask of a schedule id, or null when no such schedule is
// stored. The core binds it to the database manager's schedule cache; it is
// called on the command strand only, and the mask it points to stays valid
// until the cache next changes (never while one record is offered: the
// cache changes on the strand too). A pointer, not a copy: the rules look a
// schedule up for every alarm of a storm.
using EventScheduleLookup = std::function<const std::string*(const std::string& scheduleID)>;
// A lookup reading `cache` (schedule id -> schedule), for example the
// database manager's GetEventSchedules(); the cache must outlive the lookup.
EventScheduleLookup ScheduleCacheLookup(const std::map<std::string, EventSchedule>& cache);

// Milliseconds since the epoch, UTC. Injected so tests decide what "now" is.
using EventRuleClock = std::function<std::int64_t()>;
std::int64_t SystemUtcTimeMsec();

// Rule triggers read through the table of event-type categories shared with
// the notification filter (Records/EventTypeCategories.h). A name the table
// does not hold stands for itself.
namespace EventRuleTriggerTable {
// The detailed types a trigger category matches.
std::vector<std::string> TypesOfTrigger(const std::string& trigger);
bool TriggerMatchesType(const std::string& trigger, const std::string& type);
// The category a detailed type belongs to.
std::string CategoryOfType(const std::string& type);
} // namespace EventRuleTriggerTable

// Record type of a device connection status value; empty for values that
// name no connection change.
std::string DeviceStatusRecordType(std::int32_t status);

} // namespace Corvane::Core
