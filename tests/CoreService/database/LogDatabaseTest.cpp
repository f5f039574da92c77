/*
 * Takes the SQLite log database through creation, migration, refusal of unusable files, vacuuming
 * and failing statements. Each test opens a LogDatabase on its own temporary directory and
 * inspects log.sqlite from outside with Sqlite3, often after Close. Open decides by the file's
 * content: a file without tables is created at version 2, one with tables but no version goes to
 * version 1, and an unsupported or unreadable one is left as it was. Table operations have to go
 * through Run, whereas transactions can also be started outside it.
 */
#include "SqliteTestConnection.h"

#include "Core/CoreTestSupport.h"

#include <database/AuditLogTable.h>
#include <database/EventLogTable.h>
#include <database/LogDatabase.h>
#include <database/LogDatabaseException.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Corvane::Core;
using CorvaneTest::Sqlite3;
using CorvaneTest::TempDir;

namespace {

// Leaves out SQLite's internal objects and sorts by name, so schemas can be compared as plain text
// whatever the creation order.
const char* SchemaQuery =
    "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name;";

QString Dir(const TempDir& dir)
{
    return QString::fromStdString(dir.path());
}

std::string LogFile(const TempDir& dir)
{
    return dir.file("log.sqlite");
}

// The schema of a freshly created file, without T_VER.
std::string FreshSchemaWithoutVersion()
{
    // Serves as the reference for a migrated file. T_VER is excluded here because the migration
    // test checks its definition on its own.
    TempDir dir;
    LogDatabase database;
    EXPECT_TRUE(database.Open(Dir(dir)));
    database.Close();
    return Sqlite3(LogFile(dir), "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                 "AND name <> 'T_VER' ORDER BY name;");
}

// Matches a part of a line, so whatever the logger puts around the message does not matter.
bool Logged(const CorvaneTest::CoreLogCapture& log, const std::string& text)
{
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Must run before Open, which would otherwise find no tables and create a current file instead.
void LoadFixture(const TempDir& dir, const std::string& fixture)
{
    Sqlite3(LogFile(dir), CorvaneTest::ReadFile(CorvaneTest::DataPath("database/" + fixture)));
}

} // namespace

TEST(LogDatabaseTest, OpenCreatesFileWithVersionTwoFiveTablesAndWal)
{
    TempDir dir;
    LogDatabase database;
    ASSERT_TRUE(database.Open(Dir(dir)));
    EXPECT_TRUE(database.IsOpen());
    database.Close();
    EXPECT_FALSE(database.IsOpen());

    EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT VER FROM T_VER;"), "2");
    // The inner query sorts the names before group_concat joins them, which gives a fixed order to
    // compare with.
    EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                                    "WHERE type='table' ORDER BY name);"),
              "T_AUDIT_LOG,T_DELETED_CHANNEL,T_DELETED_DEVICE,T_EVENT_LOG,T_SYSTEM_LOG,T_VER");
    // WAL mode is recorded in the database file itself, so a separate connection opened later
    // still sees it.
    EXPECT_EQ(Sqlite3(LogFile(dir), "PRAGMA journal_mode;"), "wal");
}

TEST(LogDatabaseTest, FileWithoutVersionMigratesOnceToVersionOneAndMatchesFreshSchema)
{
    TempDir dir;
    LoadFixture(dir, "log_v0.sql");
    const std::string rowsBefore = Sqlite3(LogFile(dir), "SELECT * FROM T_EVENT_LOG; SELECT * FROM T_AUDIT_LOG;");

    // The second run opens the file that the first one migrated. A repeated migration would show
    // up as a second row in T_VER.
    for (int run = 0; run < 2; ++run) {
        LogDatabase database;
        ASSERT_TRUE(database.Open(Dir(dir))) << "run " << run;
        database.Close();
        // No step leads from 1 to 2: the file stays at 1 for good.
        EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT count(*), max(VER) FROM T_VER;"), "1|1");
    }
    EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT * FROM T_EVENT_LOG; SELECT * FROM T_AUDIT_LOG;"), rowsBefore);
    EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                    "AND name <> 'T_VER' ORDER BY name;"),
              FreshSchemaWithoutVersion());
    EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT sql FROM sqlite_master WHERE name='T_VER';"),
              "CREATE TABLE [T_VER]([VER]INTEGER)");

    // The migrated tables are usable as they are.
    LogDatabase database;
    ASSERT_TRUE(database.Open(Dir(dir)));
    auto logs = std::make_shared<std::vector<AuditLog>>();
    // The result is checked right after this call, so Run has to finish the callable before it
    // returns.
    database.Run([&] { database.GetAuditLogTable().Get(0, 5000, logs); });
    ASSERT_EQ(logs->size(), 1u);
    EXPECT_EQ((*logs)[0].userName, "admin");
}

