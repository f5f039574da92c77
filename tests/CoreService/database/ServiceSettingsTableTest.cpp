/*
 * Takes one settings table through creation, saving and reading on a single SQLite file; each step
 * starts from the rows the previous one left.
 */
#include "SqliteTestConnection.h"

#include <database/ServiceSettingsTable.h>

#include <gtest/gtest.h>

using namespace Corvane::Core;

TEST(ServiceSettingsTableTest, DefaultRetentionOnlyForANewTable)
{
    CorvaneTest::SqliteTestConnection connection;
    ServiceSettingsTable table(connection.database());
    table.CreateTable();
    EXPECT_EQ(connection.Sql("SELECT KEY, VALUE FROM T_SERVICE_SETTINGS;"), "LOG_RETENTION_TIME_DAY|30");

    // An existing but empty table is not a new one, so the second CreateTable must leave it empty.
    connection.Sql("DELETE FROM T_SERVICE_SETTINGS;");
    table.CreateTable();
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_SERVICE_SETTINGS;"), "0");

    table.Save({});
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_SERVICE_SETTINGS;"), "0");
    // Both the key and the value carry quotes; run as SQL, the DROP would take away the table read
    // below.
    table.Save({{"LOG_RETENTION_TIME_DAY", "7"}, {"k'ey", "va'); DROP TABLE T_SERVICE_SETTINGS;--"}});
    table.Save({{"LOG_RETENTION_TIME_DAY", "14"}});

    // GetAll adds missing keys and keeps held ones: "held" stays although the row says 14.
    std::map<std::string, std::string> settings{{"LOG_RETENTION_TIME_DAY", "held"}};
    table.GetAll(settings);
    EXPECT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings["LOG_RETENTION_TIME_DAY"], "held");
    EXPECT_EQ(settings["k'ey"], "va'); DROP TABLE T_SERVICE_SETTINGS;--");

    std::map<std::string, std::string> fresh;
    table.GetAll(fresh);
    EXPECT_EQ(fresh["LOG_RETENTION_TIME_DAY"], "14");
}
