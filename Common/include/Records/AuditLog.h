#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// One audit entry: who did what, from where and when (T_AUDIT_LOG).
struct AuditLog
{
    std::string auditLogID;
    std::string sessionID;
    std::string userName;
    std::string host;
    std::string actionType;
    std::int64_t createTime = 0; // ms since the epoch, UTC
    std::uint32_t itemType = 0;
    std::string itemID;
    std::string parentID;
    std::string action; // JSON text composed by the log manager
};

} // namespace Corvane::Core
