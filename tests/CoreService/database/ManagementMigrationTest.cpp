// Old management files (tests/data/database/management_v0..v5.sql) brought
// to the current version, and failed migrations that must leave the file as
// it was.

#include "DatabaseManagerTestSupport.h"
#include "ManagementDatabaseTestSupport.h"

#include "Core/CoreTestSupport.h"

#include <database/DeviceTable.h>
#include <database/LayoutItemTable.h>
#include <database/ManagementDatabaseMigration.h>

#include <Crypto/AesCipher.h>
#include <Crypto/PasswordDigest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

// Enciphers with the program's own cipher and returns upper-case hex digits, the form that
// AddOldUser puts into an SQL blob literal.
std::string CipherHex(const std::string& password)
{
    AesCipher cipher;
    return cipher.Encrypt(QString::fromStdString(password)).toHex().toUpper().toStdString();
}

// Adds a user the way versions before 4 stored it: the password enciphered.
void AddOldUser(const TempDir& dir, const std::string& id, const std::string& login,
                const std::string& passwordHex)
{
    // The values are pasted into the statement as they are, so they must not contain a single
    // quote. The password goes into an X'..' literal, which needs an even number of hex digits.
    Sqlite3(ManagementPath(dir),
            "INSERT INTO T_USER (USER_ID,LOGIN_ID,PASSWORD,USER_GROUP_ID,NAME,USER_TYPE,DESCRIPTION) "
            "VALUES ('" + id + "','" + login + "',X'" + passwordHex + "','group-1','Name',1,'d');");
}

// Every table's columns (name, type, not-null, default, key) as sqlite3 lists
// them; the table creation texts themselves differ by the ALTER TABLE
// additions.
std::map<std::string, std::string> Columns(const std::string& path)
{
    // Each row is cut at its first bar: "T_VER|0|VER|INTEGER|0||0" adds "0|VER|INTEGER|0||0" to
    // the entry T_VER. An SQL NULL, such as a missing default, comes out as nothing between two
    // bars.
    std::map<std::string, std::string> columns;
    std::istringstream rows(Sqlite3(
        path, "SELECT m.name, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk "
              "FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type='table' "
              "ORDER BY m.name, p.cid;"));
    for (std::string row; std::getline(rows, row);) {
        const auto bar = row.find('|');
        std::string& table = columns[row.substr(0, bar)];
        // The first use of a name creates an empty entry, so the line break goes between columns
        // and not before the first one.
        table += (table.empty() ? "" : "\n") + row.substr(bar + 1);
    }
    return columns;
}

// Every table's stored creation text (sqlite_master.sql).
std::map<std::string, std::string> CreateTexts(const std::string& path)
{
    std::map<std::string, std::string> texts;
    // The rows are read line by line, so a line break inside a creation text would split it into
    // false rows; it is turned into a space first.
    std::istringstream rows(Sqlite3(path, "SELECT name, replace(sql, char(10), ' ') FROM sqlite_master "
                                          "WHERE type='table' ORDER BY name;"));
    for (std::string row; std::getline(rows, row);) {
        const auto bar = row.find('|');
        // Cut at the first bar alone, so a bar inside the creation text would be kept.
        texts[row.substr(0, bar)] = row.substr(bar + 1);
    }
    return texts;
}

// Makes a new database to compare with and returns its path. The object is gone when the caller
// reads the file, so the file is closed by then. The check is an EXPECT because an ASSERT returns
// without a value, which this function may not do.
std::string FreshPath(const TempDir& dir)
{
    ManagementDatabase db(FixedEnvironment());
    EXPECT_TRUE(db.Open(QString::fromStdString(dir.path())));
    return ManagementPath(dir);
}

// The parameter is the version of the fixture the test starts from.
class MigrationTest : public ::testing::TestWithParam<int>
{
};

