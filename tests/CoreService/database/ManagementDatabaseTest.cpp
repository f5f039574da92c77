// ManagementDatabase on real files: creation, version checks, transactions
// and threads.

#include "ManagementDatabaseTestSupport.h"

#include "Core/CoreTestSupport.h"

#include <database/LayoutItemTable.h>
#include <database/LayoutTable.h>
#include <database/ManagementDatabaseException.h>
#include <database/UserTable.h>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>
#include <list>
#include <thread>

using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

// The tests ask this about management.sqlite and about the side files SQLite puts next to it,
// whose paths are the same path with a suffix such as -wal added.
bool Exists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// Looks for the text anywhere inside a captured line, with case and spaces counted. With nothing
// captured the answer is false, so a check that something was not logged says little unless a
// check that something else was logged stands beside it.
bool Logged(const CoreLogCapture& log, const std::string& text)
{
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(ManagementDatabaseTest, NewFileIsWalAtVersion6WithEveryTableAndDefaultRows)
{
    TempDir dir;
    {
        // The scope ends the object before the checks below, so they read what reached the disk
        // through a connection of their own.
        ManagementDatabase db(FixedEnvironment());
        ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
        EXPECT_TRUE(db.IsOpen());
        db.Close();
        EXPECT_FALSE(db.IsOpen());
    }
    const std::string path = ManagementPath(dir);
    // WAL is recorded in the file's header, so a separate connection still reports it after the
    // database is closed.
    EXPECT_EQ(Sqlite3(path, "PRAGMA journal_mode;"), "wal");
    EXPECT_EQ(Sqlite3(path, "SELECT VER FROM T_VER;"), "6");
    // The inner SELECT sorts first, so the joined list has a fixed order. It holds 24 names, T_VER
    // and SQLite's own sqlite_sequence among them. A new table changes this list and the count of
    // 24 in the kill test.
    EXPECT_EQ(Sqlite3(path, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                            "WHERE type='table' ORDER BY name);"),
              "T_BOOKMARK T_CHANNEL T_CLOUD T_DEVICE T_EMAIL T_EVENT_RULE T_EVENT_SCHEDULE T_FILE "
              "T_GROUP T_GROUP_MAPPING T_LAYOUT T_LAYOUT_ITEM T_LDAP T_SEQUENCE T_SEQUENCE_ITEM "
              "T_SERVICE T_SERVICE_SETTINGS T_STATISTICS T_USER T_USER_GROUP T_USER_GROUP_RESOURCE "
              "T_VER T_WEBPAGE sqlite_sequence");
    // SQLite keeps the text of a column list as it was written, so the runs of spaces in T_CLOUD
    // belong to the expected value. Tidying them here, or in the statement that creates the table,
    // breaks the comparison.
    const std::pair<const char*, const char*> exact[] = {
        {"T_VER", "CREATE TABLE [T_VER]([VER]INTEGER)"},
        {"T_FILE", "CREATE TABLE [T_FILE]([FILE_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY,[PATH] "
                   "TEXT,[DATA] BLOB)"},
        {"T_CLOUD", "CREATE TABLE [T_CLOUD](                 [CLOUD_ID] VARCHAR(40) NOT NULL PRIMARY "
                    "KEY                ,[USERNAME] VARCHAR(128)                ,[PASSWORD] "
                    "VARCHAR(128)                   )"},
        {"T_GROUP_MAPPING", "CREATE TABLE [T_GROUP_MAPPING] ([GROUP_ID] VARCHAR(40), [CHANNEL_ID] "
                            "TEXT, [ITEM_TYPE] INTEGER NOT NULL DEFAULT 0)"},
        {"T_USER_GROUP_RESOURCE",
         "CREATE TABLE [T_USER_GROUP_RESOURCE]([USER_GROUP_RESOURCE_ID] INTEGER PRIMARY KEY "
         "AUTOINCREMENT,[USER_GROUP_ID] VARCHAR(40) NOT NULL,[ITEM_TYPE] INTEGER NOT NULL DEFAULT "
         "0,[ITEM_ID] VARCHAR(40),[PARENT_ID] VARCHAR(40))"},
    };
    for (const auto& [table, sql] : exact)
        EXPECT_EQ(Sqlite3(path, std::string("SELECT sql FROM sqlite_master WHERE name='") + table + "';"),
                  sql);
    // The order counts as well as the names, because rows are read by column position: a column
    // put in the middle would shift the ones after it.
    EXPECT_EQ(Sqlite3(path, "SELECT group_concat(name, ' ') FROM pragma_table_info('T_LAYOUT_ITEM');"),
              "LAYOUT_ITEM_ID LAYOUT_ID ITEM_TYPE ITEM_ID PARENT_ID COLUMN COLUMN_COUNT ROW ROW_COUNT "
              "ROTATION DISPLAY_INFO ZOOM_TARGET_NX ZOOM_TARGET_NY ZOOM_TARGET_NWIDTH "
              "ZOOM_TARGET_NHEIGHT ZOOM_TARGET_ID BRIGHTNESS CONTRAST IMAGE_BACKGROUND IMAGE_OPACITY "
              "FILL_MODE STREAM_PROFILE FISHEYE_DEWARP_ENABLE FISHEYE_VIEW_MODE FISHEYE_VIEW_PARAM "
              "FISHEYE_FILE_ENABLE FISHEYE_FILE_LENSTYPE FISHEYE_FILE_LOCATION FISHEYE_FILE_ROLL_ANGLE");
    // Default rows.
    EXPECT_EQ(Sqlite3(path, "SELECT NAME, length(SCHEDULE), replace(SCHEDULE,'1','') FROM T_EVENT_SCHEDULE;"),
              "Always|192|");
    EXPECT_EQ(Sqlite3(path, "SELECT KEY, VALUE FROM T_SERVICE_SETTINGS;"), "LOG_RETENTION_TIME_DAY|30");
    // Both values come from the fixed environment, so the row is the same on each run: sqlite3
    // joins the columns with a bar and gives "test-machine|1700000000".
    EXPECT_EQ(Sqlite3(path, "SELECT MACHINE_ID, INSTALLED_UTC FROM T_STATISTICS;"),
              std::string(FixedMachine) + "|" + std::to_string(FixedNow));
    EXPECT_EQ(Sqlite3(path, "SELECT count(*) FROM T_WEBPAGE;"), "1");
    for (const char* empty : {"T_USER", "T_DEVICE", "T_LAYOUT", "T_EVENT_RULE", "T_FILE", "T_EMAIL", "T_LDAP"})
        EXPECT_EQ(Sqlite3(path, std::string("SELECT count(*) FROM ") + empty + ";"), "0") << empty;
}

TEST(ManagementDatabaseTest, ReopeningTheLatestVersionChangesNothing)
{
    TempDir dir;
    // The same object is opened twice, so Close must leave it fit for another Open.
    ManagementDatabase db(FixedEnvironment());
    ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
    db.Close();
    // Read after Close on purpose: while a WAL database is open, committed pages may still sit in
    // the -wal file, and the main file alone would not show them.
    const std::string before = ReadFile(ManagementPath(dir));
    ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
    db.Close();
    EXPECT_EQ(ReadFile(ManagementPath(dir)), before);
}

TEST(ManagementDatabaseTest, UnknownOrUnreadableVersionIsRefusedAndFileUntouched)
{
    struct Case
    {
        const char* name;
        const char* change;
    };
    // Each change is made to a good version 6 file, so 7 is the first number the program does not
    // know. The last case also leaves WAL mode: if Open switched the journal before it looked at
    // the version, the header would change and the byte comparison would fail.
    const Case cases[] = {
        {"newer", "UPDATE T_VER SET VER=7;"},
        {"negative", "UPDATE T_VER SET VER=-1;"},
        {"no row", "DELETE FROM T_VER;"},
        {"newer, not yet WAL", "UPDATE T_VER SET VER=9; PRAGMA journal_mode=DELETE;"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        {
            ManagementDatabase db(FixedEnvironment());
            ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
        }
        Sqlite3(ManagementPath(dir), c.change);
        // Taken after the change, so equality below means that the refused open itself wrote
        // nothing to the main file.
        const std::string before = ReadFile(ManagementPath(dir));
        ManagementDatabase db(FixedEnvironment());
        EXPECT_FALSE(db.Open(QString::fromStdString(dir.path()))) << c.name;
        EXPECT_FALSE(db.IsOpen()) << c.name;
        EXPECT_EQ(ReadFile(ManagementPath(dir)), before) << c.name;
        // The database object is still alive here, so the failed Open must have let go of the file
        // by itself, without waiting for the destructor.
        EXPECT_FALSE(Exists(ManagementPath(dir) + "-wal")) << c.name;
    }
}

TEST(ManagementDatabaseTest, FailedCreationLeavesNoFileBehind)
{
    TempDir dir;
    auto environment = FixedEnvironment();
    // The T_STATISTICS row of a new file needs the machine id, so a source that throws makes the
    // creation fail. Open has to turn the exception into a false result.
    environment.machineId = []() -> std::string {
        throw ManagementDatabaseException("injected failure");
    };
    {
        ManagementDatabase db(environment);
        EXPECT_FALSE(db.Open(QString::fromStdString(dir.path())));
        EXPECT_FALSE(db.IsOpen());
    }
    // WAL mode uses -wal and -shm, the rollback journal uses -journal. SQLite looks at a leftover
    // one when a new file of the same name is opened, so the side files have to go together with
    // the main file.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(Exists(ManagementPath(dir) + suffix)) << suffix;
    // The same folder with a working environment: the failure must not stand in the way of the
    // next start.
    ManagementDatabase db(FixedEnvironment());
    EXPECT_TRUE(db.Open(QString::fromStdString(dir.path())));
}

TEST(ManagementDatabaseTest, FileWithoutAnyTableIsCreatedAnew)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    // Creating and dropping a table makes SQLite write a real header page and leaves no table
    // behind, which merely opening a new file would not do. The cases thus cover a file with no
    // header as well as both journal modes.
    const Case cases[] = {
        {"0 bytes", [](const std::string& path) { WriteFile(path, ""); }},
        // What a first start leaves when it is stopped between switching the
        // journal and committing the tables.
        {"header only, WAL", [](const std::string& path) { Sqlite3(path, "PRAGMA journal_mode=WAL;"); }},
        {"header only, rollback journal",
         [](const std::string& path) { Sqlite3(path, "CREATE TABLE x(a); DROP TABLE x;"); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.make(ManagementPath(dir));
        {
            ManagementDatabase db(FixedEnvironment());
            ASSERT_TRUE(db.Open(QString::fromStdString(dir.path()))) << c.name;
        }
        EXPECT_EQ(Sqlite3(ManagementPath(dir), "SELECT VER FROM T_VER;"), "6") << c.name;
        // The version alone would not show that the default rows were filled in too, so one of
        // them is read as well.
        EXPECT_EQ(Sqlite3(ManagementPath(dir), "SELECT KEY FROM T_SERVICE_SETTINGS;"), "LOG_RETENTION_TIME_DAY")
            << c.name;
        EXPECT_EQ(Sqlite3(ManagementPath(dir), "PRAGMA integrity_check;"), "ok") << c.name;
    }
}

TEST(ManagementDatabaseTest, FileThatIsNoDatabaseIsRefusedAsUnreadableAndKept)
{
    // The second content starts with SQLite's genuine 16-byte file signature and goes on with
    // junk: 15 characters, a zero byte and 200 times x, 216 bytes in all. The zero byte is added
    // on its own because a string built from a literal ends at the first one. A check of the
    // signature alone would accept this file.
    const std::string contents[] = {
        "not a database at all\n",
        std::string("SQLite format 3") + std::string(1, '\0') + std::string(200, 'x'),
        std::string(4096, '\x5a'),
    };
    for (const std::string& content : contents) {
        TempDir dir;
        WriteFile(ManagementPath(dir), content);
        // The capture has to exist before Open, whose log lines are checked below.
        CoreLogCapture log;
        {
            ManagementDatabase db(FixedEnvironment());
            EXPECT_FALSE(db.Open(QString::fromStdString(dir.path())));
            EXPECT_FALSE(db.IsOpen());
        }
        EXPECT_EQ(ReadFile(ManagementPath(dir)), content);
        EXPECT_FALSE(Exists(ManagementPath(dir) + "-wal"));
        EXPECT_TRUE(Logged(log, "[LocalService] The management database cannot be read"));
        // An unreadable file must not be taken for an old one. Version 0 files have no T_VER, so a
        // failed look at the version could otherwise pass for version 0 and start a migration.
        EXPECT_FALSE(Logged(log, "database version("));
        EXPECT_FALSE(Logged(log, "Start migration"));
    }
}

TEST(ManagementDatabaseTest, LayoutItemIndexIsMadeAtEveryOpenWhenMissing)
{
    TempDir dir;
    const std::string path = ManagementPath(dir);
    // Indexes that SQLite makes by itself for PRIMARY KEY and UNIQUE have no stored text. The NULL
    // check leaves them out, so one row is expected.
    const char* indexQuery = "SELECT name, tbl_name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL;";
    const std::string expected = "IDX_T_LAYOUT_ITEM_LAYOUT_ID|T_LAYOUT_ITEM|CREATE INDEX [IDX_T_LAYOUT_ITEM_LAYOUT_ID] "
                                 "ON [T_LAYOUT_ITEM]([LAYOUT_ID])";
    {
        ManagementDatabase db(FixedEnvironment());
        ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
    }
    EXPECT_EQ(Sqlite3(path, indexQuery), expected);
    // Kept to show later that putting the index back leaves the table's own definition alone.
    const std::string table = Sqlite3(path, "SELECT sql FROM sqlite_master WHERE name='T_LAYOUT_ITEM';");
    // A file from a build that made no index gets it at the next open, and
    // the loads use it.
    Sqlite3(path, "DROP INDEX IDX_T_LAYOUT_ITEM_LAYOUT_ID;");
    {
        ManagementDatabase db(FixedEnvironment());
        ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
    }
    EXPECT_EQ(Sqlite3(path, indexQuery), expected);
    EXPECT_EQ(Sqlite3(path, "SELECT sql FROM sqlite_master WHERE name='T_LAYOUT_ITEM';"), table);
    // The plan is asked for without running the query, so no layout x is needed. A find result
    // other than npos means that the plan names the index.
    EXPECT_NE(Sqlite3(path, "EXPLAIN QUERY PLAN SELECT * FROM [T_LAYOUT_ITEM] WHERE LAYOUT_ID='x';")
                  .find("USING INDEX IDX_T_LAYOUT_ITEM_LAYOUT_ID"),
              std::string::npos);
}

TEST(ManagementDatabaseTest, MissingDirectoryFailsToOpen)
{
    TempDir dir;
    ManagementDatabase db(FixedEnvironment());
    // Neither of the two folders exists. Open must report this as false, without an exception.
    EXPECT_FALSE(db.Open(QString::fromStdString(dir.file("missing/deeper"))));
    EXPECT_FALSE(db.IsOpen());
}

TEST(ManagementDatabaseTest, RefusedTransactionThrowsDriverErrorForm)
{
    TempDir dir;
    ManagementDatabase db(FixedEnvironment());
    ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
    // This transaction stays open. SQLite does not nest BEGIN, so the next call is refused by the
    // driver.
    db.Transaction();
    try {
        db.Transaction();
        // FAIL leaves the test by a return, not by an exception, so the handler below does not
        // catch it.
        FAIL() << "second transaction accepted";
    } catch (const ManagementDatabaseException& e) {
        const std::string message = e.what();
        // With a start position of 0, rfind matches at the very beginning or not at all. The
        // message may therefore contain "Query:" further on but must not start with it.
        EXPECT_EQ(message.rfind("Query:", 0), std::string::npos) << message;
        EXPECT_EQ(message.substr(message.size() - 2), ").") << message;
    }
    // Ends the first transaction, which the refused second call must have left open. The next call
    // then has nothing to roll back.
    db.Rollback();
    db.Rollback(); // refused: logged, not thrown
}

TEST(ManagementDatabaseTest, WritesRunOnTheDatabaseThreadFromAnyCaller)
{
    TempDir dir;
    ManagementDatabase db(FixedEnvironment());
    ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
    // Callers on several threads, as a strand over a pool would be.
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {
        // The number is copied because the loop goes on changing it while the thread runs; the
        // database is shared by reference and outlives the threads, which are joined below.
        callers.emplace_back([&db, i] {
            // The whole transaction sits in one Run call. Split over several calls, another
            // caller's BEGIN could fall between this one's BEGIN and COMMIT on the shared
            // connection.
            db.Run([&] {
                db.Transaction();
                User user;
                user.userID = "u" + std::to_string(i);
                user.loginID = "login" + std::to_string(i);
                db.GetUserTable().Save(user);
                db.Commit();
            });
        });
    }
    for (auto& caller : callers)
        caller.join();
    // Run waits for the function and hands back its result, so the map may live inside it.
    const auto count = db.Run([&] {
        std::map<std::string, User> users;
        db.GetUserTable().GetAll(users);
        return users.size();
    });
    EXPECT_EQ(count, 4u);
    // Straight from this thread the connection is not ours to use.
    std::map<std::string, User> users;
    // Qt lets a connection be used from the thread that owns it alone. The table class must turn
    // this into an exception, since an empty result would look like a database without users.
    EXPECT_THROW(db.GetUserTable().GetAll(users), ManagementDatabaseException);
    // The duplicate-login refusal passes through Run unchanged.
    EXPECT_THROW(db.Run([&] {
        User user;
        user.userID = "other";
        // The caller with i = 1 saved this login under the id u1, so the same login under another
        // id is a duplicate.
        user.loginID = "login1";
        db.GetUserTable().Save(user);
    }),
                 DuplicateLoginIdException);
}

// The layout tables keep their save statements prepared; a kept statement
// is still refused to a thread that does not own the connection.
TEST(ManagementDatabaseTest, KeptLayoutStatementsStayOnTheDatabaseThread)
{
    TempDir dir;
    ManagementDatabase db(FixedEnvironment());
    ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
    Layout layout;
    layout.layoutID = "L1";
    LayoutItem item;
    item.layoutItemID = "I1";
    // These saves come first so that the statements are already prepared when the wrong thread
    // asks for them below. Without them the test would reach only the refusal of a fresh
    // statement.
    db.Run([&] {
        db.GetLayoutTable().Save(layout);
        db.GetLayoutItemTable().Save(layout.layoutID, item);
    });
    // A new id makes a wrongly accepted save visible as a second row instead of a change to the
    // first.
    item.layoutItemID = "I2";
    EXPECT_THROW(db.GetLayoutTable().Save(layout), ManagementDatabaseException);
    EXPECT_THROW(db.GetLayoutItemTable().Save(layout.layoutID, item), ManagementDatabaseException);
    EXPECT_THROW(db.GetLayoutItemTable().RemoveByLayout(layout.layoutID), ManagementDatabaseException);
    const auto items = db.Run([&] {
        std::list<LayoutItem> read;
        db.GetLayoutItemTable().Get(layout.layoutID, read);
        return read.size();
    });
    // One item means that I1 is still there and nothing else happened: an accepted save of I2
    // would give 2, an accepted removal 0.
    EXPECT_EQ(items, 1u);
}

TEST(ManagementDatabaseTest, SeveralObjectsLiveSideBySide)
{
    TempDir first;
    TempDir second;
    ManagementDatabase a(FixedEnvironment());
    ManagementDatabase b(FixedEnvironment());
    ASSERT_TRUE(a.Open(QString::fromStdString(first.path())));
    ASSERT_TRUE(b.Open(QString::fromStdString(second.path())));
    // Qt keeps connections in a register for the whole program, and adding a second one under the
    // same name replaces the first.
    EXPECT_NE(a.ConnectionName(), b.ConnectionName());
    a.Run([&] {
        a.Transaction();
        // The values are given by position, so they have to follow the order of the fields in
        // User.
        a.GetUserTable().Save(User{"id", "only-in-a", std::string(64, '0'), "", "", 1, "", "", false, ""});
        a.Commit();
    });
    // Both databases are still open here. In WAL mode another connection sees committed rows even
    // before they are moved into the main file.
    EXPECT_EQ(Sqlite3(ManagementPath(first), "SELECT count(*) FROM T_USER;"), "1");
    EXPECT_EQ(Sqlite3(ManagementPath(second), "SELECT count(*) FROM T_USER;"), "0");
}

} // namespace
