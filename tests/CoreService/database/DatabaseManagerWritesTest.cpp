// DatabaseManager writes on real files: round trips, cascades, and the
// guarded write under failures injected with RAISE(ABORT) triggers.

#include "DatabaseManagerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

using IdList = DatabaseManager::IdList;
using UserGroupMap = DatabaseManager::UserGroupMap;
using LayoutMap = DatabaseManager::LayoutMap;
using SequenceMap = DatabaseManager::SequenceMap;

// Each test gets its own folder with the scenario rows and an open manager on it. Tests write
// through the manager and then call ExpectInStep, or look at single values through Sql.
class DatabaseManagerWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows must be in the file before Open, since the caches are filled from it. If Open
        // fails, the fatal assertion makes googletest skip the test body, so no test runs on an
        // unopened manager.
        WriteScenario(dir);
        m = MakeManager(dir);
        ASSERT_TRUE(m->Open());
    }

    // The caches hold what the tables hold, now and after a fresh load.
    void ExpectInStep(const std::string& where)
    {
        // The tables are read once and compared with two managers. The running one shows whether
        // the write updated its caches; the fresh one shows whether the stored rows load back to
        // the same data. A failed ASSERT leaves this helper only, and the calling test goes on.
        const std::string tables = Sorted(TableView(dir));
        EXPECT_EQ(CacheView(*m), tables) << where;
        auto reloaded = MakeManager(dir);
        ASSERT_TRUE(reloaded->Open()) << where;
        EXPECT_EQ(CacheView(*reloaded), tables) << where;
        // The second manager gives up the file here, so that it does not stay open beside the one
        // under test for the following writes.
        reloaded->Close();
    }

    // Runs statements through the sqlite3 tool rather than the manager's connection, so a result
    // shows what was really committed to the file.
    std::string Sql(const std::string& statements) { return Sqlite3(ManagementPath(dir), statements); }

    // Members are destroyed in reverse order. With the folder declared first, the fixture lets go
    // of its manager before the folder goes away.
    TempDir dir;
    std::shared_ptr<DatabaseManager> m;
};

// Item ids are built from the layout id and a counter, and the columns count up from 0: "lay-9"
// with 3 items gives lay-9-item-0 to lay-9-item-2 in columns 0 to 2. Saving the same layout id
// again therefore reuses item ids, which a save has to cope with. The items show channel 1 of
// dev-2, and the owner is a user id.
Layout MakeLayout(const std::string& id, const std::string& owner, int items)
{
    Layout layout;
    layout.layoutID = id;
    layout.userName = owner;
    layout.name = "Layout " + id;
    for (int i = 0; i < items; ++i) {
        LayoutItem item;
        item.layoutItemID = id + "-item-" + std::to_string(i);
        item.itemType = 0;
        item.deviceID = "dev-2";
        item.channelID = "1";
        item.column = i;
        layout.items.push_back(item);
    }
    return layout;
}