TEST_P(MigrationTest, FixtureReachesTheCurrentSchemaInOneRun)
{
    const int version = GetParam();
    TempDir dir;
    LoadFixture(dir, "management_v" + std::to_string(version) + ".sql");
    // Before version 4 the password column holds enciphered text, so those runs get users of their
    // own. Alice and Bob share a password to show that the stored digest depends on the user as
    // well.
    const bool enciphered = version < 4;
    if (enciphered) {
        AddOldUser(dir, "user-a", "alice", CipherHex("same-password"));
        AddOldUser(dir, "user-b", "bob", CipherHex("same-password"));
        AddOldUser(dir, "user-e", "eve", CipherHex(""));
    }
    {
        ManagementDatabase db(FixedEnvironment());
        ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
        // Rows of before are read by position through the table classes.
        std::list<LayoutItem> items;
        std::map<std::string, Core::Device> devices;
        db.Run([&] {
            db.GetLayoutItemTable().Get("layout-1", items);
            db.GetDeviceTable().GetAll(devices);
        });
        // An ASSERT, because front() on an empty list is undefined. The values below would come
        // out wrong if a column had ended up at another position than the table class reads.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items.front().deviceID, "dev-1");
        EXPECT_FALSE(items.front().fisheyeDewarpEnable);
        EXPECT_EQ(items.front().fisheyeFileRollAngle, 0.0f);
        ASSERT_EQ(devices.count("dev-1"), 1u);
        EXPECT_EQ(devices.at("dev-1").connectionInfo.host, "192.0.2.10");
    }
    const std::string path = ManagementPath(dir);
    EXPECT_EQ(Sqlite3(path, "PRAGMA journal_mode;"), "wal");
    EXPECT_EQ(Sqlite3(path, "SELECT VER FROM T_VER;"), "6");

    if (enciphered) {
        const std::string a = Sqlite3(path, "SELECT PASSWORD FROM T_USER WHERE USER_ID='user-a';");
        const std::string b = Sqlite3(path, "SELECT PASSWORD FROM T_USER WHERE USER_ID='user-b';");
        EXPECT_EQ(a, PasswordDigest("user-a", "same-password"));
        EXPECT_EQ(b, PasswordDigest("user-b", "same-password"));
        // A digest of the password alone would be equal for both users.
        EXPECT_NE(a, b);
        EXPECT_EQ(Sqlite3(path, "SELECT PASSWORD FROM T_USER WHERE USER_ID='user-e';"),
                  PasswordDigest("user-e", ""));
        // The old value was a blob, so the type shows that the column was rewritten as text; the
        // two other columns must come through unchanged.
        EXPECT_EQ(Sqlite3(path, "SELECT typeof(PASSWORD), LOGIN_ID, DESCRIPTION FROM T_USER WHERE USER_ID='user-a';"),
                  "text|alice|d");
    } else {
        // From version 4 on no user is added and nothing is left to decipher: the fixture's own
        // value has to come through as it is.
        EXPECT_EQ(Sqlite3(path, "SELECT PASSWORD FROM T_USER;"), std::string(64, '0'));
    }
    // Files before version 5 get the table in this run, so its row carries the fixed machine id
    // and clock and a first count of 1. A version 5 file has a row already, and its count of 7
    // must survive.
    if (version < 5)
        EXPECT_EQ(Sqlite3(path, "SELECT * FROM T_STATISTICS;"),
                  std::string(FixedMachine) + "|" + std::to_string(FixedNow) + "|1|0|0|0|0|0");
    else
        EXPECT_EQ(Sqlite3(path, "SELECT EXECUTION_COUNT FROM T_STATISTICS;"), "7");

    // The schema equals a new file's, but for the differences older files
    // keep by design: no T_FILE, and three column declarations.
    TempDir freshDir;
    std::map<std::string, std::string> fresh = Columns(FreshPath(freshDir));
    std::map<std::string, std::string> migrated = Columns(path);
    fresh.erase("T_FILE");
    // A text that is not found fails the test, so an exception to the comparison cannot outlive
    // the difference it stands for. The ASSERT leaves just this lambda; the test itself goes on.
    auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // The fields are position, name, type, not-null, default and key. "|0|1|0" becomes "|0||0":
    // the new file's default of 1 is absent from a migrated one.
    replace(fresh["T_DEVICE"], "16|USAGE_DTLS_MODE|BOOLEAN|0|1|0", "16|USAGE_DTLS_MODE|BOOLEAN|0||0");
    replace(fresh["T_USER"], "7|EMAIL|VARCHAR(256)|0||0", "7|EMAIL|VARCHAR(100)|0||0");
    replace(fresh["T_USER"], "8|LDAP|BOOL|0|FALSE|0", "8|LDAP|BOOL|0||0");
    // Comparing the whole maps also catches a table that is missing or one too many.
    EXPECT_EQ(migrated, fresh);

    // The stored creation texts. A table that no step alters has the very
    // text of a new file's, T_STATISTICS (made by step 5) included. ALTER
    // TABLE appends ", [COLUMN] TYPE" to the text, so an altered table's
    // text equals a new file's but for spaces and the three declarations
    // above.
    std::map<std::string, std::string> freshTexts = CreateTexts(ManagementPath(freshDir));
    std::map<std::string, std::string> migratedTexts = CreateTexts(path);
    freshTexts.erase("T_FILE");
    // The loop below walks the new file's tables, so a surplus table in the migrated file would go
    // unnoticed without this check.
    ASSERT_EQ(migratedTexts.size(), freshTexts.size());
    auto withoutSpaces = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    // A table that gains an ALTER TABLE step has to be added here; otherwise its text is compared
    // with spaces counted and fails.
    const std::set<std::string> altered = {"T_BOOKMARK", "T_CHANNEL",     "T_DEVICE",
                                           "T_EMAIL",    "T_LAYOUT_ITEM", "T_USER"};
    for (auto& [table, text] : freshTexts) {
        if (!altered.count(table)) {
            EXPECT_EQ(migratedTexts[table], text) << table;
            continue;
        }
        // The spaces go first because the replacements below are written without them: "BOOLEAN
        // NULL DEFAULT 1" has become "BOOLEANNULLDEFAULT1".
        text = withoutSpaces(text);
        if (table == "T_DEVICE")
            replace(text, "[USAGE_DTLS_MODE]BOOLEANNULLDEFAULT1", "[USAGE_DTLS_MODE]BOOLEAN");
        if (table == "T_USER") {
            replace(text, "[EMAIL]VARCHAR(256)", "[EMAIL]VARCHAR(100)");
            replace(text, "[LDAP]BOOLDEFAULTFALSE", "[LDAP]BOOL");
        }
        EXPECT_EQ(withoutSpaces(migratedTexts[table]), text) << table;
    }
    // Automatic indexes are compared too. The primary key of T_FILE has one in the new file, so
    // that table is left out on that side.
    EXPECT_EQ(Sqlite3(path, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                            "WHERE type='index' ORDER BY name);"),
              Sqlite3(ManagementPath(freshDir), "SELECT group_concat(name) FROM (SELECT name FROM "
                                                "sqlite_master WHERE type='index' AND tbl_name<>'T_FILE' "
                                                "ORDER BY name);"));
}