TEST(LogDatabaseTest, CurrentFileOpensUnchanged)
{
    TempDir dir;
    {
        // Here the end of the scope, not Close, releases the database before the file is
        // inspected.
        LogDatabase database;
        ASSERT_TRUE(database.Open(Dir(dir)));
    }
    const std::string before = Sqlite3(LogFile(dir), SchemaQuery) + Sqlite3(LogFile(dir), "SELECT * FROM T_VER;");
    LogDatabase database;
    ASSERT_TRUE(database.Open(Dir(dir)));
    database.Close();
    EXPECT_EQ(Sqlite3(LogFile(dir), SchemaQuery) + Sqlite3(LogFile(dir), "SELECT * FROM T_VER;"), before);
}

TEST(LogDatabaseTest, RefusesFilesItCannotRead)
{
    struct Case
    {
        const char* name;
        const char* script;
    };
    // The highest supported version is 2, so 3 is too new. A version table without a row is
    // refused too, unlike a file that lacks the table altogether.
    const Case cases[] = {
        {"newer version", "CREATE TABLE [T_VER]([VER]INTEGER); INSERT INTO T_VER VALUES(3);"
                          "CREATE TABLE T_EVENT_LOG(X); INSERT INTO T_EVENT_LOG VALUES('future');"},
        {"negative version", "CREATE TABLE [T_VER]([VER]INTEGER); INSERT INTO T_VER VALUES(-1);"},
        {"empty version table", "CREATE TABLE [T_VER]([VER]INTEGER);"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Sqlite3(LogFile(dir), c.script);
        // A byte-for-byte copy also catches changes that a schema query would miss.
        const std::string before = CorvaneTest::ReadFile(LogFile(dir));

        LogDatabase database;
        EXPECT_FALSE(database.Open(Dir(dir))) << c.name;
        EXPECT_FALSE(database.IsOpen()) << c.name;
        EXPECT_EQ(CorvaneTest::ReadFile(LogFile(dir)), before) << c.name;
        // "delete" is SQLite's default journal mode. Seeing it here shows that Open refused the
        // file before switching it to WAL.
        EXPECT_EQ(Sqlite3(LogFile(dir), "PRAGMA journal_mode;"), "delete") << c.name;
    }
}

TEST(LogDatabaseTest, FileThatIsNoDatabaseIsReportedUnreadableAndNotMigrated)
{
    // The second entry starts with the genuine 16-byte SQLite header string, 15 characters and a
    // zero byte, so looking at the start of the file is not enough to reject it.
    const std::string contents[] = {
        "not a database at all\n",
        std::string("SQLite format 3") + std::string(1, '\0') + std::string(200, 'x'),
        std::string(4096, '\x5a'),
    };
    for (const std::string& content : contents) {
        TempDir dir;
        CorvaneTest::WriteFile(LogFile(dir), content);
        // Created before Open so that it captures the messages Open writes.
        CorvaneTest::CoreLogCapture log;
        {
            LogDatabase database;
            EXPECT_FALSE(database.Open(Dir(dir)));
            EXPECT_FALSE(database.IsOpen());
        }
        EXPECT_EQ(CorvaneTest::ReadFile(LogFile(dir)), content);
        // Even a failed attempt must leave no WAL file beside the original.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(LogFile(dir) + "-wal")));
        EXPECT_TRUE(Logged(log, "[LocalService] The log database cannot be read; it is left as it is."));
        // An unreadable file must not be mistaken for one without a version, which would start a
        // migration.
        EXPECT_FALSE(Logged(log, "version("));
        EXPECT_FALSE(Logged(log, "Start migration"));
    }
}

TEST(LogDatabaseTest, FailedCreationIsRemovedAndTheNextOpenCreatesTheFile)
{
    // Directories take the names of both journal files, so SQLite cannot create either of them.
    TempDir dir;
    // Journals that cannot be made: the creation's writes fail.
    for (const char* suffix : {"-wal", "-journal"})
        ASSERT_TRUE(QDir().mkdir(QString::fromStdString(LogFile(dir) + suffix)));
    {
        LogDatabase database;
        EXPECT_FALSE(database.Open(Dir(dir)));
        EXPECT_FALSE(database.IsOpen());
    }
    // A partly created file must not stay behind, since the next Open would have to judge it by
    // its incomplete content.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(LogFile(dir))));
    for (const char* suffix : {"-wal", "-journal"})
        ASSERT_TRUE(QDir().rmdir(QString::fromStdString(LogFile(dir) + suffix)));

    LogDatabase database;
    ASSERT_TRUE(database.Open(Dir(dir)));
    database.Close();
    EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT VER FROM T_VER;"), "2");
    // The lambda creates a file undisturbed in another directory, and the recreated one must have
    // the same schema.
    EXPECT_EQ(Sqlite3(LogFile(dir), SchemaQuery), [] {
        TempDir fresh;
        LogDatabase other;
        EXPECT_TRUE(other.Open(Dir(fresh)));
        other.Close();
        return Sqlite3(LogFile(fresh), SchemaQuery);
    }());
}

TEST(LogDatabaseTest, FileWithoutAnyTableIsCreatedAnew)
{
    // Both files hold no table, but the second is not empty: setting WAL mode makes SQLite write a
    // header. A null script stands for the file of 0 bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"0 bytes", nullptr},
        {"header only, WAL", "PRAGMA journal_mode=WAL;"},
    };
    for (const auto& [name, script] : cases) {
        TempDir dir;
        if (script)
            Sqlite3(LogFile(dir), script);
        else
            CorvaneTest::WriteFile(LogFile(dir), "");
        LogDatabase database;
        ASSERT_TRUE(database.Open(Dir(dir))) << name;
        database.Close();
        EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT VER FROM T_VER;"), "2") << name;
        // Five log tables plus T_VER.
        EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT count(*) FROM sqlite_master WHERE type='table';"), "6") << name;
    }
}