TEST_F(DatabaseManagerWritesTest, SavesRoundTrip)
{
    // The writes run from top to bottom on one manager, so later entries see what earlier ones
    // stored. Each lambda reads the caches when it runs, not when the table is built. An entry
    // that relies on another, such as the second save of lay-9, must stay below it.
    const std::pair<const char*, std::function<ErrorCode()>> writes[] = {
        {"SaveUser new", [&] {
             User u;
             u.userID = "u-new";
             u.loginID = "newbie";
             u.password = "digest";
             u.userGroupID = "g-ops";
             return m->SaveUser(u);
         }},
        {"SaveUser update", [&] {
             // Changing a copy of the cached user keeps its other fields, so the save has to
             // replace an existing row instead of adding one.
             User u = m->GetUsers().at("u-ops2");
             u.name = "Renamed";
             return m->SaveUser(u);
         }},
        {"SaveUserGroup", [&] {
             UserGroup g = m->GetUserGroups().at("g-ops");
             // The new resources differ from the stored ones in each kind: dev-2 goes, web-1 gives
             // way to web-2, and the layouts are dropped. Old rows that survived the save would
             // show up as extra resource lines.
             g.resources->devices = {{"dev-1", {"1", "2"}}};
             g.resources->webpages = {"web-2"};
             g.resources->layouts.clear();
             return m->SaveUserGroup(g);
         }},
        {"SaveGroup", [&] {
             Group g = m->GetGroups().at("grp-D");
             g.name = "D renamed";
             return m->SaveGroup(g);
         }},
        {"SaveLayout 3 items", [&] { return m->SaveLayout(MakeLayout("lay-9", "u-ops2", 3)); }},
        {"SaveLayout 1 item", [&] { return m->SaveLayout(MakeLayout("lay-9", "u-ops2", 1)); }},
        {"SaveSequenceLayout", [&] {
             // The shorter list checks that a save also removes the row of an item that is no
             // longer in the sequence.
             SequenceLayout s = m->GetSequenceLayouts().at("seq-1");
             s.items.pop_front();
             s.name = "Shorter tour";
             return m->SaveSequenceLayout(s);
         }},
        {"SaveWebpage", [&] {
             Webpage w;
             w.webpageID = "web-3";
             w.name = "Status";
             w.url = "https://example.com/status";
             return m->SaveWebpage(w);
         }},
        {"SaveDevice", [&] {
             // The copy of dev-2 gets a new id, and its channels are built anew because each
             // channel carries its device id as well. This adds a device together with its channel
             // rows in one save.
             Device d = m->GetDevices().at("dev-2");
             d.deviceID = "dev-3";
             d.name = "Gate";
             d.channels.clear();
             for (const char* id : {"1", "2"}) {
                 DeviceChannel c;
                 c.deviceID = "dev-3";
                 c.channelID = id;
                 c.name = std::string("Gate ") + id;
                 c.use = true;
                 d.channels[id] = c;
             }
             return m->SaveDevice(d);
         }},
        {"SaveBookmark", [&] {
             Bookmark b;
             b.bookmarkID = "bm-9";
             b.deviceID = "dev-2";
             b.channelID = "1";
             b.name = "later";
             b.startTime = 7000;
             b.endTime = 8000;
             return m->SaveBookmark(b);
         }},
        {"SaveEventRule", [&] {
             EventRule r;
             r.eventRuleID = "rule-2";
             r.name = "Motion";
             r.isEnabled = true;
             r.scheduleID = "sched-1";
             r.waitingTime = 30;
             return m->SaveEventRule(r);
         }},
        {"SaveEventSchedule", [&] { return m->SaveEventSchedule({"sched-2", "Nights", std::string(168, '0')}); }},
        {"SaveCloudInformation", [&] { return m->SaveCloudInformation({"cloud-1", "someone", "pw"}); }},
        {"UpdateStatistics", [&] {
             // Starting from the cached statistics keeps the machine id, so the change applies to
             // the existing record.
             Statistics s = m->GetStatistics();
             s.executionCount = 12;
             s.executionMinutes = 345;
             return m->UpdateStatistics(s);
         }},
    };
    // Comparing after each write, not once at the end, makes the name in the message point to the
    // first write that put caches and tables out of step.
    for (const auto& [name, write] : writes) {
        EXPECT_EQ(write(), ErrorCode::Success) << name;
        ExpectInStep(name);
    }
    // lay-9 was saved with three items and then with one. A count of 1 shows that the second save
    // removed the two surplus rows.
    EXPECT_EQ(Sql("SELECT count(*) FROM T_LAYOUT_ITEM WHERE LAYOUT_ID='lay-9';"), "1");
}

// The statements of a layout save are kept prepared between saves: every
// save still writes every item of its own layout, also after a save that
// failed half-way and after the file was closed and opened again.
TEST_F(DatabaseManagerWritesTest, KeptLayoutStatementsWriteEveryItemOfEverySave)
{
    // Lists the stored items of a layout as "id:column" pairs in column order, read from the file.
    // The inner SELECT sorts the rows before they are joined, so the expected strings can be
    // written out in full.
    auto items = [&](const std::string& layoutID) {
        return Sql("SELECT group_concat(LAYOUT_ITEM_ID || ':' || [COLUMN], ',') FROM "
                   "(SELECT * FROM T_LAYOUT_ITEM WHERE LAYOUT_ID='" + layoutID + "' ORDER BY [COLUMN]);");
    };
    // One save with its expected result. After it, the items of the named layout must equal the
    // given text, also when the save was expected to fail.
    struct Step
    {
        const char* what;
        std::function<ErrorCode()> save;
        ErrorCode result;
        const char* layoutID;
        const char* items; // of layoutID after the step
    };
    // The item ids are lay-b-item-0, lay-b-item-1 and again lay-b-item-0, so two inserts succeed
    // before the third fails. The stored lay-b belongs to u-ops1 while this one names u-ops2, so a
    // layout row left behind by the failed save would differ from the cached one.
    Layout twice = MakeLayout("lay-b", "u-ops2", 2);
    twice.items.push_back(twice.items.front()); // the same item id twice: the INSERT fails on it
    const Step steps[] = {
        {"three items", [&] { return m->SaveLayout(MakeLayout("lay-a", "u-ops1", 3)); }, ErrorCode::Success,
         "lay-a", "lay-a-item-0:0,lay-a-item-1:1,lay-a-item-2:2"},
        {"another layout", [&] { return m->SaveLayout(MakeLayout("lay-b", "u-ops1", 2)); }, ErrorCode::Success,
         "lay-b", "lay-b-item-0:0,lay-b-item-1:1"},
        {"the first again, four items", [&] { return m->SaveLayout(MakeLayout("lay-a", "u-ops1", 4)); },
         ErrorCode::Success, "lay-a", "lay-a-item-0:0,lay-a-item-1:1,lay-a-item-2:2,lay-a-item-3:3"},
        {"a save that fails on its third item", [&] { return m->SaveLayout(twice); },
         ErrorCode::ManagementDatabaseError, "lay-b", "lay-b-item-0:0,lay-b-item-1:1"},
        {"after the failure", [&] { return m->SaveLayout(MakeLayout("lay-b", "u-ops1", 3)); }, ErrorCode::Success,
         "lay-b", "lay-b-item-0:0,lay-b-item-1:1,lay-b-item-2:2"},
        {"after a close and an open", [&] {
             // In SQLite a prepared statement belongs to the connection it was prepared on. After
             // Close the kept ones cannot be used again, and the next save must prepare them anew
             // on the new connection.
             m->Close();
             if (!m->Open())
                 return ErrorCode::ManagementDatabaseError;
             return m->SaveLayout(MakeLayout("lay-a", "u-ops1", 1));
         },
         ErrorCode::Success, "lay-a", "lay-a-item-0:0"},
    };
    // The order matters: the failing step needs the two items of lay-b stored before it, and the
    // step after it shows that the kept statements still work once an insert has failed.
    for (const Step& step : steps) {
        EXPECT_EQ(step.save(), step.result) << step.what;
        EXPECT_EQ(items(step.layoutID), step.items) << step.what;
        ExpectInStep(step.what);
    }
    // The last step saved lay-a, so lay-b must still have the three items from the step before,
    // both through the reopening and through a save of another layout.
    EXPECT_EQ(items("lay-b"), "lay-b-item-0:0,lay-b-item-1:1,lay-b-item-2:2");
}

