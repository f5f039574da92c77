// ISO time texts of the recording views and the record-type names.

#include "cgis/RecordingTime.h"

#include <ScopedTimeZone.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace Corvane::Device;

namespace {

// Checks the conversions between epoch milliseconds and ISO time text, and the mapping of
// record-type names to bits, with tables of inputs and exact results. Failure has no channel of
// its own in either reader: an unreadable time and an unknown name both give 0.
constexpr std::int64_t kMay1 = 1714521600000; // 2024-05-01T00:00:00Z

} // namespace

TEST(RecordingTime, ToIsoUtcStringTable)
{
    struct Case {
        std::int64_t ms;
        bool withMs;
        const char* text;
    };
    // Without milliseconds the time is rounded down, not towards zero: -1 ms belongs to the last
    // second of 1969, not to the first of 1970.
    const Case cases[] = {
        {kMay1, false, "2024-05-01T00:00:00Z"},
        {kMay1 + 999, false, "2024-05-01T00:00:00Z"},
        {kMay1 + 999, true, "2024-05-01T00:00:00.999Z"},
        {kMay1 + 86399000, false, "2024-05-01T23:59:59Z"},
        {0, false, "1970-01-01T00:00:00Z"},
        {-1, false, "1969-12-31T23:59:59Z"},
        {-1, true, "1969-12-31T23:59:59.999Z"},
        {951782400000, false, "2000-02-29T00:00:00Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToIsoUtcString(c.ms, c.withMs), c.text) << c.ms;
}

TEST(RecordingTime, FromIsoStringTable)
{
    struct Case {
        const char* text;
        std::int64_t ms;
    };
    // Digits past the millisecond are cut, so .123456 gives 123. An offset is subtracted: 22:00 at
    // -02 is midnight UTC of the next day.
    const Case cases[] = {
        {"2024-05-01T00:00:00Z", kMay1},
        {"2024-05-01T00:00:00.5Z", kMay1 + 500},
        {"2024-05-01T00:00:00.123456Z", kMay1 + 123},
        {"2024-05-01T02:00:00+02:00", kMay1},
        {"2024-05-01T02:00:00+0200", kMay1},
        {"2024-04-30T22:00:00-02", kMay1},
        {"2024-05-01t00:00:00z", kMay1},
        // Unreadable or no such date: 0.
        {"", 0},
        {"2024-05-01", 0},
        {"2024-13-01T00:00:00Z", 0},
        {"2023-02-29T00:00:00Z", 0},
        {"2024-05-01T24:00:00Z", 0},
        {"2024-05-01T00:00:00Zjunk", 0},
        {"2024-05-01T00:00:00.Z", 0},
        {"2024-05-01T00:00:00+9", 0},
        {"99999-05-01T00:00:00Z", 0},
        {"abcd-ef-ghTij:kl:mnZ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromIsoString(c.text), c.ms) << c.text;
}

TEST(RecordingTime, FromIsoStringWithoutZoneIsLocalTime)
{
    // POSIX zone texts count westwards, so "UTC-9" is ahead of UTC and 09:00 local time is 00:00
    // UTC.
    const CorvaneTest::ScopedTimeZone zone("UTC-9"); // nine hours east of UTC
    EXPECT_EQ(FromIsoString("2024-05-01T09:00:00"), kMay1);
}

TEST(RecordingTime, RecordingEventTypeTable)
{
    struct Case {
        const char* name;
        int bit;
    };
    // Names match by exact case and as a whole: "Manual" gives 1024, while "manual" and the list
    // "Normal,Manual" give 0.
    const Case cases[] = {
        {"Normal", 1},
        {"AlarmInput", 4},
        {"Manual", 1024},
        {"manual", 0},
        {"videoloss", 65536},
        {"ObjectDetection.LicensePlate", 134217728},
        {"Normal,Manual", 0},
        {"", 0},
        {"Event", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingEventTypeFromString(c.name), c.bit) << c.name;
}
