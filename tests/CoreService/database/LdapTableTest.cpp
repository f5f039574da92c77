/*
 * Saves and reads the LDAP setting and checks that the bind password is never stored: it is absent
 * from the columns, and reading leaves the caller's value alone. Save adds a row without clearing
 * older ones, so replacing a setting takes Remove followed by Save.
 */
#include "SqliteTestConnection.h"

#include <database/LdapTable.h>

#include <gtest/gtest.h>

using namespace Corvane::Core;

TEST(LdapTableTest, SettingRoundTripsWithoutTheBindPassword)
{
    CorvaneTest::SqliteTestConnection connection;
    LdapTable table(connection.database());
    table.CreateTable();

    LdapSetting setting;
    setting.serverUrl = "held";
    table.Get(setting);
    EXPECT_EQ(setting.serverUrl, "held"); // empty table: unchanged

    LdapSetting first{"ldap://one", "cn=admin,dc=example", "bind-secret", "dc=example", "(uid=*)"};
    LdapSetting second{"ldaps://two", "cn=o'neil", "other-secret", "ou=x", "(&(cn=a')(x=1))"};
    table.Save(first);
    table.Save(second); // no Remove: two rows, the last read wins
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_LDAP;"), "2");
    // Both passwords contain "secret", so one search over the joined columns covers both rows.
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_LDAP WHERE SERVER_URL || ADMIN_DN || SEARCHBASE || "
                             "SEARCHFILTER LIKE '%secret%';"),
              "0");

    LdapSetting read;
    read.adminPassword = "kept in memory";
    table.Get(read);
    EXPECT_EQ(read.serverUrl, "ldaps://two");
    EXPECT_EQ(read.adminDN, "cn=o'neil");
    EXPECT_EQ(read.searchBase, "ou=x");
    EXPECT_EQ(read.searchFilter, "(&(cn=a')(x=1))");
    EXPECT_EQ(read.adminPassword, "kept in memory");

    table.Remove();
    table.Save(first);
    // SELECT * returns four columns, so the table has no place for a password.
    EXPECT_EQ(connection.Sql("SELECT * FROM T_LDAP;"), "ldap://one|cn=admin,dc=example|dc=example|(uid=*)");
}