// SaveDevices writes the device row and leaves T_CHANNEL alone, while the cached device is
// replaced by the one passed in. Here that leaves no cached channels beside two stored ones. The
// two views differ on purpose after this, so ExpectInStep is not called.
TEST_F(DatabaseManagerWritesTest, SaveDevicesKeepsChannelRows)
{
    Device d = m->GetDevices().at("dev-1");
    d.channels.clear();
    d.connectionInfo.host = "192.0.2.99";
    EXPECT_EQ(m->SaveDevices({d}), ErrorCode::Success);
    EXPECT_TRUE(m->GetDevices().at("dev-1").channels.empty());
    EXPECT_EQ(Sql("SELECT HOST FROM T_DEVICE WHERE DEVICE_ID='dev-1';"), "192.0.2.99");
    EXPECT_EQ(Sql("SELECT count(*) FROM T_CHANNEL WHERE DEVICE_ID='dev-1';"), "2");
}

// The e-mail and LDAP tables are meant to hold a single row, so saving has to replace what is
// there and not add to it.
TEST_F(DatabaseManagerWritesTest, SingleRowSettings)
{
    auto first = std::make_shared<EventEmail>();
    first->sender = "first@example.com";
    auto second = std::make_shared<EventEmail>();
    second->sender = "second@example.com";
    second->password = "smtp-secret";
    EXPECT_EQ(m->SaveEventEmail(first), ErrorCode::Success);
    EXPECT_EQ(m->SaveEventEmail(second), ErrorCode::Success);
    EXPECT_EQ(Sql("SELECT SENDER FROM T_EMAIL;"), "second@example.com");
    // Comparing shared pointers compares addresses: the manager keeps the very object it was
    // given, not a copy. Changing that object after the save would change the cached settings too.
    EXPECT_EQ(m->GetEventEmail(), second);
    // hex() turns the stored bytes into digits that can be searched as text. A position of 0 would
    // mean that the stored value begins with the digits given.
    EXPECT_NE(Sql("SELECT hex(PASSWORD) FROM T_EMAIL;").find("736D74702D736563726574"), 0u);
    ExpectInStep("SaveEventEmail");
    EXPECT_EQ(m->RemoveEventEmail(), ErrorCode::Success);
    // Removing settings that are already gone counts as success.
    EXPECT_EQ(m->RemoveEventEmail(), ErrorCode::Success);
    EXPECT_EQ(Sql("SELECT count(*) FROM T_EMAIL;"), "0");
    // After a removal the getter still returns an object, with an empty sender, so callers may
    // read it without a null check here.
    EXPECT_TRUE(m->GetEventEmail()->sender.empty());

    // A second LDAP row is slipped in behind the manager's back. The update has to clear both
    // rows, or the SELECT below would return more than one line.
    Sql("INSERT INTO T_LDAP VALUES('ldap://second','','','');");
    EXPECT_EQ(m->UpdateLdapSetting({"ldaps://new", "cn=root", "pw", "dc=new", "(cn=%s)"}), ErrorCode::Success);
    // The structure has five values but the row has four columns: the third value, the password,
    // is not stored in this table.
    EXPECT_EQ(Sql("SELECT * FROM T_LDAP;"), "ldaps://new|cn=root|dc=new|(cn=%s)");
    ExpectInStep("UpdateLdapSetting");
}

