/*
 * Checks the schedule table's initial content and its round trip. Creating the table also adds one
 * schedule named "Always" with a generated UUID, and the first test follows that row through a
 * reopen and a removal. The second deletes it and saves its own rows, to test replacement by id
 * and unusual text.
 */
#include "SqliteTestConnection.h"

#include <database/EventScheduleTable.h>

#include <gtest/gtest.h>


using namespace Corvane::Core;

namespace {
// 36 lower-case hexadecimal characters in 8-4-4-4-12 groups, version 4,
// variant 8, 9, a or b.
bool IsUuidV4(const std::string& text)
{
    // Checked first so that the fixed positions read below are in range.
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4 and 4 characters put the dashes at 8, 8+1+4=13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    // Index 14 opens the third group and index 19 the fourth.
    return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}
} // namespace

TEST(EventScheduleTableTest, NewTableHoldsAlwaysWhichSurvivesAReopen)
{
    CorvaneTest::SqliteTestConnection connection;
    EventScheduleTable table(connection.database());
    table.CreateTable();

    const std::string id = connection.Sql("SELECT EVENT_SCHEDULE_ID FROM T_EVENT_SCHEDULE;");
    EXPECT_TRUE(IsUuidV4(id)) << id;
    // Stripping each '1' leaves an empty last field, which proves that the 192 characters are
    // nothing but ones.
    EXPECT_EQ(connection.Sql("SELECT count(*), NAME, length(SCHEDULE), replace(SCHEDULE, '1', '') "
                             "FROM T_EVENT_SCHEDULE;"),
              "1|Always|192|");

    CorvaneTest::SqliteConnection reopened(connection.path());
    EventScheduleTable again(reopened.database());
    again.CreateTable(); // exists: nothing added
    std::map<std::string, EventSchedule> schedules;
    again.GetAll(schedules);
    ASSERT_EQ(schedules.size(), 1u);
    EXPECT_EQ(schedules.begin()->second.name, "Always");
    EXPECT_EQ(schedules.begin()->second.schedule, std::string(192, '1'));

    // Removed, it stays removed.
    table.Remove(schedules.begin()->first);
    // The default row comes with the creation of the table, not with finding it empty.
    again.CreateTable();
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_EVENT_SCHEDULE;"), "0");
}

TEST(EventScheduleTableTest, SchedulesRoundTripAndReplace)
{
    CorvaneTest::SqliteTestConnection connection;
    EventScheduleTable table(connection.database());
    table.CreateTable();
    connection.Sql("DELETE FROM T_EVENT_SCHEDULE;");

    table.Save({"s1", "Weekdays", "10x"});
    // Same id as the row before, so it replaces it. The quote and the multi-byte UTF-8 character
    // must survive unchanged.
    table.Save({"s1", "Week'days", std::string(168, '0') + "odd mask \xED\x95\x9C"});
    table.Save({"s2", "Empty", ""});
    // GetAll adds s1 but must not overwrite the s2 entry already held, so its name stays "held".
    std::map<std::string, EventSchedule> schedules{{"s2", {"s2", "held", "1"}}};
    table.GetAll(schedules);
    ASSERT_EQ(schedules.size(), 2u);
    EXPECT_EQ(schedules["s1"].name, "Week'days");
    EXPECT_EQ(schedules["s1"].schedule, std::string(168, '0') + "odd mask \xED\x95\x9C");
    EXPECT_EQ(schedules["s2"].name, "held");
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_EVENT_SCHEDULE;"), "2");
}
