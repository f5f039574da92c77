// The strand bodies of layouts, sequences, web pages, groups, bookmarks,
// event settings and channel settings: the caller is answered first, the
// follow-on events come in the receivers' order, and a failed operation
// publishes nothing. The database is a real SQLite file; the scenario rows
// are those of the database tests (web page web-1 granted to g-ops, shown
// in lay-1 and mapped in grp-B; sequence seq-1 showing lay-1 and lay-2 ...).

#include "Handlers/HandlersTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneTest;
using namespace Corvane;
using namespace Corvane::Core;

namespace {

using Steps = std::vector<std::string>;

// Adds nothing to the fixture; it gives these tests their own suite name while they use the
// inherited m_core, m_dir and recording helpers.
class LayoutHandlersTest : public CoreHandlersFixture
{
};

// Makes a statement of the given table fail from now on, as a database
// that refuses the write would.
void BreakTable(const TempDir& dir, const std::string& table)
{
    // The rows survive under the new name, but a statement naming the old table finds no such
    // table. Other tables stay usable, so the failure is limited to operations that touch this
    // one. The name goes into the SQL unquoted and must be a plain identifier.
    Sqlite3(ManagementPath(dir), "ALTER TABLE " + table + " RENAME TO " + table + "_GONE;");
}

// Builds a minimal layout whose name follows from its id: "lay-new" becomes "Wall lay-new". That
// lets a test check that the event carries the layout that was sent.
std::shared_ptr<SaveLayoutRequest> LayoutRequest(const std::string& id)
{
    auto request = std::make_shared<SaveLayoutRequest>();
    request->layout.layoutID = id;
    request->layout.userName = "u-admin";
    request->layout.name = "Wall " + id;
    return request;
}

} // namespace

TEST_F(LayoutHandlersTest, SaveLayoutAnswersBeforeItsEventAndAFailedSavePublishesNothing)
{
    // This test brings its own layouts. Those that rely on scenario rows such as web-1 or seq-1
    // pass true instead.
    StartCore(false);

    m_core->SaveLayout(LayoutRequest("lay-new"), Recorder());
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:SaveLayoutEvent"}));
    auto saved = EventsOf<SaveLayoutEvent>();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->layout.layoutID, "lay-new");
    EXPECT_EQ(saved[0]->layout.name, "Wall lay-new");

    BreakTable(m_dir, "T_LAYOUT");
    m_core->SaveLayout(LayoutRequest("lay-other"), Recorder());
    // Happened returns the whole log since the start, so the first save's two entries are still in
    // front. The refused save adds just "reply:8", and the event count below stays at one.
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:SaveLayoutEvent", "reply:8"}));
    EXPECT_EQ(EventsOf<SaveLayoutEvent>().size(), 1u);
}

TEST_F(LayoutHandlersTest, RemoveWebpagesPublishesWhatTheRemovalChangedThenItsOwnEvent)
{
    StartCore(true);
    auto request = std::make_shared<RemoveWebpagesRequest>();
    request->ids = {"web-1"};
    m_core->RemoveWebpages(request, Recorder());

    // Each follow-on event stems from one use of web-1: the grant to g-ops, the tile in lay-1 and
    // the mapping in grp-B. The operation's own event closes the sequence, after the changes it
    // caused.
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:SaveUserGroupEvent", "event:SaveLayoutsEvent",
                              "event:RemoveGroupMappingEvent", "event:RemoveWebpagesEvent"}));
    auto userGroups = EventsOf<SaveUserGroupEvent>();
    ASSERT_EQ(userGroups.size(), 1u);
    EXPECT_EQ(userGroups[0]->userGroup.userGroupID, "g-ops");
    auto layouts = EventsOf<SaveLayoutsEvent>();
    ASSERT_EQ(layouts.size(), 1u);
    // Stops the test if lay-1 is absent, since at() on the next line would throw.
    ASSERT_EQ(layouts[0]->layouts.count("lay-1"), 1u);
    EXPECT_EQ(layouts[0]->layouts.at("lay-1").items.size(), 1u) << "the camera tile stays, the page tile goes";
    auto mappings = EventsOf<RemoveGroupMappingEvent>();
    ASSERT_EQ(mappings.size(), 1u);
    EXPECT_EQ(mappings[0]->groupID, "grp-B");
    EXPECT_EQ(mappings[0]->itemIDs, (std::vector<std::string>{"web-1"}));
    EXPECT_EQ(EventsOf<RemoveWebpagesEvent>().at(0)->webpageIDs, request->ids);
}