// The end is not included, so this runs versions 0 to 5. A new schema version needs a fixture for
// version 6 and an end of 7.
INSTANTIATE_TEST_SUITE_P(EveryOldVersion, MigrationTest, ::testing::Range(0, 6));

TEST(MigrationPasswordTest, AnUndecipherablePasswordLocksOnlyItsUserUntilANewOneIsSet)
{
    TempDir dir;
    LoadFixture(dir, "management_v3.sql");
    AddOldUser(dir, "good", "good-login", CipherHex("fine"));
    AddOldUser(dir, "bad", "bad-login", "00112233445566778899AABBCCDDEEFF");
    // Sixteen hex digits are 8 bytes, half of an AES block, so this cannot be a complete
    // ciphertext.
    AddOldUser(dir, "cut", "cut-login", CipherHex("fine").substr(0, 16));
    AddOldUser(dir, "empty", "empty-login", "");
    CoreLogCapture log;
    {
        ManagementDatabase db(FixedEnvironment());
        // Three bad passwords must not stop the migration: the file still has to open.
        ASSERT_TRUE(db.Open(QString::fromStdString(dir.path())));
    }
    const std::string path = ManagementPath(dir);
    EXPECT_EQ(Sqlite3(path, "SELECT VER FROM T_VER;"), "6");
    EXPECT_EQ(Sqlite3(path, "SELECT PASSWORD FROM T_USER WHERE USER_ID='good';"), PasswordDigest("good", "fine"));
    std::vector<std::string> errors = log.errors();
    // Asking for the type and the length tells an empty text from NULL and from a blob that was
    // left as it was.
    for (const char* user : {"bad", "cut", "empty"}) {
        EXPECT_EQ(Sqlite3(path, std::string("SELECT typeof(PASSWORD), length(PASSWORD) FROM T_USER WHERE USER_ID='") +
                                    user + "';"),
                  "text|0")
            << user;
        const std::string login = std::string(user) + "-login";
        // The login is searched for with its quotation marks, so it cannot match as a part of a
        // longer one. One error line per user is expected, not merely some.
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const std::string& line) {
                                    return line.find("\"" + login + "\"") != std::string::npos;
                                }),
                  1)
            << login;
    }
    // Together with the count per login, a total of 3 shows that the good user caused no such
    // message.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& line) {
                                return line.find("cannot be deciphered") != std::string::npos;
                            }),
              3);

    // No password opens the locked account, the empty one and an empty
    // digest included; the others log in as before.
    auto manager = MakeManager(dir);
    ASSERT_TRUE(manager->Open());
    std::string userID;
    // Each text is tried as a plain password and, with the last argument true, as a ready digest.
    // The list includes the password of another user and the hex digits of the value that could
    // not be deciphered.
    for (const char* password : {"", "fine", "00112233445566778899AABBCCDDEEFF"}) {
        EXPECT_EQ(manager->Login(userID, "bad-login", password, false), ErrorCode::AuthenticationFailed) << password;
        EXPECT_EQ(manager->Login(userID, "bad-login", password, true), ErrorCode::AuthenticationFailed) << password;
    }
    EXPECT_EQ(manager->Login(userID, "bad-login", PasswordDigest("bad", ""), true), ErrorCode::AuthenticationFailed);
    EXPECT_EQ(manager->Login(userID, "good-login", "fine", false), ErrorCode::Success);

    // An administrator gives the account a new password.
    User user = manager->GetUsers().at("bad");
    // The digest is made with the user id, not the login name; with "bad-login" here the login
    // below would fail.
    user.password = PasswordDigest("bad", "new-password");
    ASSERT_EQ(manager->SaveUser(user), ErrorCode::Success);
    EXPECT_EQ(manager->Login(userID, "bad-login", "new-password", false), ErrorCode::Success);
    // Login reports the user through its first argument, and the id must be the one the account
    // had before.
    EXPECT_EQ(userID, "bad");
}

