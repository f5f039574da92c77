#pragma once

// Requests about event rules, schedules, the e-mail settings and log
// entries added by the viewer.

#include <Records/EventEmail.h>
#include <Records/EventLog.h>
#include <Records/EventRule.h>
#include <Records/EventSchedule.h>
#include <RequestBase.h>

#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {

// The stored rules are answered whatever the request holds.
struct GetEventRuleRequest : RequestBase
{
};

struct SaveEventRuleRequest : RequestBase
{
    EventRule eventRule;
};

struct RemoveEventRulesRequest : RequestBase
{
    std::vector<std::string> ids;
};

struct SaveEventScheduleRequest : RequestBase
{
    EventSchedule eventSchedule;
};

struct RemoveEventSchedulesRequest : RequestBase
{
    std::vector<std::string> ids;
};

struct SaveEventEmailRequest : RequestBase
{
    std::shared_ptr<EventEmail> eventEmail;
};

struct RemoveEventEmailRequest : RequestBase
{
};

// System-log entries reported by the viewer; never answered.
struct AddLogRequest : RequestBase
{
    std::vector<EventLog> eventLogs;
};

} // namespace Corvane::Core
