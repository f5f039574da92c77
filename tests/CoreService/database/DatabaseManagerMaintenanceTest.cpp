// DatabaseManager service maintenance on real files: setup and login,
// backups checked with Python's zlib and sqlite3, restore and reset across
// Close/Open, and damaged restore files that must leave the live database
// working.

#include "DatabaseManagerTestSupport.h"

#include <Crypto/PasswordDigest.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <regex>
#include <string>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

bool Exists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// Returns the names in a folder, sorted by name, each followed by a space. A folder that does not
// exist gives an empty string. Hidden entries are not listed, because QDir::Hidden is not set.
std::string Entries(const std::string& folder)
{
    std::string out;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        out += name.toStdString() + " ";
    return out;
}

// Python's zlib as the independent reader of a backup: checks the 4-byte
// big-endian size against the inflated stream, writes the database out and
// prints the size and the first two stream bytes.
std::string Inflate(const std::string& backup, const std::string& databaseOut)
{
    // The script ends with an error, and so a non-zero exit code, when the stream is broken or its
    // length differs from the prefix. It prints the size, the first two stream bytes in hex and
    // the first 15 bytes of the database.
    const std::string script =
        "import sys, zlib, struct\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "size = struct.unpack('>I', data[:4])[0]\n"
        "db = zlib.decompress(data[4:])\n"
        "assert len(db) == size, (len(db), size)\n"
        "open(sys.argv[2], 'wb').write(db)\n"
        "print(size, data[4:6].hex(), db[:15].decode())\n";
    WriteFile(databaseOut + ".py", script);
    std::string output;
    // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_EQ(RunCommand("/usr/bin/python3 '" + databaseOut + ".py' '" + backup + "' '" + databaseOut + "'", &output,
                         true),
              0)
        << output;
    return output;
}

// A backup file in Qt's compressed form made by Python from raw bytes.
void Deflate(const std::string& raw, const std::string& backup, const std::string& sizeOverride = "")
{
    WriteFile(backup + ".raw", raw);
    // The override is a Python expression pasted into the script, so it may use raw: "len(raw) -
    // 1" gives a prefix one byte too small. Its value must fit in the four unsigned bytes that
    // struct packs.
    const std::string size = sizeOverride.empty() ? "len(raw)" : sizeOverride;
    const std::string script = "import sys, zlib, struct\nraw = open(sys.argv[1], 'rb').read()\n"
                               "open(sys.argv[2], 'wb').write(struct.pack('>I', " +
                               size + ") + zlib.compress(raw, 1))\n";
    WriteFile(backup + ".py", script);
    // A failure here ends only this function; the calling test goes on.
    ASSERT_EQ(RunCommand("/usr/bin/python3 '" + backup + ".py' '" + backup + ".raw' '" + backup + "'"), 0);
}

