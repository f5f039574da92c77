// Old management files (tests/data/database/management_v0..v5.sql) brought
// to the current version, and failed migrations that must leave the file as
// it was.

#include "ManagementDatabaseTestSupport.h"

#include <database/DeviceTable.h>
#include <database/LayoutItemTable.h>
#include <database/ManagementDatabaseMigration.h>

#include <Crypto/AesCipher.h>
#include <Crypto/PasswordDigest.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

std::string CipherHex(const std::string& password)
{
    AesCipher cipher;
    return cipher.Encrypt(QString::fromStdString(password)).toHex().toUpper().toStdString();
}

// Adds a user the way versions before 4 stored it: the password enciphered.
void AddOldUser(const TempDir& dir, const std::string& id, const std::string& login,
                const std::string& passwordHex)
{
    Sqlite3(ManagementPath(dir),
            "INSERT INTO T_USER (USER_ID,LOGIN_ID,PASSWORD,USER_GROUP_ID,NAME,USER_TYPE,DESCRIPTION) "
            "VALUES ('" + id + "','" + login + "',X'" + passwordHex + "','group-1','Name',1,'d');");
}

// Every table's columns (name, type, not-null, default, key) as sqlite3 lists
// them; the table creation texts themselves differ by the ALTER TABLE
// additions.
std::map<std::string, std::string> Columns(const std::string& path)
{
    std::map<std::string, std::string> columns;
    std::istringstream rows(Sqlite3(
        path, "SELECT m.name, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk "
              "FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type='table' "
              "ORDER BY m.name, p.cid;"));
    for (std::string row; std::getline(rows, row);) {
        const auto bar = row.find('|');
        std::string& table = columns[row.substr(0, bar)];
        table += (table.empty() ? "" : "\n") + row.substr(bar + 1);
    }
    return columns;
}

std::string FreshPath(const TempDir& dir)
{
    ManagementDatabase db(FixedEnvironment());
    EXPECT_TRUE(db.Open(QString::fromStdString(dir.path())));
    return ManagementPath(dir);
}

class MigrationTest : public ::testing::TestWithParam<int>
{
};

TEST_P(MigrationTest, FixtureReachesTheCurrentSchemaInOneRun)
{
    const int version = GetParam();
    TempDir dir;
    LoadFixture(dir, "management_v" + std::to_string(version) + ".sql");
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
        std::map<std::string, Device> devices;
        db.Run([&] {
            db.GetLayoutItemTable().Get("layout-1", items);
            db.GetDeviceTable().GetAll(devices);
        });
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
        EXPECT_NE(a, b);
        EXPECT_EQ(Sqlite3(path, "SELECT PASSWORD FROM T_USER WHERE USER_ID='user-e';"),
                  PasswordDigest("user-e", ""));
        EXPECT_EQ(Sqlite3(path, "SELECT typeof(PASSWORD), LOGIN_ID, DESCRIPTION FROM T_USER WHERE USER_ID='user-a';"),
                  "text|alice|d");
    } else {
        EXPECT_EQ(Sqlite3(path, "SELECT PASSWORD FROM T_USER;"), std::string(64, '0'));
    }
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
    auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace(fresh["T_DEVICE"], "16|USAGE_DTLS_MODE|BOOLEAN|0|1|0", "16|USAGE_DTLS_MODE|BOOLEAN|0||0");
    replace(fresh["T_USER"], "7|EMAIL|VARCHAR(256)|0||0", "7|EMAIL|VARCHAR(100)|0||0");
    replace(fresh["T_USER"], "8|LDAP|BOOL|0|FALSE|0", "8|LDAP|BOOL|0||0");
    EXPECT_EQ(migrated, fresh);
    EXPECT_EQ(Sqlite3(path, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                            "WHERE type='index' ORDER BY name);"),
              Sqlite3(ManagementPath(freshDir), "SELECT group_concat(name) FROM (SELECT name FROM "
                                                "sqlite_master WHERE type='index' AND tbl_name<>'T_FILE' "
                                                "ORDER BY name);"));
}

INSTANTIATE_TEST_SUITE_P(EveryOldVersion, MigrationTest, ::testing::Range(0, 6));

TEST(MigrationFailureTest, AFailedRunLeavesTheFileByteForByte)
{
    struct Case
    {
        const char* name;
        const char* fixture;
        std::function<void(const TempDir&)> change;
    };
    auto sql = [](std::string statements) {
        return [statements](const TempDir& dir) { Sqlite3(ManagementPath(dir), statements); };
    };
    const std::string stopVersionUpdate =
        "CREATE TRIGGER stop BEFORE UPDATE ON T_VER BEGIN SELECT RAISE(ABORT, 'stop'); END;";
    const Case cases[] = {
        {"password that does not decipher", "management_v3.sql",
         [](const TempDir& dir) {
             AddOldUser(dir, "good", "good", CipherHex("fine"));
             AddOldUser(dir, "bad", "bad", "00112233445566778899AABBCCDDEEFF");
         }},
        {"empty password column", "management_v1.sql",
         [](const TempDir& dir) { AddOldUser(dir, "empty", "empty", ""); }},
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
        const std::string before = ReadFile(ManagementPath(dir));
        {
            ManagementDatabase db(FixedEnvironment());
            EXPECT_FALSE(db.Open(QString::fromStdString(dir.path()))) << c.name;
        }
        EXPECT_EQ(ReadFile(ManagementPath(dir)), before) << c.name;
    }
}

} // namespace
