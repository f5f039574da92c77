/*
 * Converts between milliseconds since 1970 and ISO 8601 texts, and maps record type names to bits.
 * Both directions meet in day numbers counted from 1970-01-01: writing splits the instant into day
 * and time of day and calls CivilFromDays, reading checks the fields and calls DaysFromCivil. A
 * text without a zone takes another path, through the C library's local time. The functions keep
 * no state between calls apart from constant tables.
 */
#include "cgis/RecordingTime.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <unordered_map>

namespace Corvane::Device {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Rounds toward minus infinity, where plain division rounds toward zero: -1 ms divided by a day
// gives -1, the day before 1970, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Reads exactly `count` decimal digits at `at`.
bool Digits(std::string_view text, std::size_t& at, std::size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool Expect(std::string_view text, std::size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

} // namespace

// Counts years from 1 March, so the leap day falls at the end of the year and month lengths follow
// one formula. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
// 146097 + 135080 - 719468 is 0. The caller must pass a valid month and day: day 0 of March would
// wrap in the unsigned sum.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t doe = days - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, doe 146096, this
    // gives (146096 - 100 + 4 - 1) / 365 = 399; without the corrections it would be 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year.
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

unsigned DaysInMonth(std::int64_t year, unsigned month)
{
    static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

std::string ToIsoUtcString(std::int64_t milliseconds, bool withMilliseconds)
{
    // Rounding down keeps the time of day at 0 or more: -1 gives day -1 and 86399999 ms, written
    // as 1969-12-31T23:59:59Z.
    const std::int64_t days = FloorDiv(milliseconds, kMsPerDay);
    const std::int64_t msOfDay = milliseconds - days * kMsPerDay;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    const auto secondOfDay = static_cast<unsigned>(msOfDay / 1000);
    char text[80];
    if (withMilliseconds)
        std::snprintf(text, sizeof text, "%04" PRId64 "-%02u-%02uT%02u:%02u:%02u.%03uZ", year, month, day,
                      secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60,
                      static_cast<unsigned>(msOfDay % 1000));
    else
        std::snprintf(text, sizeof text, "%04" PRId64 "-%02u-%02uT%02u:%02u:%02uZ", year, month, day,
                      secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return text;
}

// The 0 of a failed read equals the instant 1970-01-01T00:00:00Z, so a caller cannot tell the two
// apart.
std::int64_t FromIsoString(std::string_view input)
{
    std::string_view text(input);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, at, 4, year) || !Expect(text, at, '-') || !Digits(text, at, 2, month)
        || !Expect(text, at, '-') || !Digits(text, at, 2, day))
        return 0;
    if (at >= text.size() || (text[at] != 'T' && text[at] != 't' && text[at] != ' '))
        return 0;
    ++at;
    if (!Digits(text, at, 2, hour) || !Expect(text, at, ':') || !Digits(text, at, 2, minute)
        || !Expect(text, at, ':') || !Digits(text, at, 2, second))
        return 0;
    int millis = 0;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        // Each digit weighs a tenth of the one before: ".5" gives 500 ms, and from the fourth
        // digit on the scale is 0, so ".1239" gives 123.
        int scale = 100;
        std::size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            millis += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
            ++digits;
        }
        if (digits == 0)
            return 0;
    }
    // Second 60 is let through for leap seconds and runs over into the next minute.
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > DaysInMonth(year, month) || hour > 23
        || minute > 59 || second > 60)
        return 0;
    const std::int64_t secondsOfDay = hour * 3600 + minute * 60 + second;
    if (at == text.size()) {
        // No zone: the local time of this computer.
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        // A negative value makes mktime work out whether daylight saving time applied.
        local.tm_isdst = -1;
        const std::time_t seconds = std::mktime(&local);
        if (seconds == static_cast<std::time_t>(-1))
            return 0;
        return static_cast<std::int64_t>(seconds) * 1000 + millis;
    }
    std::int64_t offsetSeconds = 0;
    if (text[at] == 'Z' || text[at] == 'z') {
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        const int sign = text[at] == '-' ? -1 : 1;
        ++at;
        int oh = 0, om = 0;
        if (!Digits(text, at, 2, oh))
            return 0;
        if (at < text.size()) {
            // The colon is optional: Expect moves on only if it is there, so "+0930" and "+09:30"
            // read alike.
            Expect(text, at, ':');
            if (!Digits(text, at, 2, om))
                return 0;
        }
        if (oh > 23 || om > 59)
            return 0;
        // The sign covers hours and minutes together, so "-05:30" is -19800 s. The offset is
        // subtracted below: 10:20:30+09:00 becomes 01:20:30 UTC.
        offsetSeconds = sign * (oh * 3600 + om * 60);
    } else {
        return 0;
    }
    if (at != text.size())
        return 0;
    const std::int64_t utcSeconds = DaysFromCivil(year, month, day) * 86400 + secondsOfDay - offsetSeconds;
    return utcSeconds * 1000 + millis;
}

// Each value is a bit of its own, so types can be combined in one int. The lookup is
// case-sensitive.
int RecordingEventTypeFromString(std::string_view name)
{
    static const std::unordered_map<std::string_view, int> table = {
        {"Normal", 1},
        {"AlarmInput", 4},
        {"VideoAnalysis", 8},
        {"MotionDetection", 16},
        {"NetworkDisconnect", 32},
        {"FaceDetection", 64},
        {"TamperingDetection", 128},
        {"AudioDetection", 256},
        {"Tracking", 512},
        {"Manual", 1024},
        {"UserInput", 2048},
        {"DefocusDetection", 4096},
        {"FogDetection", 8192},
        {"AudioAnalysis", 16384},
        {"QueueEvent", 32768},
        {"videoloss", 65536},
        {"EmergencyTrigger", 131072},
        {"InternalHDDWarmup", 262144},
        {"GSensorEvent", 524288},
        {"ShockDetection", 1048576},
        {"TemperatureChangeDetection", 2097152},
        {"BoxTemperatureDetection", 4194304},
        {"ObjectDetection.Vehicle", 8388608},
        {"ObjectDetection.Face", 16777216},
        {"ObjectDetection.Person", 33554432},
        {"FaceRecognition", 67108864},
        {"ObjectDetection.LicensePlate", 134217728},
    };
    const auto it = table.find(name);
    return it == table.end() ? 0 : it->second;
}

} // namespace Corvane::Device