TEST(DatabaseManagerMaintenanceTest, SetupThenLoginAsAdmin)
{
    TempDir dir;
    auto m = MakeManager(dir);
    ASSERT_TRUE(m->Open());
    // The service ID also becomes the administrator's user ID, which is why the digest below is
    // made from it and why Login returns it.
    const std::string serviceID = "6f1c2a7e-3b4d-4e5f-8a9b-0c1d2e3f4a5b";
    EXPECT_EQ(m->SetupService(serviceID, PasswordDigest(serviceID, "Chosen#1")), ErrorCode::Success);
    std::string userID;
    EXPECT_EQ(m->Login(userID, "admin", "Chosen#1", false), ErrorCode::Success);
    EXPECT_EQ(userID, serviceID);
    // Differs from the chosen password in the case of one letter.
    EXPECT_EQ(m->Login(userID, "admin", "chosen#1", false), ErrorCode::AuthenticationFailed);

    const User& admin = m->GetUsers().at(serviceID);
    EXPECT_EQ(admin.userType, 0);
    const UserGroup& group = m->GetUserGroups().at(admin.userGroupID);
    // The group ID is generated and cannot be known beforehand, so its form is checked: a
    // lower-case random UUID, with 4 opening the third part and 8, 9, a or b opening the fourth.
    EXPECT_TRUE(std::regex_match(group.userGroupID,
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(group.name, "administrator");
    EXPECT_TRUE(group.isAdminGroup && group.accessAllResource && group.mic);
    // No resource list at all, since accessAllResource already covers everything.
    EXPECT_FALSE(group.resources.has_value());

    const std::string tables = TableView(dir);
    // Setup works once. A second call must neither replace the administrator nor write anything,
    // which the unchanged tables show.
    EXPECT_EQ(m->SetupService("another", "x"), ErrorCode::InvalidRequest);
    EXPECT_EQ(TableView(dir), tables);

    // The same refusal after a reopen shows that it rests on the stored service ID and not on
    // something remembered since the first call.
    m->Close();
    ASSERT_TRUE(m->Open());
    EXPECT_EQ(m->GetServiceInformation().serviceID, serviceID);
    EXPECT_EQ(m->Login(userID, "admin", "Chosen#1", false), ErrorCode::Success);
    EXPECT_EQ(m->SetupService("another", "x"), ErrorCode::InvalidRequest);
}

TEST(DatabaseManagerMaintenanceTest, SetupFailureWritesNothing)
{
    TempDir dir;
    auto m = MakeManager(dir);
    ASSERT_TRUE(m->Open());
    // The trigger makes the insert of the administrator fail in the middle of the setup. It is
    // added through a separate connection while the manager is open, and before the table contents
    // are noted for comparison.
    Sqlite3(ManagementPath(dir), "CREATE TRIGGER inject BEFORE INSERT ON T_USER BEGIN SELECT RAISE(ABORT,'x'); END;");
    const std::string tables = TableView(dir);
    EXPECT_EQ(m->SetupService("svc", "digest"), ErrorCode::ManagementDatabaseError);
    // The user group and service information belong to the same setup, so they must not remain
    // when the user cannot be stored. The caches have to agree: no group and still the ID "None".
    EXPECT_EQ(TableView(dir), tables);
    EXPECT_EQ(m->GetServiceInformation().serviceID, "None");
    EXPECT_TRUE(m->GetUserGroups().empty());
}

TEST(DatabaseManagerMaintenanceTest, BackupNameAndContent)
{
    // The backup goes to a folder of its own, away from the data folder, so its contents can be
    // listed exactly.
    TempDir dir, out;
    WriteScenario(dir);
    auto m = MakeManager(dir);
    ASSERT_TRUE(m->Open());
    // A folder of the staging name that the operator already had survives.
    QDir().mkpath(QString::fromStdString(out.file("CorvaneViewer")));
    WriteFile(out.file("CorvaneViewer/keep.txt"), "mine");

    std::string path;
    ASSERT_EQ(m->BackupService(out.path(), true, path), ErrorCode::Success);
    // The whole name can be compared because the manager under test gets a fixed time.
    EXPECT_EQ(path, out.file("CorvaneViewer_20240305_140709.mbk"));
    // In QFileDevice::Permissions the mask 0x0077 covers the group bits (0x0070) and the bits for
    // others (0x0007); zero means neither has any access.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).permissions() & 0x0077, QFileDevice::Permissions())
        << "owner-only: the backup holds device credentials";
    EXPECT_EQ(ReadFile(out.file("CorvaneViewer/keep.txt")), "mine");
    // Just the operator's folder and the backup: nothing used while making the backup is left
    // behind.
    EXPECT_EQ(Entries(out.path()), "CorvaneViewer CorvaneViewer_20240305_140709.mbk ");

    const std::string restored = out.file("inflated.sqlite");
    const std::string info = Inflate(path, restored);
    // 7801 is the two-byte zlib header for the fastest compression level, and the text after it is
    // the start of the SQLite file header. The leading space makes sure the match begins right
    // after the printed size.
    EXPECT_NE(info.find(" 7801 SQLite format 3"), std::string::npos) << info;
    EXPECT_EQ(Sqlite3(restored, "SELECT count(*) FROM T_USER; SELECT USERNAME FROM T_DEVICE ORDER BY DEVICE_ID;"),
              "4\nadmin\nviewer");
    EXPECT_EQ(Sqlite3(restored, "PRAGMA integrity_check;"), "ok");

    // A second backup within the same second replaces the file.
    m->SaveWebpage({"web-late", "Late", "https://example.com/late", false, "", ""});
    // The false argument leaves the credentials out. The web page saved just before exists only in
    // the second backup, so finding it proves that the file was replaced.
    ASSERT_EQ(m->BackupService(out.path(), false, path), ErrorCode::Success);
    Inflate(path, restored);
    EXPECT_EQ(Sqlite3(restored, "SELECT count(*) FROM T_WEBPAGE WHERE WEBPAGE_ID='web-late';"), "1");
    // Without credentials in the backup only; the live file keeps them.
    EXPECT_EQ(Sqlite3(restored, "SELECT group_concat(USERNAME||'.'||USE) FROM T_DEVICE;"), ".0,.0");
    // In the backup each device gave ".0": an empty user name and USE 0. It is empty and not NULL,
    // since a NULL would make the joined text NULL and group_concat would skip it. The live table
    // and the device cache must still hold the names.
    EXPECT_EQ(Sqlite3(ManagementPath(dir), "SELECT group_concat(USERNAME) FROM T_DEVICE;"), "admin,viewer");
    EXPECT_EQ(m->GetDevices().at("dev-1").connectionInfo.user, "admin");

    // Starts with text so the test can see that a failed backup clears the output path, leaving no
    // stale name for the caller to use.
    std::string failed = "unchanged";
    EXPECT_EQ(m->BackupService(out.file("missing/folder"), true, failed), ErrorCode::BackupServiceError);
    EXPECT_EQ(failed, "");
}

// Gives each test a running manager, a backup of the scenario and a live database that has since
// gained the user u-late. The backup has four users and the live data five, so a test can tell
// which one is in use after an Open. A fatal failure in SetUp skips the test body.
class DatabaseManagerRestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteScenario(dir);
        m = MakeManager(dir);
        ASSERT_TRUE(m->Open());
        ASSERT_EQ(m->BackupService(out.path(), true, backup), ErrorCode::Success);
        // The inflated copy is the starting point for the tests that build damaged or altered
        // backups from it.
        Inflate(backup, out.file("good.sqlite"));
        // The live database moves on after the backup.
        User u;
        u.userID = "u-late";
        u.loginID = "late";
        u.password = "digest";
        ASSERT_EQ(m->SaveUser(u), ErrorCode::Success);
        // Noted after the late user is saved. It is sorted so that it can be compared with
        // CacheView as well as with the tables.
        live = Sorted(TableView(dir));
    }

    // dir holds the live data and out the test's own files, so a listing of dir shows only what
    // the manager made. Members are destroyed in reverse order, so m lets go of its database
    // before the folders are removed.
    TempDir dir, out;
    std::shared_ptr<DatabaseManager> m;
    std::string backup;
    std::string live;
};