TEST_F(LayoutHandlersTest, RemoveLayoutsAnnouncesTheChangedSequencesButNotTheUserGroups)
{
    StartCore(true);
    auto request = std::make_shared<RemoveLayoutsRequest>();
    request->ids = {"lay-1"};
    m_core->RemoveLayouts(request, Recorder());

    // lay-1 was granted to g-ops as well; that change is not announced.
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:RemoveLayoutsEvent", "event:SaveSequenceLayoutEvent"}));
    auto sequences = EventsOf<SaveSequenceLayoutEvent>();
    ASSERT_EQ(sequences.size(), 1u);
    EXPECT_EQ(sequences[0]->sequenceLayout.sequenceID, "seq-1");
    // Of lay-1 and lay-2 in seq-1, only lay-2 may remain. The assertion also guards front(), which
    // is undefined on an empty container.
    ASSERT_EQ(sequences[0]->sequenceLayout.items.size(), 1u);
    EXPECT_EQ(sequences[0]->sequenceLayout.items.front().layoutID, "lay-2");
}

TEST_F(LayoutHandlersTest, RemoveGroupsAnnouncesOnlyTheMappingsThatWentWithThem)
{
    StartCore(true);
    // Creates a group without items, so that the removal below covers one group with a mapping and
    // one without.
    auto empty = std::make_shared<SaveGroupRequest>();
    empty->group = {"grp-E", "Empty", NoGroupID, {}};
    m_core->SaveGroup(empty, Recorder());
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:SaveGroupEvent"}));

    auto request = std::make_shared<RemoveGroupsRequest>();
    request->ids = {"grp-D", "grp-E"};
    m_core->RemoveGroups(request, Recorder());

    // The first two entries belong to the save above. Two groups are removed, yet just one mapping
    // event follows, because grp-D held dev-2_1 and grp-E held nothing; it precedes the event for
    // the groups themselves.
    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:SaveGroupEvent", "reply:0", "event:RemoveGroupMappingEvent",
                              "event:RemoveGroupsEvent"}));
    auto mappings = EventsOf<RemoveGroupMappingEvent>();
    ASSERT_EQ(mappings.size(), 1u);
    EXPECT_EQ(mappings[0]->groupID, "grp-D");
    EXPECT_EQ(mappings[0]->itemIDs, (std::vector<std::string>{"dev-2_1"}));
    EXPECT_EQ(EventsOf<RemoveGroupsEvent>().at(0)->groupIDs, request->ids);
}

TEST_F(LayoutHandlersTest, AddGroupWithUpdateMappingAddsUngroupedItemsAndMovesTheOthersPerSourceGroup)
{
    StartCore(true);
    auto request = std::make_shared<AddGroupWithUpdateMappingRequest>();
    request->group = {"grp-N", "New", NoGroupID, {}};
    // The sources are entered as grp-C, NoGroupID, grp-A, which differs from the expected order of
    // events. Items listed under NoGroupID count as additions, the others as moves out of the
    // group that is their key.
    request->mappings["grp-C"] = {{"dev-1_2", 0}};
    request->mappings[NoGroupID] = {{"web-2", 1}};
    request->mappings["grp-A"] = {{"dev-1_1", 0}};
    m_core->AddGroupWithUpdateMapping(request, Recorder());

    EXPECT_EQ(Happened(), (Steps{"reply:0", "event:SaveGroupEvent", "event:AddGroupMappingEvent",
                              "event:UpdateGroupMappingEvent", "event:UpdateGroupMappingEvent"}));
    auto added = EventsOf<AddGroupMappingEvent>();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->groupID, "grp-N");
    ASSERT_EQ(added[0]->mappings.size(), 1u);
    EXPECT_EQ(added[0]->mappings[0].channelID, "web-2");
    auto moved = EventsOf<UpdateGroupMappingEvent>();
    // One update event is expected per source group, with grp-A before grp-C although grp-C was
    // entered first. Both indexes below depend on this size.
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0]->sourceGroupID, "grp-A");
    EXPECT_EQ(moved[0]->itemIDs, (std::vector<std::string>{"dev-1_1"}));
    EXPECT_EQ(moved[1]->sourceGroupID, "grp-C");
    EXPECT_EQ(moved[1]->targetGroupID, "grp-N");
    EXPECT_EQ(moved[1]->itemIDs, (std::vector<std::string>{"dev-1_2"}));
}

