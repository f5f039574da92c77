#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// What the device's date view reports and what is derived from it.
struct DeviceDateInfo
{
    std::string localTime; // "YYYY-MM-DD hh:mm:ss"
    std::string utcTime;
    bool dstEnable = false;
    std::string posixTimeZone;
    std::int64_t utcOffsetMinutes = 0;
    std::int32_t dstBiasMinutes = -60;
    std::int32_t dstStartMonth = 0;
    std::int32_t dstStartDay = 0;
    std::int64_t dstStartHour = 0;
    std::int64_t dstStartMinute = 0;
    std::int32_t dstEndMonth = 0;
    std::int32_t dstEndDay = 0;
    std::int64_t dstEndHour = 0;
    std::int64_t dstEndMinute = 0;
};

} // namespace Corvane::Core