TEST_F(DatabaseManagerWritesTest, RemoveUsersTakesTheirLayoutsAndSequences)
{
    // The removal reports through these lists which dependent objects went with the users, so that
    // a caller can learn of ids it did not name.
    IdList layouts, sequences;
    // An unknown user id in the request is passed over and does not make the call fail. The layout
    // and sequences of u-admin are not reported, because that user stays.
    EXPECT_EQ(m->RemoveUsers({"u-ops1", "u-unknown"}, layouts, sequences), ErrorCode::Success);
    EXPECT_EQ(layouts, (IdList{"lay-1", "lay-2"}));
    EXPECT_EQ(sequences, (IdList{"seq-1"}));
    // The user group still lists the removed layout as a resource.
    EXPECT_EQ(m->GetUserGroups().at("g-ops").resources->layouts, (IdList{"lay-1", "lay-3"}));
    ExpectInStep("RemoveUsers");
}

TEST_F(DatabaseManagerWritesTest, RemoveUserGroupsTakesTheirUsers)
{
    // Removing the group runs down a chain: its three users go, and with them the layouts and the
    // sequence of u-ops1. The other two users own none.
    IdList users, layouts, sequences;
    EXPECT_EQ(m->RemoveUserGroups({"g-ops"}, users, layouts, sequences), ErrorCode::Success);
    EXPECT_EQ(users, (IdList{"u-ops1", "u-ops2", "u-ldap"}));
    EXPECT_EQ(layouts, (IdList{"lay-1", "lay-2"}));
    EXPECT_EQ(sequences, (IdList{"seq-1"}));
    // Of the four scenario users only u-admin is in another group and stays.
    EXPECT_EQ(m->GetUsers().size(), 1u);
    // The scenario gives resources to g-ops alone, so removing that group must leave the table
    // empty.
    EXPECT_EQ(Sql("SELECT count(*) FROM T_USER_GROUP_RESOURCE;"), "0");
    ExpectInStep("RemoveUserGroups");
}

TEST_F(DatabaseManagerWritesTest, RemoveGroupsBottomUpWithoutStaleMappings)
{
    // The tree is A over B over C, and the request names A and B. C goes too as a descendant, and
    // B is listed once although it is both named and below A. Children come before their parents
    // in the result.
    IdList removed;
    DatabaseManager::MappingsOut mappings;
    EXPECT_EQ(m->RemoveGroups({"grp-A", "grp-B"}, removed, mappings), ErrorCode::Success);
    EXPECT_EQ(removed, (IdList{"grp-C", "grp-B", "grp-A"}));
    // The mappings of the removed groups are reported per group, including those of C, which the
    // caller did not name.
    EXPECT_EQ(mappings, (DatabaseManager::MappingsOut{
                            {"grp-A", {"dev-1_1"}}, {"grp-B", {"web-1"}}, {"grp-C", {"dev-1_2"}}}));
    // Only the mapping of the untouched group D may remain in the reverse lookup; ids from A, B
    // and C must be gone from it.
    EXPECT_EQ(m->GetChannelGroups(), (std::map<std::string, std::string>{{"dev-2_1", "grp-D"}}));
    ExpectInStep("RemoveGroups");
}

TEST_F(DatabaseManagerWritesTest, GroupMappingMovesAndRemovals)
{
    // Two refused calls and two calls with nothing to do follow. An unknown group is an invalid
    // request, an empty id list is a success, and none of the four may change a row. Both texts
    // come from TableView, so they are compared without sorting.
    const std::string before = TableView(dir);
    EXPECT_EQ(m->RemoveGroupMapping("grp-none", {"dev-1_1"}), ErrorCode::InvalidRequest);
    EXPECT_EQ(m->UpdateGroupMapping("grp-A", "grp-none", {"dev-1_1"}), ErrorCode::InvalidRequest);
    EXPECT_EQ(m->RemoveGroupMapping("grp-A", {}), ErrorCode::Success);
    EXPECT_EQ(m->UpdateGroupMapping("grp-A", "grp-B", {}), ErrorCode::Success);
    EXPECT_EQ(TableView(dir), before);

    // Moves the web page from B to D; the later steps of this test rely on it being in D.
    EXPECT_EQ(m->UpdateGroupMapping("grp-B", "grp-D", {"web-1"}), ErrorCode::Success);
    EXPECT_EQ(m->GetChannelGroups().at("web-1"), "grp-D");
    ExpectInStep("UpdateGroupMapping");

    // Removing an id from a group that does not hold it leaves its mapping
    // in the group that does.
    EXPECT_EQ(m->RemoveGroupMapping("grp-A", {"web-1", "dev-1_1"}), ErrorCode::Success);
    // grp-A was asked to give up web-1 but does not hold it, so the entry must still point to D
    // after that call.
    EXPECT_EQ(m->GetChannelGroups().at("web-1"), "grp-D");
    EXPECT_EQ(m->GetChannelGroups().count("dev-1_1"), 0u);
    ExpectInStep("RemoveGroupMapping");

    UserGroupMap groups;
    LayoutMap layouts;
    DatabaseManager::MappingsOut mappings;
    // Besides removing the page, the call returns the user groups and layouts it changed, in their
    // new state, and the mappings it removed.
    EXPECT_EQ(m->RemoveWebpages({"web-1"}, groups, layouts, mappings), ErrorCode::Success);
    // The page is reported under D because of the move above; the scenario had it in B.
    EXPECT_EQ(mappings, (DatabaseManager::MappingsOut{{"grp-D", {"web-1"}}}));
    // The count is asserted first because at() would throw on a missing key and end the test with
    // a less useful message.
    ASSERT_EQ(groups.count("g-ops"), 1u);
    EXPECT_TRUE(groups.at("g-ops").resources->webpages.empty());
    ASSERT_EQ(layouts.count("lay-1"), 1u);
    // lay-1 had a channel item and the web page item, and the channel item must stay.
    EXPECT_EQ(layouts.at("lay-1").items.size(), 1u);
    EXPECT_EQ(m->GetGroups().at("grp-D").mappings.count("web-1"), 0u);
    ExpectInStep("RemoveWebpages");
}