TEST_F(DatabaseManagerRestoreTest, RestoreActsAcrossCloseAndOpen)
{
    // RestoreService only checks the backup and prepares a copy in the Restore folder; the
    // exchange takes place at the next Open.
    EXPECT_EQ(m->RestoreService(backup), ErrorCode::Success);
    EXPECT_TRUE(m->IsResetPending());
    EXPECT_EQ(m->GetUsers().count("u-late"), 1u); // the open database is untouched
    m->Close();
    ASSERT_TRUE(m->Open());
    EXPECT_EQ(m->LastRestoreResult(), ErrorCode::Success);
    EXPECT_EQ(m->GetUsers().count("u-late"), 0u);
    EXPECT_EQ(m->GetUsers().size(), 4u);
    EXPECT_EQ(CacheView(*m), Sorted(TableView(dir)));
    EXPECT_FALSE(Exists(dir.file("Restore")));
    EXPECT_FALSE(Exists(dir.file("RestorePrevious")));
    // The restore was carried out once: closing and opening the same
    // manager again keeps the restored database.
    EXPECT_FALSE(m->IsResetPending());
    // If the request were still pending, this round would try the restore again with a Restore
    // folder that no longer exists.
    m->Close();
    ASSERT_TRUE(m->Open());
    EXPECT_EQ(m->GetUsers().size(), 4u);
    EXPECT_EQ(CacheView(*m), Sorted(TableView(dir)));
}

