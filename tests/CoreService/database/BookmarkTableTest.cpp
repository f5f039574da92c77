/*
 * Stores bookmarks in a SQLite test database through BookmarkTable and checks them both through
 * the table's own reading and with plain SQL on the shared connection. One test follows full and
 * nearly empty bookmarks through saving, replacing and removal; the other removes by channel and
 * by device and looks at the ids reported back.
 */
#include "SqliteTestConnection.h"

#include <database/BookmarkTable.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace Corvane::Core;

namespace {

Bookmark MakeBookmark(const std::string& id, const std::string& device, const std::string& channel)
{
    Bookmark bookmark;
    bookmark.bookmarkID = id;
    bookmark.deviceID = device;
    bookmark.channelID = channel;
    // The quotes make each saved name a check that text is stored as data.
    bookmark.name = "Mark '" + id + "'";
    return bookmark;
}

class BookmarkTableTest : public ::testing::Test
{
protected:
    void SetUp() override { table.CreateTable(); }

    // Must be declared before the table, which is built from its database and is destroyed first.
    CorvaneTest::SqliteTestConnection connection;
    BookmarkTable table{connection.database()};
};

} // namespace

TEST_F(BookmarkTableTest, BookmarksRoundTrip)
{
    Bookmark full = MakeBookmark("b1", "A", "1");
    full.description = "desc; DROP TABLE T_BOOKMARK;--";
    full.tag = "tag";
    full.startTime = 5000000000000LL;
    full.endTime = -5000000000000LL;
    full.overlappedID = 7;
    // Starts with a zero byte and holds another, so code that treated the image as text would cut
    // it short.
    full.image = {0x00, 0xFF, 0x10, 0x00};
    full.eventLogID = "log-1";
    Bookmark bare = MakeBookmark("b2", "A", "1");
    bare.name.clear(); // NAME is NOT NULL: an empty name must still store
    bare.startTime = 1LL << 40;
    table.Save(full);
    table.Save(bare);

    // The bookmark without an image must have a blob of length 0, not NULL, and keeps -1 as its
    // overlap id.
    EXPECT_EQ(connection.Sql("SELECT typeof(IMAGE), length(IMAGE), OVERPAPPED_ID FROM T_BOOKMARK "
                             "WHERE BOOKMARK_ID='b2';"),
              "blob|0|-1");

    std::map<std::string, Bookmark> bookmarks;
    table.GetAll(bookmarks);
    ASSERT_EQ(bookmarks.size(), 2u);
    const Bookmark& read = bookmarks["b1"];
    EXPECT_EQ(read.deviceID, "A");
    EXPECT_EQ(read.channelID, "1");
    EXPECT_EQ(read.name, full.name);
    EXPECT_EQ(read.description, full.description);
    EXPECT_EQ(read.tag, "tag");
    EXPECT_EQ(read.startTime, full.startTime);
    EXPECT_EQ(read.endTime, full.endTime);
    EXPECT_EQ(read.overlappedID, 7);
    EXPECT_EQ(read.image, full.image);
    EXPECT_EQ(read.eventLogID, "log-1");
    EXPECT_EQ(bookmarks["b2"].overlappedID, -1);
    EXPECT_EQ(bookmarks["b2"].startTime, 1LL << 40);
    EXPECT_TRUE(bookmarks["b2"].image.empty());
    EXPECT_TRUE(bookmarks["b2"].name.empty());

    Bookmark renamed = full;
    renamed.name = "renamed";
    table.Save(renamed);
    EXPECT_EQ(connection.Sql("SELECT count(*), NAME FROM T_BOOKMARK WHERE BOOKMARK_ID='b1';"), "1|renamed");
    table.Remove("b1");
    EXPECT_EQ(connection.Sql("SELECT BOOKMARK_ID FROM T_BOOKMARK;"), "b2");
}

TEST_F(BookmarkTableTest, RemovalsByChannelAndDeviceReportTheIds)
{
    for (const auto& [id, device, channel] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"a1", "A", "1"}, {"a2", "A", "2"}, {"a3", "A", "2"}, {"b1", "B", "1"}})
        table.Save(MakeBookmark(id, device, channel));

    std::vector<std::string> removed;
    table.RemoveByChannel("A", "3", removed);
    EXPECT_TRUE(removed.empty());
    // Pasted into the statement, this id would widen the condition; as a plain value it matches no
    // device.
    table.RemoveByChannel("A' OR '1'='1", "2", removed);
    EXPECT_TRUE(removed.empty());

    table.RemoveByChannel("A", "2", removed);
    // Sorted because the order in which the ids are reported is not part of the check.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"a2", "a3"}));

    table.RemoveByDevice("A", removed);
    // Ids are appended to what the list already holds: a2 and a3 stay from the call before, and a1
    // is added.
    EXPECT_EQ(removed, (std::vector<std::string>{"a2", "a3", "a1"}));
    EXPECT_EQ(connection.Sql("SELECT BOOKMARK_ID FROM T_BOOKMARK;"), "b1");
}