// web-2 is in no group, layout or resource list of the scenario. The three results must stay
// empty, with no untouched object reported as changed.
TEST_F(DatabaseManagerWritesTest, RemoveWebpageInNoGroup)
{
    UserGroupMap groups;
    LayoutMap layouts;
    DatabaseManager::MappingsOut mappings;
    EXPECT_EQ(m->RemoveWebpages({"web-2"}, groups, layouts, mappings), ErrorCode::Success);
    EXPECT_TRUE(mappings.empty());
    EXPECT_TRUE(groups.empty());
    EXPECT_TRUE(layouts.empty());
    ExpectInStep("RemoveWebpages");
}

// Removing a layout directly also takes it out of sequences and user group resources, unlike
// RemoveUsers, which leaves the resource list alone.
TEST_F(DatabaseManagerWritesTest, RemoveLayoutsRefreshesSequencesAndGroups)
{
    SequenceMap sequences;
    UserGroupMap groups;
    EXPECT_EQ(m->RemoveLayouts({"lay-1"}, sequences, groups), ErrorCode::Success);
    // seq-1 showed lay-1 and then lay-2. It is kept with its one remaining item and reported as
    // changed.
    ASSERT_EQ(sequences.count("seq-1"), 1u);
    ASSERT_EQ(sequences.at("seq-1").items.size(), 1u);
    EXPECT_EQ(sequences.at("seq-1").items.front().layoutID, "lay-2");
    ASSERT_EQ(groups.count("g-ops"), 1u);
    EXPECT_EQ(groups.at("g-ops").resources->layouts, (IdList{"lay-3"}));
    ExpectInStep("RemoveLayouts");
}

TEST_F(DatabaseManagerWritesTest, RemoveDevicesCascades)
{
    // The latest status is kept in memory, so a value is set here to give the removal something to
    // clear.
    m->UpdateDeviceLatestStatus("dev-1", "alarm", 1);
    UserGroupMap groups;
    LayoutMap layouts;
    IdList bookmarks;
    EXPECT_EQ(m->RemoveDevices({"dev-1"}, groups, layouts, bookmarks), ErrorCode::Success);
    // Mapping ids start with the device id, so both dev-1 entries must go, while the web page and
    // the channel of dev-2 stay.
    EXPECT_EQ(Sql("SELECT group_concat(CHANNEL_ID) FROM T_GROUP_MAPPING;"), "web-1,dev-2_1");
    ASSERT_EQ(groups.count("g-ops"), 1u);
    EXPECT_EQ(groups.at("g-ops").resources->devices,
              (std::map<std::string, std::set<std::string>>{{"dev-2", {"1"}}}));
    // lay-1 and lay-3 show channels of dev-1 and are reported. lay-2 shows dev-2 only and must not
    // be.
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts.at("lay-1").items.size(), 1u);
    // A layout that loses its last item is kept and reported empty; it is not removed.
    EXPECT_TRUE(layouts.at("lay-3").items.empty());
    EXPECT_EQ(bookmarks, (IdList{"bm-1", "bm-2"}));
    EXPECT_EQ(m->GetDeviceLatestStatuses().count("dev-1"), 0u);
    EXPECT_TRUE(m->GetGroups().at("grp-A").mappings.empty());
    ExpectInStep("RemoveDevices");

    // dev-1 is already gone and is passed over without an error. A new list is used so that it
    // shows what this call alone reports.
    IdList more;
    EXPECT_EQ(m->RemoveDevices({"dev-2", "dev-1"}, groups, layouts, more), ErrorCode::Success);
    EXPECT_EQ(more, (IdList{"bm-3"}));
    ExpectInStep("RemoveDevices again");
}

