#include "cgis/SystemDateCgi.h"

#include "ViewFixtures.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;

namespace {

std::string DateReply(const std::string& utc, const std::string& zone, const std::string& dst)
{
    return "LocalTime=2026-01-01 00:00:00\r\nUTCTime=" + utc + "\r\nPOSIXTimeZone=" + zone + "\r\nDSTEnable=" + dst +
           "\r\n";
}

} // namespace

// The zone rule is read as Boost.DateTime reads it (the offset's sign as
// written: "EST5" is five hours ahead of UTC there), because the stored
// device time offsets have always been computed that way.
TEST(SystemDateView, TimeZoneStep)
{
    struct Case {
        const char* utc;
        const char* zone;
        const char* dst;
        std::int64_t offset;
        std::int32_t startMonth, startDay;
        std::int64_t startHour, startMinute;
        std::int32_t endMonth, endDay;
        std::int64_t endHour, endMinute;
    };
    const Case cases[] = {
        {"2026-07-01 12:00:00", "CET-1CEST,M3.5.0,M10.5.0/3", "True", -60, 3, 29, 2, 0, 10, 25, 3, 0},
        {"2026-03-08 06:00:00", "EST5EDT,M3.2.0/2,M11.1.0/2", "True", 300, 3, 8, 2, 0, 11, 1, 2, 0},
        // An explicit DST offset and a start time with minutes.
        {"2026-03-08 06:00:00", "EST5EDT4,M3.2.0/2:30,M11.1.0/2", "True", 300, 3, 8, 2, 30, 11, 1, 2, 0},
        {"2027-03-08 06:00:00", "EST5EDT,M3.2.0/2,M11.1.0/2", "true", 300, 3, 14, 2, 0, 11, 7, 2, 0},
        {"2026-03-08 06:00:00", "EST5EDT,M3.2.0/2,M11.1.0/2", "False", 300, 0, 0, 0, 0, 0, 0, 0, 0},
        {"2026-01-15 09:30:00", "KST-9", "False", -540, 0, 0, 0, 0, 0, 0, 0, 0},
        {"2026-01-15 09:30:00", "IST-5:30", "False", -330, 0, 0, 0, 0, 0, 0, 0, 0},
        // DST switched on but the rule has no DST part: the DST fields stay 0.
        {"2026-01-15 09:30:00", "KST-9", "True", -540, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.utc);
        auto view = MakeView<SystemDateView>();
        ASSERT_TRUE(ParseText(*view, DateReply(c.utc, c.zone, c.dst)).isSuccess);
        const Core::DeviceDateInfo& d = view->result();
        EXPECT_EQ(d.utcTime, c.utc);
        EXPECT_EQ(d.posixTimeZone, c.zone);
        EXPECT_EQ(d.utcOffsetMinutes, c.offset);
        EXPECT_EQ(d.dstBiasMinutes, -60);
        EXPECT_EQ(d.dstStartMonth, c.startMonth);
        EXPECT_EQ(d.dstStartDay, c.startDay);
        EXPECT_EQ(d.dstStartHour, c.startHour);
        EXPECT_EQ(d.dstStartMinute, c.startMinute);
        EXPECT_EQ(d.dstEndMonth, c.endMonth);
        EXPECT_EQ(d.dstEndDay, c.endDay);
        EXPECT_EQ(d.dstEndHour, c.endHour);
        EXPECT_EQ(d.dstEndMinute, c.endMinute);
    }
}

TEST(SystemDateView, UnreadableTimesFailTheView)
{
    const std::pair<const char*, const char*> cases[] = {
        {"garbage", "KST-9"},
        {"2026-13-45 09:30:00", "KST-9"},
        {"2026-01-15", "KST-9"},
        {"", "KST-9"},
        {"2026-01-15 09:30:00", ""},
        {"2026-01-15 09:30:00", "not a zone"},
        {"2026-01-15 09:30:00", "EST5EDT,M13.9.9,M11.1.0"},
        {"2026-01-15 09:30:00", "EST5EDT,J999,J0"},
        {"2026-01-15 09:30:00", "EST99999999999EDT"},
        // Characters below '0' inside a number overflowed Boost's number
        // conversion (undefined behaviour), in the date, the time and the
        // zone rule alike; a rule cut inside an M part read past its parts.
        {"!00000-01-15 09:30:00", "KST-9"},
        {"2026-01-15 09:!00000", "KST-9"},
        {"2026-01-15 09:30:00", "EST5:!00000"},
        {"2026-01-15 09:30:00", "EST5EDT,M!00000.1.0,M11.1.0"},
        {"2026-01-15 09:30:00", "EST5EDT,M3.2.0/2:!00000,M11.1.0"},
        {"2026-01-15 09:30:00", "EST5EDT,M3.2./00000,M11.1.0"},
        {"2026-01-15 09:30:00", "EST5EDT,M3,M11.1.0"},
        {"2026-01-15 \xff" "9:30:00", "KST-9"},
        {"2026-01-15 09:30:00", "<+09>-9"},
    };
    for (const auto& [utc, zone] : cases) {
        SCOPED_TRACE(std::string(utc) + " | " + zone);
        auto view = MakeView<SystemDateView>();
        const ParseContentResult result = ParseText(*view, DateReply(utc, zone, "True"));
        EXPECT_FALSE(result.isSuccess);
        EXPECT_EQ(result.errorCode, ErrorCode::InvalidRequest);
    }
}

TEST(SystemDateView, FixtureDates)
{
    auto recorder = MakeView<SystemDateView>();
    ASSERT_TRUE(ParseText(*recorder, DeviceFixture("recorder16", "system.date.txt")).isSuccess);
    EXPECT_TRUE(recorder->result().dstEnable);
    EXPECT_EQ(recorder->result().localTime, "2026-07-01 14:00:00");

    auto camera = MakeView<SystemDateView>();
    ASSERT_TRUE(ParseText(*camera, DeviceFixture("camera1", "system.date.txt")).isSuccess);
    EXPECT_FALSE(camera->result().dstEnable);
}
