#pragma once

// Answers of the three log queries.

#include <Records/AuditLog.h>
#include <Records/DeletedDevice.h>
#include <Records/EventLog.h>
#include <ResponseBase.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {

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
