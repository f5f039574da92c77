/*
 * Checks that the e-mail settings survive a save and a read, with the password enciphered in the
 * table. Save adds a row and does not replace the old one, so a caller that wants a single set of
 * settings calls Remove first, which empties the table.
 */
#include "SqliteTestConnection.h"

#include <database/EventEmailTable.h>

#include <gtest/gtest.h>

using namespace Corvane::Core;

TEST(EventEmailTableTest, SettingsRoundTripWithEncipheredPassword)
{
    CorvaneTest::SqliteTestConnection connection;
    EventEmailTable table(connection.database());
    table.CreateTable();

    std::shared_ptr<EventEmail> email;
    table.Get(email);
    EXPECT_EQ(email, nullptr); // an empty table leaves the pointer as it was

    auto saved = std::make_shared<EventEmail>();
    saved->sender = "cam@example.com";
    saved->receiver = "ops@example.com; boss@example.com";
    saved->serverAddress = "smtp.example.com";
    saved->id = "smtp-user";
    saved->password = "sm'tp\"pass";
    saved->port = "587";
    saved->authentication = true;
    saved->interval = 30;
    table.Remove();
    table.Save(saved);
    // The doubled apostrophe is SQL for one, so the search is for sm'tp, the start of the
    // password.
    EXPECT_EQ(connection.Sql("SELECT typeof(PASSWORD), instr(PASSWORD, 'sm''tp') FROM T_EMAIL;"), "blob|0");

    table.Get(email);
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->sender, saved->sender);
    EXPECT_EQ(email->receiver, saved->receiver);
    EXPECT_EQ(email->serverAddress, saved->serverAddress);
    EXPECT_EQ(email->id, saved->id);
    EXPECT_EQ(email->password, saved->password);
    EXPECT_EQ(email->port, "587");
    EXPECT_TRUE(email->authentication);
    EXPECT_EQ(email->interval, 30);

    // An empty password reads back empty; with two rows the one read last wins.
    auto second = std::make_shared<EventEmail>(*saved);
    second->sender = "zz@example.com";
    second->password.clear();
    table.Save(second);
    // Without ORDER BY the row order is SQLite's choice, so the expected sender is taken from the
    // last line of a query and not assumed to be the second one saved.
    const std::string senders = connection.Sql("SELECT SENDER FROM T_EMAIL;");
    table.Get(email);
    EXPECT_EQ(email->sender, senders.substr(senders.rfind('\n') + 1));
    // Leaves second as the only row, so the password read next must be the empty one.
    table.Remove();
    table.Save(second);
    table.Get(email);
    EXPECT_TRUE(email->password.empty());

    table.Remove();
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_EMAIL;"), "0");
}