TEST_F(DatabaseManagerWritesTest, RemoveTwoDevicesReportsEveryBookmarkOnce)
{
    UserGroupMap groups;
    LayoutMap layouts;
    IdList bookmarks;
    EXPECT_EQ(m->RemoveDevices({"dev-2", "dev-1"}, groups, layouts, bookmarks), ErrorCode::Success);
    // The bookmarks follow the order of the devices in the request: bm-3 of dev-2 first, then the
    // two of dev-1. Each appears once although two devices are handled in one call.
    EXPECT_EQ(bookmarks, (IdList{"bm-3", "bm-1", "bm-2"}));
    EXPECT_TRUE(m->GetBookmarks().empty());
    ExpectInStep("RemoveDevices");
}

TEST_F(DatabaseManagerWritesTest, SaveChannelsTakingAChannelOutOfUse)
{
    // This channel is in use in the scenario, so the save switches it off. That has the effects of
    // a removal on what refers to it: bookmark bm-2, the mapping dev-1_2 and the item in lay-3.
    DeviceChannel off = m->GetDevices().at("dev-1").channels.at("2");
    off.use = false;
    off.name = "Yard (off)";
    // A channel of a device that the manager does not have. It must be left out without failing
    // the call, and no row may be written for it.
    DeviceChannel stranger;
    stranger.deviceID = "dev-9";
    stranger.channelID = "1";
    stranger.use = true;
    UserGroupMap groups;
    LayoutMap layouts;
    IdList bookmarks;
    EXPECT_EQ(m->SaveChannels({off, stranger}, groups, layouts, bookmarks), ErrorCode::Success);
    EXPECT_EQ(bookmarks, (IdList{"bm-2"}));
    // The row of the switched-off channel is kept with its new name; only the references to it are
    // removed. The query joins the use flag and the name, hence "0Yard (off)".
    EXPECT_EQ(Sql("SELECT USE||NAME FROM T_CHANNEL WHERE DEVICE_ID='dev-1' AND CHANNEL_ID='2';"), "0Yard (off)");
    EXPECT_EQ(Sql("SELECT count(*) FROM T_CHANNEL WHERE DEVICE_ID='dev-9';"), "0");
    EXPECT_EQ(Sql("SELECT count(*) FROM T_GROUP_MAPPING WHERE CHANNEL_ID='dev-1_2';"), "0");
    EXPECT_EQ(m->GetChannelGroups().count("dev-1_2"), 0u);
    ASSERT_EQ(layouts.count("lay-3"), 1u);
    EXPECT_TRUE(layouts.at("lay-3").items.empty());
    ExpectInStep("SaveChannels");
}

