// Round trips and edge cases of the management table classes on a plain
// SQLite file, with the sqlite3 tool reading what landed on disk.

#include "SqliteTestConnection.h"

#include <database/CloudTable.h>
#include <database/GroupMappingTable.h>
#include <database/GroupTable.h>
#include <database/LayoutItemTable.h>
#include <database/LayoutTable.h>
#include <database/ManagementDatabaseException.h>
#include <database/SequenceItemTable.h>
#include <database/SequenceTable.h>
#include <database/ServiceTable.h>
#include <database/UserGroupResourceTable.h>
#include <database/UserGroupTable.h>
#include <database/UserTable.h>

#include <Crypto/AesCipher.h>

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <thread>

using namespace Corvane::Core;
using CorvaneTest::SqliteTestConnection;

namespace {

// Values that would change a statement if they were pasted into it.
const std::string Hostile = "O'Brien\"; DROP TABLE [T_USER];-- SELECT * FROM x WHERE 1=1 ?";

// Builds a user whose fields are all set, so a column that is dropped or bound in the wrong place
// shows up on reading back. Callers choose the id and the login id because both columns are
// UNIQUE. ldapUser is true because the column defaults to FALSE, and a lost value would otherwise
// look right.
User MakeUser(const std::string& id, const std::string& login)
{
    User user;
    user.userID = id;
    user.loginID = login;
    user.password = std::string(64, 'a');
    user.userGroupID = "group-1";
    user.name = Hostile;
    user.userType = 0;
    user.description = "désc ünïcode";
    user.email = "a@b.c";
    user.ldapUser = true;
    user.dn = "cn=" + Hostile;
    return user;
}

// Save must encrypt and Get must decrypt with nothing but the table object between them. The plain
// password has nine characters, less than one 16-byte AES block, so the stored blob is exactly one
// block long.
TEST(CloudTableTest, PasswordIsStoredAsCipherBytesAndReadBackClear)
{
    SqliteTestConnection db;
    CloudTable table(db.database());
    table.CreateTable();
    table.Save({"cloud-1", Hostile, "p'ss\"word"});

    CloudInformation read;
    table.Get(read);
    EXPECT_EQ(read.cloudID, "cloud-1");
    EXPECT_EQ(read.userName, Hostile);
    EXPECT_EQ(read.password, "p'ss\"word");
    EXPECT_EQ(db.Sql("SELECT typeof(PASSWORD), length(PASSWORD) FROM T_CLOUD;"), "blob|16");
    // The clear password contains "word", so a match here would mean that the plain text reached
    // the disk.
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_CLOUD WHERE PASSWORD LIKE '%word%';"), "0");
}

// Get reports an empty table by leaving the caller's record as it was, without throwing. A caller
// that must tell the two cases apart has to look at a field it set beforehand, as the "keep"
// values do here.
TEST(CloudTableTest, EmptyTableLeavesRecordAndLastRowWins)
{
    SqliteTestConnection db;
    CloudTable table(db.database());
    table.CreateTable();
    CloudInformation read{"keep", "keep", "keep"};
    table.Get(read);
    EXPECT_EQ(read.cloudID, "keep");

    // Different cloud ids give two rows, and Get has room for one record. The row saved last is
    // the one that remains in it.
    table.Save({"a", "first", "1"});
    table.Save({"b", "second", "2"});
    table.Get(read);
    EXPECT_EQ(read.userName, "second");
}

// CreateTable has to be harmless on a database that already has the table, since the second call
// here must neither fail nor empty it. The statement is compared character by character, runs of
// spaces included, because SQLite keeps the text of CREATE TABLE as it was given. Reformatting the
// SQL in the table class therefore breaks this test.
TEST(UserTableTest, CreateTableKeepsExistingTableAndUsesExactStatement)
{
    SqliteTestConnection db;
    UserTable table(db.database());
    table.CreateTable();
    table.Save(MakeUser("u1", "one"));
    table.CreateTable();
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_USER;"), "1");
    EXPECT_EQ(db.Sql("SELECT sql FROM sqlite_master WHERE name='T_USER';"),
              "CREATE TABLE [T_USER](                 [USER_ID]VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY"
              "                ,[LOGIN_ID]VARCHAR(40) NOT NULL UNIQUE                ,[PASSWORD]VARCHAR(128) NOT NULL"
              "                ,[USER_GROUP_ID]VARCHAR(40)                 ,[NAME]VARCHAR(40)"
              "                 ,[USER_TYPE]INTEGER NOT NULL DEFAULT 0                 ,[DESCRIPTION]VARCHAR(256)"
              "                 ,[EMAIL]VARCHAR(256)                 ,[LDAP]BOOL DEFAULT FALSE"
              "                ,[DN] TEXT                   )");
}

// Checks two rules of GetAll: texts come back unchanged, and a user already in the map under the
// same id is not overwritten by the stored row.
TEST(UserTableTest, RoundTripKeepsHeldRecordsAndHostileTexts)
{
    SqliteTestConnection db;
    UserTable table(db.database());
    table.CreateTable();
    const User saved = MakeUser("u1", Hostile);
    table.Save(saved);
    // The sqlite3 tool puts "|" between columns, and Hostile contains neither that nor a line
    // break, so the expected line is unambiguous. Hostile is also longer than the 40 characters
    // declared for LOGIN_ID, which SQLite does not enforce.
    EXPECT_EQ(db.Sql("SELECT LOGIN_ID, LDAP, USER_TYPE FROM T_USER;"), Hostile + "|1|0");

    // The map holds u1 under another name before the call. If GetAll assigned instead of
    // inserting, "held" would be replaced by the stored name.
    std::map<std::string, User> users;
    User held;
    held.userID = "u1";
    held.name = "held";
    users["u1"] = held;
    table.GetAll(users);
    EXPECT_EQ(users["u1"].name, "held");

    // With the map emptied, the same call has to load the stored row. The at() below throws if it
    // did not.
    users.clear();
    table.GetAll(users);
    const User& read = users.at("u1");
    EXPECT_EQ(read.loginID, saved.loginID);
    EXPECT_EQ(read.name, saved.name);
    EXPECT_EQ(read.description, saved.description);
    EXPECT_EQ(read.dn, saved.dn);
    EXPECT_TRUE(read.ldapUser);
    EXPECT_EQ(read.userType, 0);
}

// LOGIN_ID is UNIQUE, so a plain INSERT OR REPLACE of u2 with the login "alice" would silently
// delete u1's row to resolve the conflict. Save has to detect the clash first and throw its own
// exception type, leaving both rows as they were.
TEST(UserTableTest, SavingAnotherUsersLoginIdIsRefusedAndDeletesNobody)
{
    SqliteTestConnection db;
    UserTable table(db.database());
    table.CreateTable();
    table.Save(MakeUser("u1", "alice"));
    table.Save(MakeUser("u2", "bob"));
    EXPECT_THROW(table.Save(MakeUser("u2", "alice")), DuplicateLoginIdException);
    EXPECT_EQ(db.Sql("SELECT USER_ID, LOGIN_ID FROM T_USER ORDER BY USER_ID;"), "u1|alice\nu2|bob");
    // The user's own login id may be saved again.
    EXPECT_NO_THROW(table.Save(MakeUser("u1", "alice")));
}

// RemoveByUserGroup adds the ids of the group's users to the caller's list and then deletes by
// group. Whether the DELETE runs depends on the list being non-empty, and that includes entries
// the caller had in it before.
TEST(UserTableTest, RemoveByUserGroupCollectsIdsAndDeletesOnlyWhenAny)
{
    SqliteTestConnection db;
    UserTable table(db.database());
    table.CreateTable();
    User a = MakeUser("u1", "a");
    User b = MakeUser("u2", "b");
    b.userGroupID = "other";
    table.Save(a);
    table.Save(b);
    // A read-only connection shows whether a DELETE was attempted at all.
    QSqlQuery(*db.database()).exec("PRAGMA query_only=ON");
    // While query_only is on, SQLite rejects a DELETE even if it would match no row. The call for
    // the group "empty" finds no user and the list stays empty, so passing without an exception
    // proves that no DELETE was sent.
    std::list<std::string> ids;
    EXPECT_NO_THROW(table.RemoveByUserGroup("empty", ids)); // SELECT only
    EXPECT_TRUE(ids.empty());
    // Same group, still without users, but the list now starts with one entry. That is enough to
    // make the method send its DELETE, which the read-only connection refuses.
    ids = {"earlier"};
    EXPECT_THROW(table.RemoveByUserGroup("empty", ids), ManagementDatabaseException);

    QSqlQuery(*db.database()).exec("PRAGMA query_only=OFF");
    ids.clear();
    table.RemoveByUserGroup("group-1", ids);
    EXPECT_EQ(ids, std::list<std::string>{"u1"});
    EXPECT_EQ(db.Sql("SELECT USER_ID FROM T_USER;"), "u2");
}

// Forces a DELETE to fail and checks the text of the exception: it starts with the statement as
// prepared, with its placeholder, and ends with the driver's code. Bound values stay out of the
// message, so ids do not leak into logs through it.
TEST(ManagementDatabaseExceptionTest, MessageNamesPreparedStatementAndDriverCode)
{
    SqliteTestConnection db;
    UserTable table(db.database());
    table.CreateTable();
    db.Sql("CREATE TRIGGER no_delete BEFORE DELETE ON T_USER BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // SQLite triggers fire once per affected row. Without this row the DELETE would match nothing,
    // the trigger would not run, and Remove would succeed.
    table.Save(MakeUser("secret-id", "x"));
    try {
        table.Remove("secret-id");
        FAIL() << "no exception";
    } catch (const ManagementDatabaseException& e) {
        const std::string message = e.what();
        // rfind with position 0 can match only at the start, so this is a prefix test. The last
        // five characters compared below are "(19).", where 19 is SQLite's constraint error, the
        // code that RAISE(ABORT) produces.
        EXPECT_EQ(message.rfind("Query:DELETE FROM [T_USER] WHERE USER_ID=?, Error:", 0), 0u) << message;
        EXPECT_EQ(message.find("secret-id"), std::string::npos);
        EXPECT_EQ(message.substr(message.size() - 5), "(19).") << message;
        // The copy must carry the same message as the original, as handlers may store or rethrow
        // the exception by value.
        ManagementDatabaseException copy = e;
        EXPECT_STREQ(copy.what(), e.what());
    }
}

// Qt allows an SQL connection to be used only from the thread that owns it. The table has to turn
// such use into an exception, since a GetAll that returned quietly would look like an empty table.
TEST(ManagementTableThreadTest, TableUsedFromAnotherThreadThrows)
{
    SqliteTestConnection db;
    UserTable table(db.database());
    table.CreateTable();
    bool threw = false;
    // The exception is caught inside the thread, because one that escaped would end the whole
    // process. The flag needs no lock, as it is read only after join().
    std::thread other([&] {
        std::map<std::string, User> users;
        try {
            table.GetAll(users);
        } catch (const ManagementDatabaseException&) {
            threw = true;
        }
    });
    other.join();
    EXPECT_TRUE(threw);
}

// Saves nine groups, each with a single flag set, and reads back a nine by nine table in which
// only the diagonal may be true. Two swapped columns would show up at once: g3 has only
// ptzControl, so any other flag coming back true for it fails.
TEST(UserGroupTableTest, RoundTripOfEveryFlag)
{
    SqliteTestConnection db;
    UserGroupTable table(db.database());
    table.CreateTable();
    for (int i = 0; i < 9; ++i) {
        UserGroup group;
        group.userGroupID = "g" + std::to_string(i);
        group.name = Hostile;
        // The order here must match the array in the checking loop below, because both are indexed
        // by the same number. A new flag has to be added to both arrays and to the counts of nine.
        bool* flags[] = {&group.isAdminGroup,  &group.playback,   &group.exportVideo,
                         &group.ptzControl,    &group.deviceControl, &group.captureLocalRecording,
                         &group.audio,         &group.mic,        &group.accessAllResource};
        *flags[i] = true;
        table.Save(group);
    }
    std::map<std::string, UserGroup> groups;
    table.GetAll(groups);
    ASSERT_EQ(groups.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        UserGroup& group = groups["g" + std::to_string(i)];
        const bool flags[] = {group.isAdminGroup,  group.playback,   group.exportVideo,
                              group.ptzControl,    group.deviceControl, group.captureLocalRecording,
                              group.audio,         group.mic,        group.accessAllResource};
        for (int j = 0; j < 9; ++j)
            EXPECT_EQ(flags[j], i == j) << i << " " << j;
        EXPECT_EQ(group.name, Hostile);
        // GetAll reads only the group rows. The resources live in a table of their own, so the
        // optional stays unset and does not pretend to be an empty set.
        EXPECT_FALSE(group.resources.has_value());
    }
    table.Remove("g0");
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_USER_GROUP;"), "8");
}

// Get folds the rows of a group into three containers by ITEM_TYPE: devices collapse duplicates
// because they are sets under a parent, while webpages and layouts are lists and keep them. Add
// has to write repeated entries as separate rows.
TEST(UserGroupResourceTableTest, AddFoldsRowsByType)
{
    SqliteTestConnection db;
    UserGroupResourceTable table(db.database());
    table.CreateTable();
    UserGroup group;
    group.userGroupID = "g";
    UserGroupResource resources;
    resources.devices["d1"] = {"2", "1"};
    resources.webpages = {"w1", "w1"};
    resources.layouts = {"l1"};
    table.Add(group, resources);
    table.Add(group, UserGroupResource{}); // inserts nothing
    // Rows written directly: a repeat of item 1 under d1, a repeat of layout l1, and one of type
    // 3, which Get must skip without failing.
    db.Sql("INSERT INTO T_USER_GROUP_RESOURCE (USER_GROUP_ID,ITEM_TYPE,ITEM_ID,PARENT_ID) "
           "VALUES ('g',0,'1','d1'),('g',2,'l1',NULL),('g',3,'odd',NULL);");

    UserGroupResource read;
    table.Get("g", read);
    EXPECT_EQ(read.devices.at("d1"), (std::set<std::string>{"1", "2"}));
    EXPECT_EQ(read.webpages, (std::list<std::string>{"w1", "w1"}));
    EXPECT_EQ(read.layouts, (std::list<std::string>{"l1", "l1"}));
    // Webpages and layouts are stored with a NULL parent, not an empty text. The five are w1
    // twice, l1 twice and the type 3 row, while the three device rows have d1 as parent.
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_USER_GROUP_RESOURCE WHERE PARENT_ID IS NULL;"), "5");

    std::list<std::string> layouts;
    table.GetLayouts("g", layouts);
    EXPECT_EQ(layouts.size(), 2u);
    std::map<std::string, std::set<std::string>> devices;
    table.GetDevices("g", devices);
    EXPECT_EQ(devices.at("d1").size(), 2u);
}

// Each removal adds the groups that had matching rows to the caller's set, and adds none when
// nothing matched. Two groups with two channels and one layout each make six rows; removing
// channel 1 leaves four, the rest of d1 two, and the layout none.
TEST(UserGroupResourceTableTest, RemovalsReportTheGroupsThatLostRows)
{
    SqliteTestConnection db;
    UserGroupResourceTable table(db.database());
    table.CreateTable();
    UserGroupResource resources;
    resources.devices["d1"] = {"1", "2"};
    resources.layouts = {"l1"};
    for (const char* id : {"g1", "g2"}) {
        UserGroup group;
        group.userGroupID = id;
        table.Add(group, resources);
    }
    std::set<std::string> groups;
    table.RemoveByTypeAndItem(2, "no-such-layout", groups);
    EXPECT_TRUE(groups.empty());
    table.RemoveByParentAndItem("d1", "1", groups);
    EXPECT_EQ(groups, (std::set<std::string>{"g1", "g2"}));
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_USER_GROUP_RESOURCE;"), "4");
    groups.clear();
    table.RemoveByParent("d1", groups);
    table.RemoveByTypeAndItem(2, "l1", groups);
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_USER_GROUP_RESOURCE;"), "0");
}

// Get on an empty table leaves the record untouched, so an empty serviceID tells the caller that
// no service was saved yet.
TEST(ServiceTableTest, RoundTripAndEmptyTable)
{
    SqliteTestConnection db;
    ServiceTable table(db.database());
    table.CreateTable();
    ServiceInformation info;
    table.Get(info);
    EXPECT_TRUE(info.serviceID.empty());
    table.Save({"svc", "1.2.3", 7, "Linux", Hostile});
    table.Get(info);
    EXPECT_EQ(info.serviceID, "svc");
    EXPECT_EQ(info.version, "1.2.3");
    EXPECT_EQ(info.type, 7);
    EXPECT_EQ(info.osVersion, Hostile);
    EXPECT_EQ(db.Sql("SELECT TYPE, VERSION FROM T_SERVICE;"), "7|1.2.3");
}

// Covers sequences and their items together, as the items refer to a sequence by its id. The
// userName field carries a user id here, and RemoveByUserName matches on that value.
TEST(SequenceTablesTest, RoundTripKeepsRowOrderAndOwner)
{
    SqliteTestConnection db;
    SequenceTable sequences(db.database());
    SequenceItemTable items(db.database());
    sequences.CreateTable();
    items.CreateTable();
    SequenceLayout sequence{"s1", "user-id-1", Hostile, true, {}};
    sequences.Save(sequence);
    // The items go in as 2, 0, 1 and must come out the same way: Get returns them in row order and
    // does not sort by the order field. Sorting is left to the caller.
    for (int order : {2, 0, 1})
        items.Save(sequence, {"i" + std::to_string(order), "layout-1", 1000 + order, order});

    std::map<std::string, SequenceLayout> read;
    sequences.GetAll(read);
    EXPECT_EQ(read.at("s1").userName, "user-id-1");
    EXPECT_EQ(read.at("s1").name, Hostile);
    EXPECT_TRUE(read.at("s1").settingsManual);
    std::list<SequenceLayoutItem> got;
    items.Get("s1", got);
    std::vector<int> orders;
    for (const auto& item : got)
        orders.push_back(item.order);
    EXPECT_EQ(orders, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(got.front().delayMs, 1002);

    // Three rows are deleted but they belong to one sequence, so the set names s1 once.
    std::set<std::string> touched;
    items.RemoveByLayout("layout-1", touched);
    EXPECT_EQ(touched, std::set<std::string>{"s1"});
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_SEQUENCE_ITEM;"), "0");

    std::list<std::string> removed;
    sequences.RemoveByUserName("nobody", removed);
    EXPECT_TRUE(removed.empty());
    sequences.RemoveByUserName("user-id-1", removed);
    EXPECT_EQ(removed, std::list<std::string>{"s1"});
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_SEQUENCE;"), "0");
}

// GetDescendants lists children before their parents and leaves out the group it started from. For
// the chain A, B, C that gives C and then B, so a caller working from front to back never meets a
// parent before its children.
TEST(GroupTableTest, DescendantsArePostOrderAndSurviveStoredLoops)
{
    SqliteTestConnection db;
    GroupTable table(db.database());
    table.CreateTable();
    table.Save({"A", "a", "", {}});
    table.Save({"B", "b", "A", {}});
    table.Save({"C", "c", "B", {}});
    std::list<std::string> below;
    table.GetDescendants("A", below);
    EXPECT_EQ(below, (std::list<std::string>{"C", "B"}));
    below.clear();
    table.GetDescendants("C", below);
    EXPECT_TRUE(below.empty());

    // A loop written by an older program (or by hand) must not hang.
    db.Sql("UPDATE T_GROUP SET PARENT_GROUP_ID='C' WHERE GROUP_ID='A';");
    // A is now also a child of C. The walk must stop on meeting A again and must not add it, so
    // the result equals that of the chain without the loop.
    below.clear();
    table.GetDescendants("A", below);
    EXPECT_EQ(below, (std::list<std::string>{"C", "B"}));
}

// A group may not become its own ancestor. Moving A below C is refused because C already lies
// below A by way of B, and B below B is the shortest such loop. A refused save must leave the
// stored parents as they were, with the root's parent an empty text.
TEST(GroupTableTest, SaveRefusesToPutAGroupBelowItself)
{
    SqliteTestConnection db;
    GroupTable table(db.database());
    table.CreateTable();
    table.Save({"A", "a", "", {}});
    table.Save({"B", "b", "A", {}});
    table.Save({"C", "c", "B", {}});
    EXPECT_THROW(table.Save({"A", "a", "C", {}}), ManagementDatabaseException);
    EXPECT_THROW(table.Save({"B", "b", "B", {}}), ManagementDatabaseException);
    EXPECT_EQ(db.Sql("SELECT GROUP_ID, PARENT_GROUP_ID FROM T_GROUP ORDER BY GROUP_ID;"),
              "A|\nB|A\nC|B");
    EXPECT_NO_THROW(table.Save({"C", "c", "A", {}})); // a move that keeps a tree
    // A stored loop elsewhere does not hang the check.
    db.Sql("INSERT INTO T_GROUP VALUES ('X','x','Y'),('Y','y','X');");
    EXPECT_NO_THROW(table.Save({"D", "d", "X", {}}));
}

// The table has no uniqueness rule, so saving the same mapping twice gives two rows. The maps
// filled by GetAll hide this: g1 ends up with one entry, and the reverse map keeps the first group
// found for a channel, so dev_1 belongs to g1 although g2 has it too.
TEST(GroupMappingTableTest, DuplicatesAndFirstRowWins)
{
    SqliteTestConnection db;
    GroupMappingTable table(db.database());
    table.CreateTable();
    table.Save("g1", {"dev_1", 0}, 0);
    table.Save("g1", {"dev_1", 0}, 0);
    table.Save("g2", {"dev_1", 0}, 0);
    table.Save("g2", {Hostile, 1}, 1);
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_GROUP_MAPPING;"), "4");

    std::map<std::string, std::map<std::string, GroupMapping>> byGroup;
    std::map<std::string, std::string> groupOf;
    table.GetAll(byGroup, groupOf);
    EXPECT_EQ(byGroup["g1"].size(), 1u);
    EXPECT_EQ(byGroup["g2"].size(), 2u);
    EXPECT_EQ(byGroup["g2"][Hostile].itemType, 1);
    EXPECT_EQ(groupOf["dev_1"], "g1");

    table.Update("g9", "g3", "dev_1"); // not in g9: nothing changes
    // Update moves a channel only when it is in the named source group. The rows of dev_1 in g1
    // must stay where they are, which the removal from g1 below relies on.
    table.Update("g2", "g3", "dev_1");
    std::list<GroupMapping> inG3;
    table.GetByGroup("g3", inG3);
    ASSERT_EQ(inG3.size(), 1u);
    EXPECT_EQ(inG3.front().channelID, "dev_1");

    // One call has to delete both duplicate rows of dev_1.
    table.RemoveByGroupAndChannel("g1", "dev_1");
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_GROUP_MAPPING WHERE GROUP_ID='g1';"), "0");
    table.RemoveByChannel(Hostile);
    table.RemoveByGroup("g3");
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_GROUP_MAPPING;"), "0");
}

// Fills every group of fields whatever the type, including ids that do not belong to it, so the
// tests can see which ones the table drops. The float values are exact in binary, so storing them
// as double and reading them back loses nothing.
LayoutItem MakeItem(const std::string& id, int type)
{
    LayoutItem item;
    item.layoutItemID = id;
    item.itemType = type;
    item.deviceID = "dev";
    item.channelID = "3";
    item.webpageID = "web";
    item.localResource = "/tmp/" + Hostile;
    item.column = 1;
    item.row = 2;
    item.columnCount = 3;
    item.rowCount = 4;
    item.rotation = 90;
    item.displayInfo = true;
    item.zoomTargetID = "zt";
    item.zoomTargetNX = 0.25f;
    item.zoomTargetNY = 0.5f;
    item.zoomTargetNWidth = 0.125f;
    item.zoomTargetNHeight = 0.75f;
    item.brightness = 1.5f;
    item.contrast = -2.5f;
    item.imageBackground = true;
    item.imageOpacity = 0.5f;
    item.fisheyeDewarpEnable = true;
    item.fisheyeViewMode = 2;
    item.fisheyePositions = {{0.5, 0.0, 1.0}, {-12.25, 33.5, 2.0}};
    item.fisheyeFileEnable = true;
    item.fisheyeFileLensType = "lens";
    item.fisheyeFileLocation = 2;
    item.fisheyeFileRollAngle = 12.5f;
    item.fillMode = 1;
    item.streamProfile = 2;
    return item;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own connection and
// two freshly created tables.
class LayoutTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouts.CreateTable();
        items.CreateTable();
    }
    std::list<LayoutItem> Read(const std::string& layoutID)
    {
        std::list<LayoutItem> read;
        items.Get(layoutID, read);
        return read;
    }
    // The connection must stay declared before the tables. Members are initialised in this order,
    // and both tables take db.database() in their initialisers; destruction runs the other way
    // round, so the tables go first.
    SqliteTestConnection db;
    LayoutTable layouts{db.database()};
    LayoutItemTable items{db.database()};
};

TEST_F(LayoutTablesTest, LayoutRoundTrip)
{
    Layout layout;
    layout.layoutID = "L1";
    layout.userName = "user-id";
    layout.name = Hostile;
    layout.locked = true;
    layout.cellWidth = 320.5f;
    layout.cellHeight = 180.25f;
    layout.cellSpacing = 2.0f;
    layout.fillMode = 1;
    layout.streamProfile = 2;
    layouts.Save(layout);
    // A row with nothing but its id. Its NULL name and user name must be read as empty texts.
    db.Sql("INSERT INTO T_LAYOUT (LAYOUT_ID) VALUES ('L2');");
    std::map<std::string, Layout> read;
    layouts.GetAll(read);
    const Layout& got = read.at("L1");
    EXPECT_EQ(got.name, Hostile);
    EXPECT_TRUE(got.locked);
    EXPECT_FLOAT_EQ(got.cellWidth, 320.5f);
    EXPECT_FLOAT_EQ(got.cellHeight, 180.25f);
    EXPECT_FLOAT_EQ(got.cellSpacing, 2.0f);
    EXPECT_EQ(got.fillMode, 1);
    EXPECT_EQ(got.streamProfile, 2);
    EXPECT_EQ(read.at("L2").name, "");
    EXPECT_EQ(read.at("L2").userName, "");

    std::list<std::string> removed;
    layouts.RemoveByUserName("other", removed);
    EXPECT_TRUE(removed.empty());
    layouts.RemoveByUserName("user-id", removed);
    EXPECT_EQ(removed, std::list<std::string>{"L1"});
}

// An item's type decides which of its ids are kept. Types 0 and 3 keep device and channel, type 1
// the webpage, types 2 and 4 the local resource; the others come back empty although MakeItem set
// them. Position, zoom, image and fisheye fields are kept for all five types.
TEST_F(LayoutTablesTest, EveryItemTypeRoundTrips)
{
    for (int type = 0; type <= 4; ++type)
        items.Save("L1", MakeItem("item" + std::to_string(type), type));
    const std::list<LayoutItem> read = Read("L1");
    ASSERT_EQ(read.size(), 5u);
    for (const LayoutItem& got : read) {
        const LayoutItem want = MakeItem(got.layoutItemID, got.itemType);
        const bool camera = got.itemType == 0 || got.itemType == 3;
        EXPECT_EQ(got.channelID, camera ? want.channelID : "");
        EXPECT_EQ(got.deviceID, camera ? want.deviceID : "");
        EXPECT_EQ(got.webpageID, got.itemType == 1 ? want.webpageID : "");
        EXPECT_EQ(got.localResource,
                  got.itemType == 2 || got.itemType == 4 ? want.localResource : "");
        EXPECT_EQ(got.column, 1);
        EXPECT_EQ(got.row, 2);
        EXPECT_EQ(got.columnCount, 3);
        EXPECT_EQ(got.rowCount, 4);
        EXPECT_EQ(got.rotation, 90);
        EXPECT_TRUE(got.displayInfo);
        EXPECT_EQ(got.zoomTargetID, "zt");
        EXPECT_FLOAT_EQ(got.zoomTargetNX, 0.25f);
        EXPECT_FLOAT_EQ(got.zoomTargetNHeight, 0.75f);
        EXPECT_FLOAT_EQ(got.contrast, -2.5f);
        EXPECT_TRUE(got.imageBackground);
        EXPECT_FLOAT_EQ(got.imageOpacity, 0.5f);
        EXPECT_EQ(got.fillMode, 1);
        EXPECT_EQ(got.streamProfile, 2);
        EXPECT_TRUE(got.fisheyeDewarpEnable);
        EXPECT_EQ(got.fisheyeViewMode, 2);
        ASSERT_EQ(got.fisheyePositions.size(), 2u);
        EXPECT_EQ(got.fisheyePositions[1].pan, -12.25);
        EXPECT_EQ(got.fisheyePositions[1].tilt, 33.5);
        EXPECT_EQ(got.fisheyePositions[1].zoom, 2.0);
        EXPECT_TRUE(got.fisheyeFileEnable);
        EXPECT_EQ(got.fisheyeFileLensType, "lens");
        EXPECT_EQ(got.fisheyeFileLocation, 2);
        EXPECT_FLOAT_EQ(got.fisheyeFileRollAngle, 12.5f);
    }
    // The tool prints NULL and an empty text alike, so the second query asks for the type. An item
    // without a parent is stored with an empty text, unlike the NULL used for group resources.
    EXPECT_EQ(db.Sql("SELECT PARENT_ID FROM T_LAYOUT_ITEM WHERE ITEM_TYPE=1;"), "");
    EXPECT_EQ(db.Sql("SELECT typeof(PARENT_ID) FROM T_LAYOUT_ITEM WHERE ITEM_TYPE=1;"), "text");
}

// Pins the stored JSON down to its indentation and the ".0" on whole numbers, then feeds the
// reader documents that are empty, broken or incomplete. None of them may throw.
TEST_F(LayoutTablesTest, PositionsJsonAsStoredAndDamagedDocuments)
{
    LayoutItem item = MakeItem("one", 0);
    item.fisheyePositions = {{0.5, 0.0, 1.0}};
    items.Save("L1", item);
    EXPECT_EQ(db.Sql("SELECT FISHEYE_VIEW_PARAM FROM T_LAYOUT_ITEM;"),
              "{\n    \"positions\": [\n        {\n            \"pan\": 0.5,\n"
              "            \"tilt\": 0.0,\n            \"zoom\": 1.0\n        }\n    ]\n}");
    item.layoutItemID = "none";
    item.fisheyePositions.clear();
    items.Save("L2", item);
    EXPECT_TRUE(Read("L2").front().fisheyePositions.empty());

    struct Case
    {
        const char* json;
        std::vector<FisheyePosition> want;
    };
    // Reading stops at the first missing key but keeps what it has: without tilt, pan stays 1 and
    // zoom remains 0 although the document has 3. The list already has its full length by then, so
    // with two entries the second stays all zero. A null counts as 0 and does not stop the
    // reading.
    const Case cases[] = {
        {"", {}},
        {"not json", {}},
        {"{}", {}},
        {"{\"positions\": [{\"pan\": 1, \"zoom\": 3}]}", {{1, 0, 0}}},
        {"{\"positions\": [{\"pan\": 1, \"zoom\": 3}, {\"pan\": 4, \"tilt\": 5, \"zoom\": 6}]}",
         {{1, 0, 0}, {0, 0, 0}}},
        {"{\"positions\": [{\"pan\": null, \"tilt\": 2, \"zoom\": 3}]}", {{0, 2, 3}}},
    };
    for (const Case& c : cases) {
        const std::vector<FisheyePosition> got = LayoutItemTable::PositionsFromJson(c.json);
        // ASSERT and not EXPECT, since the loop below indexes both lists by the same number.
        ASSERT_EQ(got.size(), c.want.size()) << c.json;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].pan, c.want[i].pan) << c.json;
            EXPECT_EQ(got[i].tilt, c.want[i].tilt) << c.json;
            EXPECT_EQ(got[i].zoom, c.want[i].zoom) << c.json;
        }
    }
}

