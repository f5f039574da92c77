// The log tables keep their INSERT prepared across rows, failures, a
// closed and reopened database, and still refuse a thread that does not own
// the connection. Log entry ids are random (version 4) UUIDs.

#include "../database/SqliteTestConnection.h"

#include <LogRecordID.h>
#include <database/AuditLogTable.h>
#include <database/EventLogTable.h>
#include <database/LogDatabase.h>
#include <database/LogDatabaseException.h>
#include <database/SystemLogTable.h>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::Core;
using CorvaneTest::Sqlite3;
using CorvaneTest::TempDir;

namespace {

// 8-4-4-4-12 lower-case hex, version nibble 4, variant 10xx.
bool IsVersionFourUuid(const std::string& id)
{
    // The length check comes first so that the fixed positions read below, up to 23, exist.
    if (id.size() != 36)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = id[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    // Position 14 opens the third group and holds the version. Position 19 opens the fourth group;
    // its top bits 10 leave only the digits 8, 9, a and b.
    return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
}

// Derives nearly every field from the id and the time, so a value left over from another row shows
// up. Entry("id-7", 1007) has device time 1006, device "dev-id-7" and, as 1007 is odd, isStart
// false.
EventLog Entry(const std::string& id, std::int64_t time)
{
    EventLog log;
    log.eventLogID = id;
    log.serviceUtcTimeMsec = time;
    log.deviceUtcTimeMsec = time - 1;
    log.type = "MotionDetection";
    log.deviceID = "dev-" + id;
    log.channelID = "1";
    log.isStart = time % 2 == 0;
    log.sourceParameters["SystemID"] = id;
    return log;
}

AuditLog Audit(const std::string& id, std::int64_t time)
{
    AuditLog log;
    log.auditLogID = id;
    log.sessionID = "session";
    log.userName = "user-" + id;
    log.createTime = time;
    return log;
}

// Saves `count` entries per log from `first` on in one transaction.
void SaveBatch(LogDatabase& database, int first, int count)
{
    database.Run([&] {
        database.Transaction();
        // Row i gets the time 1000 + i in all three logs: first 200 and count 50 write id-200 to
        // id-249 with times 1200 to 1249.
        for (int i = first; i < first + count; ++i) {
            const std::string id = "id-" + std::to_string(i);
            database.GetEventLogTable().Save(Entry(id, 1000 + i));
            database.GetSystemLogTable().Save(Entry(id, 1000 + i));
            database.GetAuditLogTable().Save(Audit(id, 1000 + i));
        }
        database.Commit();
    });
}

} // namespace

TEST(LogWriterStatementTest, KeptInsertsWriteEveryRowAcrossFailuresAndReopening)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    LogDatabase database;
    ASSERT_TRUE(database.Open(folder));
    SaveBatch(database, 0, 200);

    // A duplicate id fails; the kept statement then writes the next row.
    database.Run([&] {
        database.Transaction();
        // The id-5 row is there from the first batch. EXPECT_THROW catches the exception inside
        // the lambda, so the transaction stays open and the next row is committed with it.
        EXPECT_THROW(database.GetEventLogTable().Save(Entry("id-5", 1)), LogDatabaseException);
        database.GetEventLogTable().Save(Entry("after-failure", 5000));
        database.Commit();
    });

    // A new connection under the same tables.
    database.Close();
    // A prepared SQLite statement belongs to its connection, so the inserts kept before Close
    // cannot serve here and have to be prepared anew by the same table objects.
    ASSERT_TRUE(database.Open(folder));
    SaveBatch(database, 200, 50);
    database.Close();

    const std::string file = dir.file("log.sqlite");
    // 200 + 50 batch rows and the one after the failure make 251, all with different ids. The
    // times add up to 250000 + 31125 + 5000 = 286125; the refused row with time 1 would change
    // both the count and the sum.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*), count(DISTINCT EVENT_LOG_ID), sum(CREATE_TIME) FROM T_EVENT_LOG;"),
              "251|251|" + std::to_string(250 * 1000 + 249 * 250 / 2 + 5000));
    // One row fewer than the event log, because "after-failure" was saved only there.
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM T_SYSTEM_LOG;"), "250");
    EXPECT_EQ(Sqlite3(file, "SELECT count(*) FROM T_AUDIT_LOG;"), "250");
    // Each row carries its own values, not those of the row before.
    EXPECT_EQ(Sqlite3(file, "SELECT DEVICE_ID, DEVICE_TIME, IS_START FROM T_EVENT_LOG WHERE EVENT_LOG_ID='id-7';"),
              "dev-id-7|1006|0");
    // The last row of the second batch, so it was written through the reopened connection.
    EXPECT_EQ(Sqlite3(file, "SELECT USERNAME, CREATE_TIME FROM T_AUDIT_LOG WHERE AUDIT_LOG_ID='id-249';"),
              "user-id-249|1249");
    // The quotes are part of the search text, so a longer id such as id-420 would not match.
    EXPECT_NE(Sqlite3(file, "SELECT PARAMETERS FROM T_SYSTEM_LOG WHERE SYSTEM_LOG_ID='id-42';").find("\"id-42\""),
              std::string::npos);
}

TEST(LogWriterStatementTest, AKeptInsertIsStillRefusedOutsideTheDatabaseThread)
{
    TempDir dir;
    LogDatabase database;
    ASSERT_TRUE(database.Open(QString::fromStdString(dir.path())));
    // This first save has the event and audit inserts prepared, so the refusals below concern a
    // statement that already exists.
    SaveBatch(database, 0, 1);
    // Called straight from the test and not through Run, hence on a thread that does not own the
    // connection.
    EXPECT_THROW(database.GetEventLogTable().Save(Entry("outside", 1)), LogDatabaseException);
    EXPECT_THROW(database.GetAuditLogTable().Save(Audit("outside", 1)), LogDatabaseException);
    database.Close();
    // Only the row from SaveBatch is left: the refused save wrote nothing.
    EXPECT_EQ(Sqlite3(dir.file("log.sqlite"), "SELECT count(*) FROM T_EVENT_LOG;"), "1");
}

TEST(LogWriterStatementTest, RecordIdsAreDistinctVersionFourUuids)
{
    std::mutex mutex;
    std::set<std::string> ids;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Each thread gathers its ids without the lock, so the generators really run side by
            // side; the mutex guards only the merge into the shared set.
            std::vector<std::string> mine;
            for (int i = 0; i < 5000; ++i)
                mine.push_back(NewLogRecordID());
            std::lock_guard<std::mutex> lock(mutex);
            ids.insert(mine.begin(), mine.end());
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The set drops duplicates, so 4 * 5000 = 20000 is reached only if no id came up twice, within
    // a thread or between threads.
    EXPECT_EQ(ids.size(), 20000u) << "threads draw from generators seeded apart";
    for (const auto& id : ids)
        ASSERT_TRUE(IsVersionFourUuid(id)) << id;
}
