/*
 * Checks the web page table in two parts: the default page a new table receives, and the way
 * pages, with their login data, come back after saving. Rows written directly with the sqlite3
 * tool stand beside those the table saved, so both stored forms of a password are read.
 */
#include "SqliteTestConnection.h"

#include <database/WebPageTable.h>

#include <gtest/gtest.h>


using namespace Corvane::Core;

namespace {
// 36 lower-case hexadecimal characters in 8-4-4-4-12 groups, version 4,
// variant 8, 9, a or b.
bool IsUuidV4(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The dashes follow from the group lengths: 8, then 8+1+4 = 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    // Position 14 opens the third group and holds the version; 19 opens the fourth and holds the
    // variant. The length check above keeps both in range.
    return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}
} // namespace

TEST(WebPageTableTest, NewTableHoldsTheDefaultPageOnce)
{
    CorvaneTest::SqliteTestConnection connection;
    WebPageTable table(connection.database());
    table.CreateTable();

    const std::string id = connection.Sql("SELECT WEBPAGE_ID FROM T_WEBPAGE;");
    EXPECT_TRUE(IsUuidV4(id)) << id;
    EXPECT_EQ(connection.Sql("SELECT count(*), NAME, USE_AUTH, substr(URL, 1, 8) FROM T_WEBPAGE;"),
              "1|Video tutorial|0|https://");

    // An existing table is never given the page again, even once removed.
    connection.Sql("DELETE FROM T_WEBPAGE;");
    table.CreateTable();
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_WEBPAGE;"), "0");
}

TEST(WebPageTableTest, PagesRoundTripWithEncipheredPasswords)
{
    CorvaneTest::SqliteTestConnection connection;
    WebPageTable table(connection.database());
    table.CreateTable();
    // Clears the default page so that the size of 3 below counts just p1, p2 and p3.
    connection.Sql("DELETE FROM T_WEBPAGE;");

    Webpage withAuth{"p1", "Camera 'admin'", "https://10.0.0.9/?a=1&b='2'", true, "viewer", "pa'ss\"word"};
    Webpage withoutAuth{"p2", "Plain", "http://example.local", false, "ignored", "ignored-password"};
    table.Save(withAuth);
    table.Save(withoutAuth);
    // The stored value must be a blob that does not contain pa'ss, the readable start of the
    // password; the doubled quote is its SQL spelling.
    EXPECT_EQ(connection.Sql("SELECT typeof(PASSWORD), instr(PASSWORD, 'pa''ss') FROM T_WEBPAGE "
                             "WHERE WEBPAGE_ID='p1';"),
              "blob|0");
    // An older row keeps its password as text.
    connection.Sql("INSERT INTO T_WEBPAGE VALUES('p3','Old','http://old',1,'u','plain-text');");

    std::map<std::string, Webpage> pages;
    table.GetAll(pages);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages["p1"].name, withAuth.name);
    EXPECT_EQ(pages["p1"].url, withAuth.url);
    EXPECT_TRUE(pages["p1"].useAuth);
    EXPECT_EQ(pages["p1"].userName, "viewer");
    EXPECT_EQ(pages["p1"].password, "pa'ss\"word");
    // A page without authentication comes back without the user name and password it was saved
    // with.
    EXPECT_FALSE(pages["p2"].useAuth);
    EXPECT_TRUE(pages["p2"].userName.empty());
    EXPECT_TRUE(pages["p2"].password.empty());
    EXPECT_EQ(pages["p3"].password, "plain-text");

    Webpage heldPage;
    heldPage.name = "held";
    std::map<std::string, Webpage> held{{"p1", heldPage}};
    // As the map already holds p1, GetAll leaves that entry alone instead of loading the row over
    // it.
    table.GetAll(held);
    EXPECT_EQ(held["p1"].name, "held");

    table.Remove("p1");
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_WEBPAGE WHERE WEBPAGE_ID='p1';"), "0");
}