// Every write, with a statement made to fail part-way: 8, and the caches,
// the run-time state and the tables exactly as before.
TEST(DatabaseManagerFailureTest, FailedWriteChangesNothing)
{
    using Outs = std::function<bool()>; // true when every out-collection is empty
    // The table and the operation say which statement the trigger makes fail. The write must touch
    // at least one such row, because SQLite fires triggers per row: without a match nothing fails,
    // and the case reports an unexpected success.
    struct Case
    {
        const char* name;
        const char* table;
        const char* operation;
        // Makes the call and sets the second argument to a check of its out-collections. The check
        // must be set before the call, as the loop runs it afterwards.
        std::function<ErrorCode(DatabaseManager&, Outs&)> write;
    };
    // Used by writes that have no out-collections, so the loop can treat the cases alike.
    auto none = [] { return true; };
    // Saves name INSERT even where the row exists, as with u-ops1 here, because the trigger must
    // match the statement the save runs. Where a removal cascades, the trigger often sits on a
    // dependent table, so that the failure falls within the chain of deletes. A new write should
    // get a case here with scenario data that reaches its trigger.
    const Case cases[] = {
        {"SaveUser", "T_USER", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             User u = m.GetUsers().at("u-ops1");
             u.name = "x";
             return m.SaveUser(u);
         }},
        {"RemoveUsers", "T_SEQUENCE_ITEM", "DELETE", [](DatabaseManager& m, Outs& o) {
             // The lists are shared with the check, which runs after this lambda has returned;
             // plain local lists would be gone by then.
             auto l = std::make_shared<IdList>(), s = std::make_shared<IdList>();
             o = [l, s] { return l->empty() && s->empty(); };
             return m.RemoveUsers({"u-ops1"}, *l, *s);
         }},
        {"SaveUserGroup", "T_USER_GROUP_RESOURCE", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             UserGroup g = m.GetUserGroups().at("g-ops");
             g.name = "changed";
             return m.SaveUserGroup(g);
         }},
        {"RemoveUserGroups", "T_SEQUENCE_ITEM", "DELETE", [](DatabaseManager& m, Outs& o) {
             auto u = std::make_shared<IdList>(), l = std::make_shared<IdList>(), s = std::make_shared<IdList>();
             o = [u, l, s] { return u->empty() && l->empty() && s->empty(); };
             return m.RemoveUserGroups({"g-ops"}, *u, *l, *s);
         }},
        {"SaveGroup", "T_GROUP", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.SaveGroup({"grp-E", "E", "grp-A", {}});
         }},
        {"RemoveGroups", "T_GROUP_MAPPING", "DELETE", [](DatabaseManager& m, Outs& o) {
             // grp-A has a mapping and child groups, so a delete from the mapping table is sure to
             // meet a row.
             auto r = std::make_shared<IdList>();
             auto mo = std::make_shared<DatabaseManager::MappingsOut>();
             o = [r, mo] { return r->empty() && mo->empty(); };
             return m.RemoveGroups({"grp-A"}, *r, *mo);
         }},
        {"RemoveGroupMapping", "T_GROUP_MAPPING", "DELETE", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.RemoveGroupMapping("grp-A", {"dev-1_1"});
         }},
        {"UpdateGroupMapping", "T_GROUP_MAPPING", "UPDATE", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.UpdateGroupMapping("grp-A", "grp-D", {"dev-1_1"});
         }},
        {"AddGroupMapping", "T_GROUP_MAPPING", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.AddGroupMapping("grp-A", {{"web-2", 1}});
         }},
        {"SaveLayout", "T_LAYOUT_ITEM", "INSERT", [&](DatabaseManager& m, Outs& o) {
             // lay-1 already has two items in the scenario. Saving other items in their place
             // checks that the old ones are back after the failure.
             o = none;
             return m.SaveLayout(MakeLayout("lay-1", "u-ops1", 2));
         }},
        {"RemoveLayouts", "T_SEQUENCE_ITEM", "DELETE", [](DatabaseManager& m, Outs& o) {
             auto s = std::make_shared<SequenceMap>();
             auto g = std::make_shared<UserGroupMap>();
             o = [s, g] { return s->empty() && g->empty(); };
             return m.RemoveLayouts({"lay-1"}, *s, *g);
         }},
        {"SaveSequenceLayout", "T_SEQUENCE_ITEM", "INSERT", [&](DatabaseManager& m, Outs& o) {
             // The sequence is saved unchanged; its items are still inserted again, which is what
             // fires the trigger.
             o = none;
             return m.SaveSequenceLayout(m.GetSequenceLayouts().at("seq-1"));
         }},
        {"RemoveSequenceLayouts", "T_SEQUENCE", "DELETE", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.RemoveSequenceLayouts({"seq-1"});
         }},
        {"SaveWebpage", "T_WEBPAGE", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.SaveWebpage({"web-3", "n", "u", false, "", ""});
         }},
        {"RemoveWebpages", "T_USER_GROUP_RESOURCE", "DELETE", [](DatabaseManager& m, Outs& o) {
             auto g = std::make_shared<UserGroupMap>();
             auto l = std::make_shared<LayoutMap>();
             auto mo = std::make_shared<DatabaseManager::MappingsOut>();
             o = [g, l, mo] { return g->empty() && l->empty() && mo->empty(); };
             return m.RemoveWebpages({"web-1"}, *g, *l, *mo);
         }},
        {"RemoveDevices", "T_BOOKMARK", "DELETE", [](DatabaseManager& m, Outs& o) {
             // dev-1 has two bookmarks, and also mappings, resources and layout items, so a partly
             // finished cascade would show in several views.
             auto g = std::make_shared<UserGroupMap>();
             auto l = std::make_shared<LayoutMap>();
             auto b = std::make_shared<IdList>();
             o = [g, l, b] { return g->empty() && l->empty() && b->empty(); };
             return m.RemoveDevices({"dev-1"}, *g, *l, *b);
         }},
        {"SaveDevice", "T_CHANNEL", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             Device d = m.GetDevices().at("dev-1");
             d.name = "changed";
             return m.SaveDevice(d);
         }},
        {"SaveDevices", "T_DEVICE", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             // Clearing the channels makes an early cache update visible: had the failed save
             // replaced the cached device, its channel lines would be missing from the view.
             Device d = m.GetDevices().at("dev-1");
             d.channels.clear();
             return m.SaveDevices({d});
         }},
        {"SaveChannels", "T_GROUP_MAPPING", "DELETE", [](DatabaseManager& m, Outs& o) {
             auto g = std::make_shared<UserGroupMap>();
             auto l = std::make_shared<LayoutMap>();
             auto b = std::make_shared<IdList>();
             o = [g, l, b] { return g->empty() && l->empty() && b->empty(); };
             // Channel 1 of dev-1 is mapped in grp-A, so taking it out of use has to delete that
             // mapping, and there the trigger fires.
             DeviceChannel c = m.GetDevices().at("dev-1").channels.at("1");
             c.use = false;
             return m.SaveChannels({c}, *g, *l, *b);
         }},
        {"SaveBookmark", "T_BOOKMARK", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.SaveBookmark(m.GetBookmarks().at("bm-1"));
         }},
        {"RemoveBookmarks", "T_BOOKMARK", "DELETE", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.RemoveBookmarks({"bm-3", "bm-1"});
         }},
        {"SaveEventRule", "T_EVENT_RULE", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.SaveEventRule(m.GetEventRules().at("rule-1"));
         }},
        {"RemoveEventRules", "T_EVENT_RULE", "DELETE", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.RemoveEventRules({"rule-1"});
         }},
        {"SaveEventSchedule", "T_EVENT_SCHEDULE", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.SaveEventSchedule({"sched-1", "changed", "0"});
         }},
        {"RemoveEventSchedules", "T_EVENT_SCHEDULE", "DELETE", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.RemoveEventSchedules({"sched-1"});
         }},
        {"SaveEventEmail", "T_EMAIL", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             // A new object is passed in. After the failure the getter must still give the old
             // settings, sender and password included, which RuntimeView checks.
             auto e = std::make_shared<EventEmail>();
             e->sender = "new@example.com";
             return m.SaveEventEmail(e);
         }},
        {"RemoveEventEmail", "T_EMAIL", "DELETE", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.RemoveEventEmail();
         }},
        {"UpdateLdapSetting", "T_LDAP", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.UpdateLdapSetting({"ldap://other", "", "", "", ""});
         }},
        {"UpdateStatistics", "T_STATISTICS", "UPDATE", [&](DatabaseManager& m, Outs& o) {
             o = none;
             Statistics s = m.GetStatistics();
             s.executionCount = 99;
             return m.UpdateStatistics(s);
         }},
        {"SaveCloudInformation", "T_CLOUD", "INSERT", [&](DatabaseManager& m, Outs& o) {
             o = none;
             return m.SaveCloudInformation({"cloud-9", "x", "y"});
         }},
    };
    // Each case gets a new folder and manager, so neither its trigger nor its changes can affect
    // the next one.
    for (const Case& c : cases) {
        TempDir dir;
        WriteScenario(dir);
        auto m = MakeManager(dir);
        ASSERT_TRUE(m->Open());
        // Profile and status values are set in memory first; without them RuntimeView would have
        // little to compare for these caches.
        m->SaveDeviceProfileInfo({"dev-1", {{"1", {{"1", {}}}}}});
        m->UpdateDeviceLatestStatus("dev-1", "alarm", 1);
        // The trigger is added after Open, so loading is not affected. It is an ordinary trigger
        // stored in the file, because a temporary one would exist only on the connection that made
        // it and the manager would not meet it.
        Sqlite3(ManagementPath(dir), std::string("CREATE TRIGGER inject BEFORE ") + c.operation + " ON " + c.table +
                                         " BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
        // Both texts are taken after the setup above and directly before the write, so a
        // difference can come from the write alone.
        const std::string caches = CacheView(*m) + RuntimeView(*m);
        const std::string tables = TableView(dir);
        Outs outsEmpty;
        // RAISE(ABORT) undoes the failing statement but keeps the transaction and its earlier
        // statements. Getting the old tables back therefore depends on the manager rolling back.
        EXPECT_EQ(c.write(*m, outsEmpty), ErrorCode::ManagementDatabaseError) << c.name;
        EXPECT_EQ(CacheView(*m) + RuntimeView(*m), caches) << c.name;
        EXPECT_EQ(TableView(dir), tables) << c.name;
        // The check exists only once the write has set it; calling the empty function before that
        // would throw.
        EXPECT_TRUE(outsEmpty()) << c.name;
        // The connection is usable afterwards: no transaction left open.
        Sqlite3(ManagementPath(dir), "DROP TRIGGER inject;");
        // The trigger has to go first, or the case that blocks inserts into T_BOOKMARK would fail
        // here too. Saving an existing bookmark unchanged is enough to show that a new write can
        // start and commit.
        EXPECT_EQ(m->SaveBookmark(m->GetBookmarks().at("bm-2")), ErrorCode::Success) << c.name;
    }
}

// The user id is new, but the login id belongs to u-ops1. The caller gets a result of its own for
// this, not the general database error, and the user must not appear in the caches.
TEST_F(DatabaseManagerWritesTest, DuplicateLoginIdIsAlreadyRegistered)
{
    const std::string caches = CacheView(*m);
    User u;
    u.userID = "u-other";
    u.loginID = "ops1";
    u.password = "digest";
    EXPECT_EQ(m->SaveUser(u), ErrorCode::AlreadyRegistered);
    EXPECT_EQ(CacheView(*m), caches);
    ExpectInStep("SaveUser duplicate");
}

TEST_F(DatabaseManagerWritesTest, UserGroupWithoutResourcesIsRefused)
{
    // A group without a resource object is refused as an invalid request, and the tables must stay
    // as they were. An object with empty lists is different: it is how a group with no resources
    // is saved.
    UserGroup g = m->GetUserGroups().at("g-ops");
    g.resources.reset();
    const std::string tables = TableView(dir);
    EXPECT_EQ(m->SaveUserGroup(g), ErrorCode::InvalidRequest);
    EXPECT_EQ(TableView(dir), tables);
}

} // namespace