TEST_F(LayoutTablesTest, GetAllGivesEachLayoutWhatGetGives)
{
    // Layouts saved interleaved, with documents that repeat, change and
    // come back, so the memo of the last document is exercised both ways.
    const std::vector<std::vector<FisheyePosition>> documents = {
        {}, {{1, 2, 3}}, {{1, 2, 3}}, {}, {{4, 5, 6}, {7, 8, 9}}, {{1, 2, 3}}, {}};
    // Owner of the document at the same index. Item1 and item2 carry equal documents but belong to
    // L2 and L1, so the repeat crosses a layout boundary.
    const char* owners[] = {"L1", "L2", "L1", "L3", "L1", "L2", "L2"};
    for (std::size_t i = 0; i < documents.size(); ++i) {
        LayoutItem item = MakeItem("item" + std::to_string(i), static_cast<int>(i % 5));
        item.fisheyePositions = documents[i];
        items.Save(owners[i], item);
    }
    // Turns a list into text, one line per item with its id, type-dependent fields and positions,
    // so that two lists can be compared in one step and a failure prints both.
    auto view = [](const std::list<LayoutItem>& list) {
        std::string text;
        for (const LayoutItem& item : list) {
            text += item.layoutItemID + ":" + item.channelID + item.webpageID + item.localResource + ":";
            for (const FisheyePosition& p : item.fisheyePositions)
                text += std::to_string(p.pan) + "," + std::to_string(p.tilt) + "," + std::to_string(p.zoom) + ";";
            text += "\n";
        }
        return text;
    };
    std::map<std::string, std::list<LayoutItem>> all;
    // GetAll appends to lists that are already there, so the held item must stay in front of the
    // row loaded for L3.
    all["L3"].push_back(MakeItem("held", 0));
    items.GetAll(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(view(all["L1"]), view(Read("L1")));
    EXPECT_EQ(view(all["L2"]), view(Read("L2")));
    std::list<LayoutItem> l3 = Read("L3");
    l3.push_front(MakeItem("held", 0));
    EXPECT_EQ(view(all["L3"]), view(l3));
    // Guards against the comparisons above passing because both sides are empty.
    EXPECT_EQ(view(all["L1"]).substr(0, 6), "item0:");

    LayoutItemTable emptyTable(db.database());
    db.Sql("DELETE FROM T_LAYOUT_ITEM;");
    std::map<std::string, std::list<LayoutItem>> none;
    emptyTable.GetAll(none);
    EXPECT_TRUE(none.empty());
}

// Type 5 lies just past the last known one and must not leave a row behind. Item ids are unique
// across the whole table and not per layout, so "dup" is refused under L2 as well, and the first
// row is not replaced.
TEST_F(LayoutTablesTest, UnknownTypeAndDuplicateIdAreRefused)
{
    EXPECT_THROW(items.Save("L1", MakeItem("bad", 5)), ManagementDatabaseException);
    items.Save("L1", MakeItem("dup", 0));
    EXPECT_THROW(items.Save("L2", MakeItem("dup", 0)), ManagementDatabaseException);
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_LAYOUT_ITEM;"), "1");
}

// L1 loses two items to the first removal but appears once in the set. The webpage item survives,
// though MakeItem gave it the device id "dev" as well, because that id is not stored for type 1.
TEST_F(LayoutTablesTest, CollectingRemovalsListEachLayoutOnce)
{
    items.Save("L1", MakeItem("a", 0));
    items.Save("L1", MakeItem("b", 3));
    items.Save("L2", MakeItem("c", 0));
    items.Save("L3", MakeItem("w", 1));
    std::set<std::string> touched;
    items.RemoveByParent("dev", touched);
    EXPECT_EQ(touched, (std::set<std::string>{"L1", "L2"}));
    EXPECT_EQ(db.Sql("SELECT LAYOUT_ITEM_ID FROM T_LAYOUT_ITEM;"), "w");
    touched.clear();
    items.RemoveByItem("web", touched);
    EXPECT_EQ(touched, std::set<std::string>{"L3"});
    touched.clear();
    // The rows for dev are already gone, so the call matches nothing and must leave the set empty.
    items.RemoveByParentAndItem("dev", "3", touched);
    EXPECT_TRUE(touched.empty());
    items.Save("L4", MakeItem("z", 2));
    items.RemoveByLayout("L4");
    EXPECT_EQ(db.Sql("SELECT count(*) FROM T_LAYOUT_ITEM;"), "0");
}

} // namespace
