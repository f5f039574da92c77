/*
 * Follows the single statistics row of a table from its creation through reading and updating to a
 * repeated CreateTable, once for each machine id.
 */
#include "SqliteTestConnection.h"

#include <database/StatisticsTable.h>

#include <gtest/gtest.h>

using namespace Corvane::Core;

TEST(StatisticsTableTest, FirstRowCountersAndUpdate)
{
    struct Case
    {
        const char* machineId;
        const char* storedId;
    };
    for (const Case& c : {Case{"00:16:6C:01:02:03", "00:16:6C:01:02:03"}, Case{"", ""}}) {
        CorvaneTest::SqliteTestConnection connection;
        // The clock and the machine id are passed in as functions, so the first row can be
        // compared exactly: installed at 1700000000, with an execution count of 1 and the other
        // counters at 0.
        StatisticsTable table(
            connection.database(), [] { return std::int64_t(1700000000); }, [&] { return std::string(c.machineId); });
        table.CreateTable();
        EXPECT_EQ(connection.Sql("SELECT quote(MACHINE_ID), INSTALLED_UTC, EXECUTION_COUNT, EXECUTION_MINUTES, "
                                 "LAYOUT_OPEN_COUNT, CHANNEL_OPEN_COUNT, MEDIA_OPEN_COUNT, AVERAGE_RESPONSE_TIME "
                                 "FROM T_STATISTICS;"),
                  "'" + std::string(c.storedId) + "'|1700000000|1|0|0|0|0|0");

        Statistics statistics;
        table.Get(statistics);
        EXPECT_EQ(statistics.machineId, c.storedId);
        EXPECT_EQ(statistics.installedUtc, 1700000000);
        EXPECT_EQ(statistics.executionCount, 1);

        // Each counter gets a different value, 5 to 10, so two columns swapped in Update would
        // show.
        statistics.executionCount = 5;
        statistics.executionMinutes = 6;
        statistics.layoutOpenCount = 7;
        statistics.channelOpenCount = 8;
        statistics.mediaOpenCount = 9;
        statistics.averageResponseTime = 10;
        table.Update(statistics);
        Statistics unknown = statistics;
        // Pasted into a WHERE clause, this id would make the condition true for every row and the
        // count would become 99 instead of staying 5.
        unknown.machineId = "' OR '1'='1";
        unknown.executionCount = 99;
        table.Update(unknown); // no row of that id: nothing changes
        EXPECT_EQ(connection.Sql("SELECT EXECUTION_COUNT, EXECUTION_MINUTES, LAYOUT_OPEN_COUNT, CHANNEL_OPEN_COUNT, "
                                 "MEDIA_OPEN_COUNT, AVERAGE_RESPONSE_TIME, INSTALLED_UTC FROM T_STATISTICS;"),
                  "5|6|7|8|9|10|1700000000");

        // An existing table gets no second row.
        table.CreateTable();
        EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_STATISTICS;"), "1");
    }
}