TEST_F(DatabaseManagerRestoreTest, DamagedRestoreFilesAreRefused)
{
    const std::string good = ReadFile(out.file("good.sqlite"));
    std::string damagedPage = good;
    // Overwrites 64 bytes from offset 4096. The file header at the start stays intact, so the file
    // still looks like a database and the damage shows only when that part is read.
    for (std::size_t i = 4096; i < 4096 + 64 && i < damagedPage.size(); ++i)
        damagedPage[i] = '\x5a';
    const std::string mbk = ReadFile(backup);

    // make writes the backup file for a case to the path it is given.
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // The cases go from no file at all to a valid database of the wrong kind, so each stage of the
    // check has to refuse something. The prefix 0xFFFFFFF0 claims 4294967280 bytes, far more than
    // the stream holds. Where a copy is edited, switching the journal mode to DELETE moves logged
    // changes into the main file, the only file ReadFile picks up.
    const Case cases[] = {
        {"missing file", [](const std::string&) {}},
        {"empty file", [](const std::string& p) { WriteFile(p, ""); }},
        {"text", [](const std::string& p) { WriteFile(p, "not a backup at all"); }},
        {"truncated", [&](const std::string& p) { WriteFile(p, mbk.substr(0, mbk.size() / 2)); }},
        {"size prefix too small", [&](const std::string& p) { Deflate(good, p, "len(raw) - 1"); }},
        {"size prefix beyond bound", [&](const std::string& p) { Deflate(good, p, "0xFFFFFFF0"); }},
        {"zlib of no database", [&](const std::string& p) { Deflate(std::string(8192, 'q'), p); }},
        {"damaged page", [&](const std::string& p) { Deflate(damagedPage, p); }},
        {"unknown version", [&](const std::string& p) {
             const std::string copy = out.file("newer.sqlite");
             WriteFile(copy, good);
             Sqlite3(copy, "UPDATE T_VER SET VER=99; PRAGMA journal_mode=DELETE;");
             Deflate(ReadFile(copy), p);
         }},
        {"foreign database", [&](const std::string& p) {
             const std::string copy = out.file("foreign.sqlite");
             Sqlite3(copy, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);");
             Deflate(ReadFile(copy), p);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = out.file("bad-" + std::to_string(n++) + ".mbk");
        c.make(file);
        // A refusal must leave no trace: no pending request, and no entry in the data folder with
        // Restore in its name, which covers RestorePrevious too.
        EXPECT_EQ(m->RestoreService(file), ErrorCode::RestoreServiceError) << c.name;
        EXPECT_FALSE(m->IsResetPending()) << c.name;
        EXPECT_EQ(Entries(dir.path()).find("Restore"), std::string::npos) << c.name;
    }
    // A prepared copy that had been left behind would take effect at this Open, so the live data
    // is compared after it and not only after each refusal.
    m->Close();
    ASSERT_TRUE(m->Open());
    EXPECT_EQ(Sorted(TableView(dir)), live);
    EXPECT_EQ(CacheView(*m), live);
}

// A backup holds data only: a database whose schema is not exactly the one
// the program makes (a trigger, a view, a table, column or index more or
// less), or that names no administrator, is refused, and the live database
// stays as it was.
TEST_F(DatabaseManagerRestoreTest, BackupsWithAnotherSchemaOrNoAdministratorAreRefused)
{
    // Each case alters a fresh copy of this valid database, so nothing but its own change can be
    // the cause of the refusal.
    const std::string good = ReadFile(out.file("good.sqlite"));
    const struct
    {
        const char* name;
        const char* sql;
    } cases[] = {
        {"a trigger on T_USER",
         "CREATE TABLE IF NOT EXISTS T_CAUGHT(LOGIN TEXT, PASSWORD TEXT);"
         "CREATE TRIGGER steal AFTER INSERT ON T_USER BEGIN DELETE FROM T_DEVICE;"
         " INSERT INTO T_CAUGHT VALUES(NEW.LOGIN_ID, NEW.PASSWORD); END;"},
        {"a trigger alone", "CREATE TRIGGER wipe AFTER UPDATE ON T_DEVICE BEGIN DELETE FROM T_USER; END;"},
        {"a view", "CREATE VIEW V_USERS AS SELECT LOGIN_ID, PASSWORD FROM T_USER;"},
        {"another table", "CREATE TABLE T_NOTES(TEXT TEXT);"},
        {"another column", "ALTER TABLE T_USER ADD COLUMN [NOTE] TEXT;"},
        {"a table less", "DROP TABLE T_LDAP;"},
        {"another index", "CREATE INDEX IDX_USER_NAME ON T_USER(NAME);"},
        {"no administrator", "UPDATE T_USER SET USER_TYPE=2;"},
        {"no user at all", "DELETE FROM T_USER;"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string copy = out.file("hostile-" + std::to_string(n) + ".sqlite");
        WriteFile(copy, good);
        // The switch to the DELETE journal mode brings the change into the main file; without it
        // the bytes read next could lack the change and the case would test a good database.
        Sqlite3(copy, std::string(c.sql) + "PRAGMA journal_mode=DELETE;");
        const std::string file = out.file("hostile-" + std::to_string(n++) + ".mbk");
        Deflate(ReadFile(copy), file);
        EXPECT_EQ(m->RestoreService(file), ErrorCode::RestoreServiceError) << c.name;
        EXPECT_FALSE(m->IsResetPending()) << c.name;
        EXPECT_EQ(Entries(dir.path()).find("Restore"), std::string::npos) << c.name;
    }
    m->Close();
    ASSERT_TRUE(m->Open());
    EXPECT_EQ(Sorted(TableView(dir)), live);
    EXPECT_EQ(CacheView(*m), live);
    // Asks the live file itself for triggers and views, which the table and cache comparisons
    // above need not show.
    EXPECT_TRUE(Sqlite3(ManagementPath(dir), "SELECT name FROM sqlite_master WHERE type IN ('trigger','view');").empty());
}

// A backup of an older version holds the schema the program made then: it
// is taken, and migrated when it is put in place.
TEST_F(DatabaseManagerRestoreTest, ABackupOfAnOlderVersionIsRestored)
{
    // Versions 0 to 5 are the older ones; 6 is current. The same manager is used throughout, so
    // the database restored in one round is the live one that the next round replaces.
    for (int version = 0; version < 6; ++version) {
        SCOPED_TRACE(version);
        TempDir older;
        LoadFixture(older, "management_v" + std::to_string(version) + ".sql");
        // The added user has USER_TYPE 0, because a backup without an administrator is refused
        // whatever its version. The same row later shows that the data came through the migration.
        Sqlite3(ManagementPath(older),
                "INSERT INTO T_USER (USER_ID,LOGIN_ID,PASSWORD,USER_GROUP_ID,NAME,USER_TYPE,DESCRIPTION) "
                "VALUES ('u-old','admin',X'00','group-1','Old admin',0,'');PRAGMA journal_mode=DELETE;");
        const std::string file = out.file("older-" + std::to_string(version) + ".mbk");
        Deflate(ReadFile(ManagementPath(older)), file);
        EXPECT_EQ(m->RestoreService(file), ErrorCode::Success);
        m->Close();
        ASSERT_TRUE(m->Open());
        EXPECT_EQ(m->LastRestoreResult(), ErrorCode::Success);
        EXPECT_EQ(m->GetUsers().count("u-old"), 1u);
    }
}

TEST_F(DatabaseManagerRestoreTest, RestoredCopyThatDoesNotLoadFallsBackToLiveFiles)
{
    ASSERT_EQ(m->RestoreService(backup), ErrorCode::Success);
    m->Close();
    // Between the runs the prepared copy turns into one that opens (current
    // version) but cannot be loaded.
    const std::string prepared = dir.file("Restore/management.sqlite");
    // Makes sure that the copy is where the test expects it; otherwise the steps below would
    // create a file the manager never looks at.
    ASSERT_TRUE(Exists(prepared));
    // Removed first so that the next call starts a new file; otherwise the CREATE TABLE would run
    // against the full database, which already has its tables.
    QFile::remove(QString::fromStdString(prepared));
    Sqlite3(prepared, "CREATE TABLE T_VER(VER INTEGER); INSERT INTO T_VER VALUES(6);");
    ASSERT_TRUE(m->Open());
    // Open succeeds on the files that were live before, and the failed restore is visible only in
    // this result. Both working folders are gone, so a later Open starts without a leftover
    // request.
    EXPECT_EQ(m->LastRestoreResult(), ErrorCode::RestoreServiceError);
    EXPECT_EQ(Sorted(TableView(dir)), live);
    EXPECT_EQ(CacheView(*m), live);
    EXPECT_FALSE(Exists(dir.file("Restore")));
    EXPECT_FALSE(Exists(dir.file("RestorePrevious")));
}

TEST_F(DatabaseManagerRestoreTest, OnlyTheCheckedBytesSkipTheSecondCheck)
{
    ASSERT_EQ(m->RestoreService(backup), ErrorCode::Success);
    const std::string prepared = dir.file("Restore");
    const std::string database = ReadFile(prepared + "/management.sqlite");
    // The digest file is written beside the prepared copy and is what ties the later check to the
    // exact bytes that were examined.
    const std::string digest = ReadFile(prepared + "/management.sqlite.sha256");
    // change alters a folder that already holds the copy and its digest; unchanged is the answer
    // expected for that folder.
    struct Case
    {
        const char* name;
        std::function<void(const TempDir&)> change;
        bool unchanged;
    };
    // The changed byte differs in a single bit and keeps the file length, so comparing sizes would
    // miss it. A digest cut to 20 characters must not match as a prefix. Even an empty log file
    // counts as a change, because SQLite reads a log of that name together with the database, and
    // the digest covers the main file only.
    const Case cases[] = {
        {"as prepared", [](const TempDir&) {}, true},
        {"one byte changed",
         [&](const TempDir& d) {
             std::string changed = database;
             changed[changed.size() / 2] ^= 1;
             WriteFile(d.file("management.sqlite"), changed);
         },
         false},
        {"one byte more", [&](const TempDir& d) { WriteFile(d.file("management.sqlite"), database + "x"); }, false},
        {"no digest", [](const TempDir& d) { QFile::remove(QString::fromStdString(d.file("management.sqlite.sha256"))); },
         false},
        {"torn digest", [&](const TempDir& d) { WriteFile(d.file("management.sqlite.sha256"), digest.substr(0, 20)); },
         false},
        {"a log beside it", [](const TempDir& d) { WriteFile(d.file("management.sqlite-wal"), ""); }, false},
    };
    for (const Case& c : cases) {
        // A folder of its own for each case, so neither the prepared copy nor another case is
        // affected.
        TempDir copy;
        WriteFile(copy.file("management.sqlite"), database);
        WriteFile(copy.file("management.sqlite.sha256"), digest);
        c.change(copy);
        EXPECT_EQ(DatabaseManager::IsUnchangedCheckedCopy(QString::fromStdString(copy.path())), c.unchanged)
            << c.name;
    }
}

TEST_F(DatabaseManagerRestoreTest, PreparedCopyDamagedBeforeTheNextStartIsRefused)
{
    ASSERT_EQ(m->RestoreService(backup), ErrorCode::Success);
    m->Close();
    // The digest stays; a page of the copy does not.
    const std::string prepared = dir.file("Restore/management.sqlite");
    std::string damaged = ReadFile(prepared);
    // The same damage as in the refused backup, but made after the copy was checked. The digest no
    // longer matches the bytes, so the earlier approval must not count at the next Open.
    for (std::size_t i = 4096; i < 4096 + 64 && i < damaged.size(); ++i)
        damaged[i] = '\x5a';
    WriteFile(prepared, damaged);
    ASSERT_TRUE(m->Open());
    EXPECT_EQ(m->LastRestoreResult(), ErrorCode::RestoreServiceError);
    EXPECT_EQ(Sorted(TableView(dir)), live);
    EXPECT_EQ(CacheView(*m), live);
    EXPECT_FALSE(Exists(dir.file("Restore")));
    EXPECT_FALSE(Exists(dir.file("RestorePrevious")));
}

TEST_F(DatabaseManagerRestoreTest, ResetEndsWithEmptyDatabase)
{
    // A restore is prepared first so that the reset has something to override.
    ASSERT_EQ(m->RestoreService(backup), ErrorCode::Success);
    EXPECT_EQ(m->ResetService(), ErrorCode::Success); // the later request wins
    m->Close();
    // The database file is already gone when Close returns; the Open below creates a new, empty
    // one.
    EXPECT_FALSE(Exists(ManagementPath(dir)));
    ASSERT_TRUE(m->Open());
    EXPECT_EQ(m->GetServiceInformation().serviceID, "None");
    EXPECT_TRUE(m->GetUsers().empty());
    EXPECT_TRUE(m->GetDevices().empty());
    // The prepared copy has to go as well, or an Open after the reset would bring the backup's
    // data back.
    EXPECT_FALSE(Exists(dir.file("Restore")));
    // What the service set up after the reset survives the next close.
    EXPECT_EQ(m->SetupService("6f1c2a7e-3b4d-4e5f-8a9b-0c1d2e3f4a5b", "digest"), ErrorCode::Success);
    // The reset must be used up by now. If it were still pending, this close would delete the new
    // setup in the same way as the one above.
    m->Close();
    EXPECT_TRUE(Exists(ManagementPath(dir)));
    ASSERT_TRUE(m->Open());
    // The single user is the administrator made by SetupService.
    EXPECT_EQ(m->GetUsers().size(), 1u);
}

} // namespace