TEST(LogDatabaseTest, OpenFailsOnMissingDirectory)
{
    TempDir dir;
    LogDatabase database;
    // The missing folders are not created on the way.
    EXPECT_FALSE(database.Open(Dir(dir) + "/no/such/folder"));
    EXPECT_FALSE(database.IsOpen());
    // The object stays usable.
    EXPECT_TRUE(database.Open(Dir(dir)));
}

TEST(LogDatabaseTest, VacuumShrinksTheFileAndFailsQuietlyInsideATransaction)
{
    TempDir dir;
    LogDatabase database;
    ASSERT_TRUE(database.Open(Dir(dir)));

    // Writes 2000 rows of at least 1000 characters, some 2 MB, in one transaction, then deletes
    // all but the last. The freed pages stay in the file, which gives Vacuum something to shrink.
    database.Run([&] {
        database.Transaction();
        EventLog log;
        log.type = std::string(1000, 'x');
        for (int i = 0; i < 2000; ++i) {
            log.eventLogID = "id-" + std::to_string(i);
            log.serviceUtcTimeMsec = i;
            database.GetEventLogTable().Save(log);
        }
        database.Commit();
        database.Transaction();
        database.GetEventLogTable().RemoveBefore(1998); // inclusive: keeps id-1999 only
        database.Commit();
    });
    // Multiplies page count by page size as a connection sees them. In WAL mode the length of the
    // main file can lag behind until a checkpoint.
    const auto sizeOf = [&] {
        return std::stoll(Sqlite3(LogFile(dir), "PRAGMA page_count;")) *
               std::stoll(Sqlite3(LogFile(dir), "PRAGMA page_size;"));
    };
    const long long before = sizeOf();

    // Inside an open transaction SQLite refuses; the transaction survives.
    database.Transaction();
    // Must return without throwing even though nothing was vacuumed.
    database.Vacuum();
    EXPECT_NO_THROW(database.Commit());
    EXPECT_EQ(sizeOf(), before);

    database.Vacuum();
    // One row of about 1000 characters is left of 2000, so a tenth is a generous limit.
    EXPECT_LT(sizeOf(), before / 10);
    EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT EVENT_LOG_ID FROM T_EVENT_LOG;"), "id-1999");
}

