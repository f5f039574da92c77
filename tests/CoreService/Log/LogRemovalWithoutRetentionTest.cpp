// A start whose management database does not load has no log retention:
// the core's removal job must then leave the log database alone instead of
// removing everything up to "now".

#include "../Core/CoreTestSupport.h"
#include "../database/SqliteTestConnection.h"
#include "LogTestSupport.h"

#include <CoreService.h>
#include <database/AuditLogTable.h>
#include <database/EventLogTable.h>
#include <database/LogDatabase.h>
#include <database/SystemLogTable.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;
using namespace Corvane::Core;
using CorvaneTest::Sqlite3;
using CorvaneTest::TempDir;

namespace {

// Both values are in milliseconds: Day is 24 * 60 * 60 * 1000.
constexpr std::int64_t Now = 1700000000000;
constexpr std::int64_t Day = 86400000;

// Three entries per log: far beyond any retention, a day old, a minute old.
void PopulateLogFile(const TempDir& dir)
{
    // A failed ASSERT_TRUE leaves only this helper, not the calling test; the row count check
    // right after the call is what stops the test then.
    LogDatabase database;
    ASSERT_TRUE(database.Open(QString::fromStdString(dir.path())));
    // The table writers refuse calls made outside the database's own thread, so all saves go
    // through Run.
    database.Run([&] {
        database.Transaction();
        int n = 0;
        // All three times lie before Now, so a removal up to "now" would take every row and not
        // just the oldest.
        for (std::int64_t time : {Now - 400 * Day, Now - Day, Now - 60000}) {
            // The ids run from entry-1 to entry-3 and are used again in each log, which is no
            // clash because every log has its own table.
            const std::string id = "entry-" + std::to_string(++n);
            EventLog event;
            event.eventLogID = id;
            event.serviceUtcTimeMsec = time;
            event.type = "MotionDetection";
            event.deviceID = "dev-1";
            event.channelID = "1";
            database.GetEventLogTable().Save(event);
            EventLog system = event;
            system.type = "SystemEvent.HDDFail";
            system.isService = true;
            database.GetSystemLogTable().Save(system);
            AuditLog audit;
            audit.auditLogID = id;
            audit.sessionID = "session";
            audit.userName = "admin";
            audit.createTime = time;
            database.GetAuditLogTable().Save(audit);
        }
        database.Commit();
    });
    database.Close();
}

// Gives the counts in the order event, system, audit, so "3 3 3" means that each table holds its
// three rows.
std::string RowCounts(const TempDir& dir)
{
    return Sqlite3(dir.file("log.sqlite"), "SELECT (SELECT count(*) FROM T_EVENT_LOG) || ' ' || "
                                           "(SELECT count(*) FROM T_SYSTEM_LOG) || ' ' || "
                                           "(SELECT count(*) FROM T_AUDIT_LOG);");
}

} // namespace

TEST(LogRemovalWithoutRetentionTest, UnreadableManagementDatabaseLeavesEveryLogEntry)
{
    TempDir dir;
    PopulateLogFile(dir);
    ASSERT_EQ(RowCounts(dir), "3 3 3");
    std::string garbage;
    // Each line has 44 bytes, so the loop stops after 94 lines with 4136 bytes. The text does not
    // begin with the SQLite file header, so SQLite cannot read it as a database.
    while (garbage.size() < 4096)
        garbage += "this is no database, only text in its place\n";
    CorvaneTest::WriteFile(dir.file("management.sqlite"), garbage);

    // Has to exist before the core starts, so that messages from the first run on are counted.
    CorvaneTest::CoreLogCapture log;
    CoreServiceOptions options;
    options.dataFolder = QString::fromStdString(dir.path());
    auto core = std::make_shared<CoreService>(options);
    CoreService::TimerPeriods periods;
    // An hour keeps these jobs out of the test's short run; only the removal timer is meant to
    // fire.
    periods.bookmarkMigrationFirst = periods.bookmarkMigration = periods.alarmOutAction = 1h;
    periods.logAutoRemove = 10ms;
    core->SetTimerPeriodsForTest(periods);
    // The core gets the same Now that the rows were dated from. Periods and clock are both set
    // before Start, so no timer runs with other values.
    core->SetUtcClockForTest([] { return Now; });
    core->Start();

    // The job by hand, and by its own timer a few times.
    core->RunLogAutoRemoveForTest();
    const std::string skipped = "[SERVICE] No log retention loaded; the log database keeps every entry.";
    // The job is run by hand only once, so reaching four messages takes further runs by the timer.
    EXPECT_TRUE(CorvaneTest::WaitUntil([&] { return log.count(skipped) >= 4; }, 10s))
        << "the removal timer keeps running";
    // The core is stopped and released before the rows are counted, so the count comes after the
    // job's last run.
    core->Stop();
    core.reset();

    EXPECT_EQ(RowCounts(dir), "3 3 3");
}
