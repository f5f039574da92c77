#pragma once

// Requests and answers of the three log queries that the log screens send
// through the user session to the log manager.

#include <Records/AuditLog.h>
#include <Records/DeletedDevice.h>
#include <Records/EventLog.h>
#include <RequestBase.h>
#include <Requests/GetEventLogRequest.h>
#include <Requests/GetSystemLogRequest.h>
#include <ResponseBase.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {

// A read of the audit log; both ends of the range are inclusive.
struct GetAuditLogRequest : RequestBase
{
    std::int64_t fromTime = 0; // ms since the epoch, UTC
    std::int64_t toTime = 0;
};

using DeletedDeviceMap = std::map<std::string, DeletedDevice>;

// The log database failed while answering a query.
inline constexpr ErrorCode LogDatabaseError = static_cast<ErrorCode>(9);

// Both members are always set. Entries come newest first.
struct GetAuditLogResponse : ResponseBase
{
    std::shared_ptr<DeletedDeviceMap> deletedDevices = std::make_shared<DeletedDeviceMap>();
    std::shared_ptr<std::vector<AuditLog>> auditLogs = std::make_shared<std::vector<AuditLog>>();
};

struct GetEventLogResponse : ResponseBase
{
    std::shared_ptr<DeletedDeviceMap> deletedDevices = std::make_shared<DeletedDeviceMap>();
    std::shared_ptr<std::vector<EventLog>> eventLogs = std::make_shared<std::vector<EventLog>>();
};

struct GetSystemLogResponse : ResponseBase
{
    std::shared_ptr<DeletedDeviceMap> deletedDevices = std::make_shared<DeletedDeviceMap>();
    std::shared_ptr<std::vector<EventLog>> systemLogs = std::make_shared<std::vector<EventLog>>();
};

} // namespace Corvane::Core
