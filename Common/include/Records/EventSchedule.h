#pragma once

#include <string>

namespace Corvane::Core {

// A named weekly hour mask (T_EVENT_SCHEDULE). `schedule` holds one
// character per hour, Monday 00:00 first, '1' for an active hour; the
// editor writes 8 rows of 24 (the eighth, "Holiday", is never evaluated).
struct EventSchedule
{
    std::string scheduleID;
    std::string name;
    std::string schedule;
};

} // namespace Corvane::Core
