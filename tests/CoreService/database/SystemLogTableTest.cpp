/*
 * Checks how log entries are saved, filtered, read back and removed. A fixture fills a new table
 * with seven entries whose times, types and sources are chosen so that each filter has something
 * to let through and something to hold back. Requests go through the table's own Get, while the
 * sqlite3 tool looks at the raw rows to tell stored values from those changed on reading.
 */
#include "SqliteTestConnection.h"

#include <database/SystemLogTable.h>
#include <Requests/GetSystemLogRequest.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::Core;

namespace {

// Pasted into an INSERT, this id would close the value list and empty the table.
const std::string QuotedDevice = "dev'); DELETE FROM T_SYSTEM_LOG;--";

EventLog Entry(const std::string& id, std::int64_t time, const std::string& type, bool isService,
               const std::string& device)
{
    EventLog log;
    log.eventLogID = id;
    log.serviceUtcTimeMsec = time;
    log.type = type;
    log.isService = isService;
    log.isDevice = !isService;
    log.deviceID = device;
    return log;
}

class SystemLogTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.CreateTable();
        // The entries are not saved in time order: d3 comes last with 4000 but belongs between s3
        // and s2 in the results. s1 and s2 share the time 3000, and the expected lists put the
        // later saved s2 first.
        for (const EventLog& log : {
                 Entry("d1", 1000, "Connected", false, "A"),
                 Entry("d2", 2000, "Disconnected", false, "B"),
                 Entry("q1", 2500, "Connected", false, QuotedDevice),
                 Entry("s1", 3000, "Connected", true, ""),
                 Entry("s2", 3000, "Restart", true, ""),   // type outside the type filters below
                 Entry("s3", 9000, "Connected", true, ""), // time outside the ranges below
                 Entry("d3", 4000, "Connected", false, "A"),
             })
            table.Save(log);
    }

    // Keeps the order Get returned, so comparing with an expected list checks the newest-first
    // sorting as well as the selection.
    std::vector<std::string> Ids(const GetSystemLogRequest& request)
    {
        auto logs = std::make_shared<std::vector<EventLog>>();
        table.Get(std::make_shared<GetSystemLogRequest>(request), logs);
        std::vector<std::string> ids;
        for (const auto& log : *logs)
            ids.push_back(log.eventLogID);
        return ids;
    }

    // The connection is declared before the table because the table takes its database pointer; it
    // is built first and destroyed last.
    CorvaneTest::SqliteTestConnection connection;
    SystemLogTable table{connection.database()};
};

} // namespace

TEST_F(SystemLogTableTest, FiltersSelectTheRightEntries)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* name;
        // The lower bound belongs to the range: with 2000 to 3500, d2 at exactly 2000 is found.
        std::int64_t from;
        std::int64_t to;
        // Matters only next to a device list. Without a device condition service entries come back
        // even when this is false, as in the first case.
        bool includeService;
        bool allChannel;
        // A list without entries sets no device condition, even when allChannel is false; it does
        // not mean that no device matches.
        Names devices;
        bool allEvent;
        Names events;
        Names expected;
    };
    const Case cases[] = {
        {"everything", 0, 10000, false, true, {}, true, {}, {"s3", "d3", "s2", "s1", "q1", "d2", "d1"}},
        {"one device leaves service entries out", 0, 5000, false, false, {"A"}, true, {}, {"d3", "d1"}},
        {"two devices", 0, 5000, false, false, {"A", "B"}, true, {}, {"d3", "d2", "d1"}},
        {"empty device list", 0, 5000, false, false, {}, true, {}, {"d3", "s2", "s1", "q1", "d2", "d1"}},
        // The service entries widen the device condition only: s2 has another
        // type and s3 another time, so neither may come back.
        {"devices plus service, within time and type", 0, 5000, true, false, {"A"}, false, {"Connected"},
         {"d3", "s1", "d1"}},
        {"devices plus service, time range", 2000, 3500, true, false, {"B"}, true, {}, {"s2", "s1", "d2"}},
        {"service flag without device condition", 0, 5000, true, true, {}, false, {"Connected"},
         {"d3", "s1", "q1", "d1"}},
        {"types", 0, 5000, false, true, {}, false, {"Disconnected", "Restart"}, {"s2", "d2"}},
        {"quoted device matches literally", 0, 5000, false, false, {QuotedDevice}, true, {}, {"q1"}},
        {"SQL words in a device", 0, 5000, false, false, {"A' OR '1'='1"}, true, {}, {}},
        {"SQL words in a type", 0, 5000, false, true, {}, false, {"x') OR IS_SERVICE = 1 OR ('"}, {}},
    };
    // For the range 2000 to 3500 with device B plus service, d2 (2000) passes by device and s1 and
    // s2 (3000) as service entries. q1 (2500) is in time but from another device, and s3 (9000) is
    // too late, which leaves s2, s1, d2.
    for (const Case& c : cases) {
        GetSystemLogRequest request;
        request.fromTime = c.from;
        request.toTime = c.to;
        request.includeService = c.includeService;
        request.allChannel = c.allChannel;
        request.deviceIDs = c.devices;
        request.allEvent = c.allEvent;
        request.events = c.events;
        EXPECT_EQ(Ids(request), c.expected) << c.name;
    }
    // All seven rows are still there, so the DELETE inside q1's device id ran neither on saving
    // nor as a filter value.
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_SYSTEM_LOG;"), "7");
}

// The device id of a service entry is written to its column but left out by Get, so the raw row
// and the entry read back differ on purpose.
TEST_F(SystemLogTableTest, ServiceEntriesReadBackWithoutDevice)
{
    EventLog saved = Entry("svc", 7000, "Started", true, "should-not-come-back");
    saved.isStart = true;
    saved.dataParameters = {{"version", "1.0"}};
    table.Save(saved);
    EXPECT_EQ(connection.Sql("SELECT IS_SERVICE, DEVICE_ID FROM T_SYSTEM_LOG WHERE SYSTEM_LOG_ID='svc';"),
              "1|should-not-come-back");

    GetSystemLogRequest request;
    request.fromTime = 0;
    request.toTime = 10000;
    request.allChannel = request.allEvent = true;
    auto logs = std::make_shared<std::vector<EventLog>>();
    table.Get(std::make_shared<GetSystemLogRequest>(request), logs);
    for (const EventLog& log : *logs) {
        if (log.eventLogID == "svc") {
            EXPECT_TRUE(log.isService);
            EXPECT_FALSE(log.isDevice);
            EXPECT_TRUE(log.deviceID.empty());
            EXPECT_TRUE(log.isStart);
            EXPECT_EQ(log.dataParameters, saved.dataParameters);
        } else if (log.eventLogID == "d1") {
            EXPECT_FALSE(log.isService);
            EXPECT_TRUE(log.isDevice);
            EXPECT_FALSE(log.isChannel);
            EXPECT_EQ(log.deviceID, "A");
        }
    }
}

TEST_F(SystemLogTableTest, RemoveBeforeIsInclusive)
{
    // The limit itself is removed too: 1000, 2000, 2500 and both entries at 3000 go, while 4000
    // (d3) and 9000 (s3) stay.
    table.RemoveBefore(3000);
    EXPECT_EQ(connection.Sql("SELECT group_concat(SYSTEM_LOG_ID) FROM (SELECT SYSTEM_LOG_ID FROM T_SYSTEM_LOG "
                             "ORDER BY SYSTEM_LOG_ID);"),
              "d3,s3");
}
