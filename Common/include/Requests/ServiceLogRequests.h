#pragma once

// The three log queries of the log screens.

#include <RequestBase.h>
#include <Requests/GetEventLogRequest.h>
#include <Requests/GetSystemLogRequest.h>

#include <cstdint>

namespace Corvane::Core {

// A read of the audit log; both ends of the range are inclusive.
struct GetAuditLogRequest : RequestBase
{
    std::int64_t fromTime = 0; // ms since the epoch, UTC
    std::int64_t toTime = 0;
};

} // namespace Corvane::Core