TEST(MigrationFailureTest, AFailedRunLeavesTheFileByteForByte)
{
    struct Case
    {
        const char* name;
        const char* fixture;
        std::function<void(const TempDir&)> change;
    };
    // The statements are captured by value because the returned function runs later, when the
    // argument no longer exists.
    auto sql = [](std::string statements) {
        return [statements](const TempDir& dir) { Sqlite3(ManagementPath(dir), statements); };
    };
    // ABORT undoes just the refused UPDATE and leaves the transaction open. What the step did
    // before it has to be taken back by the migration's own rollback, which is what these cases
    // test.
    const std::string stopVersionUpdate =
        "CREATE TRIGGER stop BEFORE UPDATE ON T_VER BEGIN SELECT RAISE(ABORT, 'stop'); END;";
    // The version 0 fixture has no T_VER, so the first case can create one holding 0. T_CHANNEL is
    // one of the tables the migration alters, so dropping it makes a step fail for want of its
    // table.
    const Case cases[] = {
        {"T_VER holding 0", "management_v0.sql",
         sql("CREATE TABLE [T_VER]([VER]INTEGER); INSERT INTO T_VER VALUES(0);")},
        {"version-0 file without T_CHANNEL", "management_v0.sql", sql("DROP TABLE T_CHANNEL;")},
        {"last statement of step 3", "management_v2.sql", sql(stopVersionUpdate)},
        {"last step", "management_v5.sql", sql(stopVersionUpdate)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        LoadFixture(dir, c.fixture);
        c.change(dir);
        // Taken after the change, so the trigger or the dropped table is part of the state that
        // must come back.
        const std::string before = ReadFile(ManagementPath(dir));
        {
            ManagementDatabase db(FixedEnvironment());
            EXPECT_FALSE(db.Open(QString::fromStdString(dir.path()))) << c.name;
        }
        // Read after the database object is gone. A switch to WAL left behind by the failed run
        // would show as well, since the journal mode is kept in the file's header.
        EXPECT_EQ(ReadFile(ManagementPath(dir)), before) << c.name;
    }
}

} // namespace