TEST(LogDatabaseTest, TransactionAndStatementFailuresThrowWithTheirForms)
{
    TempDir dir;
    LogDatabase database;
    ASSERT_TRUE(database.Open(Dir(dir)));

    database.Transaction();
    try {
        // SQLite does not nest BEGIN, so the second call fails while the first transaction stays
        // open until the Rollback below.
        database.Transaction();
        FAIL() << "a nested transaction must be refused";
    } catch (const LogDatabaseException& e) {
        const std::string message = e.what();
        // rfind with position 0 can match only at the very start, so it works as a prefix test. No
        // statement text belongs to this failure, hence no "Query:".
        EXPECT_EQ(message.rfind("Query:", 0), std::string::npos) << message;
        EXPECT_EQ(message.substr(message.size() - 2), ").") << message;
    }
    database.Rollback();

    // A failing write, forced with a trigger.
    Sqlite3(LogFile(dir), "CREATE TRIGGER refuse BEFORE INSERT ON T_AUDIT_LOG "
                          "WHEN NEW.USERNAME = 'blocked' BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    AuditLog kept;
    kept.auditLogID = "kept";
    kept.sessionID = "s";
    AuditLog blocked = kept;
    // A recognisable value, used below to show that bound data does not leak into the error
    // message.
    blocked.auditLogID = "secret-value";
    blocked.userName = "blocked";

    database.Run([&] {
        database.Transaction();
        database.GetAuditLogTable().Save(kept);
        try {
            // RAISE(ABORT) undoes this statement alone. The row saved before it remains in the
            // transaction until Rollback drops it, which is why the final count is 0.
            database.GetAuditLogTable().Save(blocked);
            ADD_FAILURE() << "the trigger must refuse the row";
        } catch (const LogDatabaseException& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Query:INSERT OR REPLACE INTO [T_AUDIT_LOG]", 0), 0u) << message;
            // The message quotes the statement with its placeholders, followed by the trigger's
            // own text.
            EXPECT_NE(message.find("VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?), Error:refused by test"), std::string::npos)
                << message;
            EXPECT_EQ(message.find("secret-value"), std::string::npos) << message;
            EXPECT_EQ(message.substr(message.size() - 2), ").") << message;
            database.Rollback();
        }
    });
    EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT count(*) FROM T_AUDIT_LOG;"), "0");
}

TEST(LogDatabaseTest, TableOperationsOutsideRunAreRefused)
{
    TempDir dir;
    LogDatabase database;
    ASSERT_TRUE(database.Open(Dir(dir)));
    AuditLog log;
    log.auditLogID = "a";
    log.sessionID = "s";
    // An open database is not enough: the same Save succeeds once it is passed to Run.
    EXPECT_THROW(database.GetAuditLogTable().Save(log), LogDatabaseException);
    EXPECT_NO_THROW(database.Run([&] { database.GetAuditLogTable().Save(log); }));
    database.Close();
    EXPECT_EQ(Sqlite3(LogFile(dir), "SELECT AUDIT_LOG_ID FROM T_AUDIT_LOG;"), "a");
}

TEST(LogDatabaseTest, TwoObjectsInOneProcessKeepTheirOwnConnections)
{
    TempDir first;
    TempDir second;
    LogDatabase a;
    LogDatabase b;
    ASSERT_TRUE(a.Open(Dir(first)));
    ASSERT_TRUE(b.Open(Dir(second)));
    // Qt keeps connections in a process-wide registry by name, and adding a name again replaces
    // the earlier connection, so the two objects need different names.
    EXPECT_NE(a.ConnectionName(), b.ConnectionName());
    AuditLog log;
    log.auditLogID = "only-in-first";
    log.sessionID = "s";
    a.Run([&] { a.GetAuditLogTable().Save(log); });
    EXPECT_EQ(Sqlite3(LogFile(first), "SELECT count(*) FROM T_AUDIT_LOG;"), "1");
    // The row went through the first object's connection and must not appear in the other file.
    EXPECT_EQ(Sqlite3(LogFile(second), "SELECT count(*) FROM T_AUDIT_LOG;"), "0");
}
