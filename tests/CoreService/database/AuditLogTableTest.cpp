/*
 * Writes audit entries to a SQLite test database through AuditLogTable and reads them back by time
 * range, with plain SQL on the same connection where the stored row matters. Small helpers build
 * an entry from its id and time and reduce a query to its ids, so order and range show in one
 * comparison. The single test builds on its earlier rows, so its steps cannot be reordered.
 */
#include "SqliteTestConnection.h"

#include <database/AuditLogTable.h>

#include <gtest/gtest.h>

using namespace Corvane::Core;

namespace {

AuditLog Entry(const std::string& id, std::int64_t time, const std::string& action = "{}")
{
    AuditLog log;
    log.auditLogID = id;
    log.sessionID = "session-" + id;
    log.userName = "admin";
    log.host = "10.0.0.5";
    log.actionType = "Login";
    log.createTime = time;
    log.itemType = 4000000000u; // beyond the signed 32-bit range
    log.itemID = "item";
    log.parentID = "parent";
    log.action = action;
    return log;
}

std::vector<std::string> Ids(AuditLogTable& table, std::int64_t from, std::int64_t to)
{
    auto logs = std::make_shared<std::vector<AuditLog>>();
    table.Get(from, to, logs);
    std::vector<std::string> ids;
    for (const auto& log : *logs)
        ids.push_back(log.auditLogID);
    return ids;
}

} // namespace

TEST(AuditLogTableTest, SavesReadsAndRemoves)
{
    CorvaneTest::SqliteTestConnection connection;
    AuditLogTable table(connection.database());
    table.CreateTable();
    table.CreateTable(); // an existing table is left alone

    // Quotes, a backslash, bytes beyond ASCII and SQL text must all come back unchanged, as plain
    // data.
    const std::string oddAction = "not json: ' \" \\ \xED\x95\x9C ); DROP TABLE T_AUDIT_LOG;--";
    table.Save(Entry("a", 1000));
    table.Save(Entry("b", 2000));
    table.Save(Entry("c", 2000, oddAction)); // same time, saved later: first
    table.Save(Entry("d", 5000000000000LL));

    EXPECT_EQ(Ids(table, 0, 6000000000000LL), (std::vector<std::string>{"d", "c", "b", "a"}));
    // Both ends belong to the range: a lies on 1000, b and c on 2000. A range whose start is after
    // its end gives nothing.
    EXPECT_EQ(Ids(table, 1000, 2000), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_TRUE(Ids(table, 3000, 1000).empty());

    auto logs = std::make_shared<std::vector<AuditLog>>();
    table.Get(2000, 2000, logs);
    ASSERT_EQ(logs->size(), 2u);
    const AuditLog expected = Entry("c", 2000, oddAction);
    // Of the two entries at 2000 the later saved one comes first, so this is c.
    const AuditLog& read = (*logs)[0];
    EXPECT_EQ(read.auditLogID, expected.auditLogID);
    EXPECT_EQ(read.sessionID, expected.sessionID);
    EXPECT_EQ(read.userName, expected.userName);
    EXPECT_EQ(read.host, expected.host);
    EXPECT_EQ(read.actionType, expected.actionType);
    EXPECT_EQ(read.createTime, expected.createTime);
    EXPECT_EQ(read.itemType, expected.itemType);
    EXPECT_EQ(read.itemID, expected.itemID);
    EXPECT_EQ(read.parentID, expected.parentID);
    EXPECT_EQ(read.action, oddAction);

    // The same id replaces its row.
    AuditLog replaced = Entry("a", 1500);
    replaced.userName = "operator";
    table.Save(replaced);
    EXPECT_EQ(connection.Sql("SELECT count(*), USERNAME, CREATE_TIME FROM T_AUDIT_LOG WHERE AUDIT_LOG_ID='a';"),
              "1|operator|1500");

    table.RemoveBefore(2000); // inclusive
    // b and c lie on the limit and a, now at 1500, below it; only d is left.
    EXPECT_EQ(Ids(table, 0, 6000000000000LL), (std::vector<std::string>{"d"}));
}