TEST_F(LayoutHandlersTest, SaveChannelsAnnouncesTheRightsAndLayoutsThatLostAChannel)
{
    StartCore(true);
    struct Case
    {
        std::string deviceID;
        bool use;
        Steps expected;
    };
    const std::vector<Case> cases = {
        // A renamed channel still in use changes nothing else.
        {"dev-2", true, {"reply:0", "event:SaveChannelsEvent"}},
        // dev-1 channel 1 is granted to g-ops and shown in lay-1.
        {"dev-1", false, {"reply:0", "event:SaveUserGroupEvent", "event:SaveLayoutsEvent", "event:SaveChannelsEvent"}},
    };
    for (const Case& c : cases) {
        auto request = std::make_shared<SaveChannelsRequest>();
        // The channel is read from the database so that the request differs from the stored one
        // just in the name and the use flag set below.
        WithDatabase([&](DatabaseManager& database) {
            request->channels.push_back(database.GetDevices().at(c.deviceID).channels.at("1"));
        });
        request->channels[0].name = "Renamed";
        request->channels[0].use = c.use;
        // Both cases run against the same core and the log keeps growing, so the length before the
        // call marks where this case begins. The first case adds two entries, so the second
        // compares the four from index 2 onward.
        const std::size_t before = Happened().size();
        m_core->SaveChannels(request, Recorder());
        const Steps all = Happened();
        EXPECT_EQ(Steps(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.expected) << c.deviceID;
        // back() picks the newest event, as the one from the earlier case is still in the list.
        EXPECT_EQ(EventsOf<SaveChannelsEvent>().back()->channels.at(0).name, "Renamed");
    }
}

// The plain save and remove operations: one answer, then one event of the
// operation, the first when the work succeeded; nothing after a failure.
TEST_F(LayoutHandlersTest, PlainOperationsPublishTheirOwnEventOnlyOnSuccess)
{
    StartCore(true);
    // One row per operation. The rows share one core and database and run from top to bottom, so
    // some build on earlier ones: sched-9 and rule-9 are saved before they are removed. Reordering
    // or dropping a row can change what a later one works on.
    struct Case
    {
        std::string name;
        std::function<void(const ResponseHandler&)> call;
        std::string expected; // empty: the operation fails, no event
    };
    // A local copy can be captured by value in the lambdas below, which a member could not be
    // without capturing this.
    auto core = m_core;
    const std::vector<Case> cases = {
        {"SaveSequenceLayout",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<SaveSequenceLayoutRequest>();
             r->sequenceLayout.sequenceID = "seq-9";
             r->sequenceLayout.userName = "u-admin";
             core->SaveSequenceLayout(r, h);
         },
         "event:SaveSequenceLayoutEvent"},
        {"RemoveSequenceLayouts",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<RemoveSequenceLayoutsRequest>();
             r->ids = {"seq-2"};
             core->RemoveSequenceLayouts(r, h);
         },
         "event:RemoveSequenceLayoutsEvent"},
        {"SaveWebpage",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<SaveWebpageRequest>();
             r->webpage = {"web-9", "Nine", "https://example.com/9", false, "", ""};
             core->SaveWebpage(r, h);
         },
         "event:SaveWebpageEvent"},
        {"SaveBookmark",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<SaveBookmarkRequest>();
             r->bookmark.bookmarkID = "bm-9";
             r->bookmark.deviceID = "dev-1";
             r->bookmark.channelID = "1";
             core->SaveBookmark(r, h);
         },
         "event:SaveBookmarkEvent"},
        {"RemoveBookmarks",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<RemoveBookmarksRequest>();
             r->ids = {"bm-1"};
             core->RemoveBookmarks(r, h);
         },
         "event:RemoveBookmarksEvent"},
        {"SaveEventSchedule",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<SaveEventScheduleRequest>();
             r->eventSchedule = {"sched-9", "Nights", std::string(168, '0')};
             core->SaveEventSchedule(r, h);
         },
         "event:SaveEventScheduleEvent"},
        {"RemoveEventSchedules",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<RemoveEventSchedulesRequest>();
             r->ids = {"sched-9"};
             core->RemoveEventSchedules(r, h);
         },
         "event:RemoveEventSchedulesEvent"},
        {"SaveEventRule",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<SaveEventRuleRequest>();
             r->eventRule.eventRuleID = "rule-9";
             r->eventRule.name = "Nine";
             core->SaveEventRule(r, h);
         },
         "event:SaveEventRuleEvent"},
        {"RemoveEventRules",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<RemoveEventRulesRequest>();
             r->ids = {"rule-9"};
             core->RemoveEventRules(r, h);
         },
         "event:RemoveEventRulesEvent"},
        {"SaveEventEmail",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<SaveEventEmailRequest>();
             // The request holds the mail settings through a pointer, so the object has to exist
             // before its sender is set.
             r->eventEmail = std::make_shared<EventEmail>();
             r->eventEmail->sender = "alarm@example.com";
             core->SaveEventEmail(r, h);
         },
         "event:SaveEventEmailEvent"},
        {"RemoveEventEmail",
         [core](const ResponseHandler& h) { core->RemoveEventEmail(std::make_shared<RemoveEventEmailRequest>(), h); },
         "event:RemoveEventEmailEvent"},
        {"AddGroupMapping",
         [core](const ResponseHandler& h) {
             // Starts a chain over three operations: web-2 is put into grp-D here, moved from
             // grp-D to grp-A by UpdateGroupMapping and taken out of grp-A by RemoveGroupMapping.
             auto r = std::make_shared<AddGroupMappingRequest>();
             r->groupID = "grp-D";
             r->mappings = {{"web-2", 1}};
             core->AddGroupMapping(r, h);
         },
         "event:AddGroupMappingEvent"},
        {"AddGroupMapping to a missing group",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<AddGroupMappingRequest>();
             // The same mapping as in the row before, with only the group changed, so the failure
             // comes from the missing group.
             r->groupID = "grp-missing";
             r->mappings = {{"web-2", 1}};
             core->AddGroupMapping(r, h);
         },
         ""},
        {"UpdateGroupMapping",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<UpdateGroupMappingRequest>();
             r->sourceGroupID = "grp-D";
             r->targetGroupID = "grp-A";
             r->itemIDs = {"web-2"};
             core->UpdateGroupMapping(r, h);
         },
         "event:UpdateGroupMappingEvent"},
        {"RemoveGroupMapping",
         [core](const ResponseHandler& h) {
             auto r = std::make_shared<RemoveGroupMappingRequest>();
             r->groupID = "grp-A";
             r->itemIDs = {"web-2"};
             core->RemoveGroupMapping(r, h);
         },
         "event:RemoveGroupMappingEvent"},
    };
    for (const Case& c : cases) {
        const std::size_t before = Happened().size();
        c.call(Recorder());
        const Steps all = Happened();
        const Steps got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // Guards got[0] below. As a fatal assertion it also ends the loop, so the remaining
        // operations are not run when one gives no answer at all.
        ASSERT_FALSE(got.empty()) << c.name;
        if (c.expected.empty()) {
            // A failing operation must give exactly one entry, and that entry must not be the
            // success reply. The particular error code is left open here.
            EXPECT_EQ(got.size(), 1u) << c.name;
            EXPECT_NE(got[0], "reply:0") << c.name;
        } else {
            // Comparing the whole slice also rejects extra follow-on events: saving web-9 may log
            // "reply:0" and "event:SaveWebpageEvent" and nothing more.
            EXPECT_EQ(got, (Steps{"reply:0", c.expected})) << c.name;
        }
    }
}

TEST_F(LayoutHandlersTest, AFailedEventRuleSaveLeavesNoEvent)
{
    StartCore(true);
    BreakTable(m_dir, "T_EVENT_RULE");
    auto request = std::make_shared<SaveEventRuleRequest>();
    // Targets an existing rule, so there is an old name to compare with after the refused write.
    request->eventRule.eventRuleID = "rule-1";
    request->eventRule.name = "Renamed";
    m_core->SaveEventRule(request, Recorder());
    EXPECT_EQ(Happened(), (Steps{"reply:8"}));
    // Besides the missing event, the rule's data must be untouched: rule-1 still reads "Door rule"
    // and not "Renamed". The lookup by at() throws if the rule has vanished, which fails the test
    // as well.
    WithDatabase([](DatabaseManager& database) { EXPECT_EQ(database.GetEventRules().at("rule-1").name, "Door rule"); });
}
