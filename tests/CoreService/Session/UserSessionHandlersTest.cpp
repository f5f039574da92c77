// The session's request handlers for accounts, event rules, resource
// groups, layouts, web pages and service maintenance: their answers, the
// lists they return for removals and the audit entries they write.

#include "SessionTestSupport.h"

#include <Requests/ServiceAccountRequests.h>
#include <Requests/ServiceEventRequests.h>
#include <Requests/ServiceLayoutRequests.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Responses/ServiceEventResponses.h>
#include <Responses/ServiceMaintenanceResponses.h>

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <utility>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

using IdList = UserSession::IdList;

// Creates a default request, lets the caller fill it in place and returns it shared, so a test can
// alter the same object and send it again. Request has to be named at the call, as in
// Make<SaveUserRequest>: it cannot be deduced from a lambda, and naming it is what allows the
// lambdas to take auto&.
template <class Request>
std::shared_ptr<Request> Make(std::function<void(Request&)> fill)
{
    auto request = std::make_shared<Request>();
    fill(*request);
    return request;
}

// Takes its own copy, so the caller's list keeps its order. It is used where the order of the
// returned IDs is not part of what is checked.
std::vector<std::string> Sorted(IdList ids)
{
    std::vector<std::string> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Keys come out in the map's iteration order, unsorted, so expected lists with several keys are
// written in key order.
template <class Map>
std::vector<std::string> KeysOf(const Map& map)
{
    std::vector<std::string> out;
    for (const auto& entry : map)
        out.push_back(entry.first);
    return out;
}

// The detail is the second argument but the last part of the line, because most rows here have
// neither item nor parent. Entry("Backup Settings", R"({"isSuccess":true})") yields Backup
// Settings|admin|||{"isSuccess":true}. The detail must match the compact JSON character for
// character, including the order of its keys.
std::string Entry(const std::string& action, const std::string& detail, const std::string& item = "",
                  const std::string& parent = "")
{
    return action + "|admin|" + item + "|" + parent + "|" + detail;
}

using V = std::vector<std::string>;

class UserSessionHandlersTest : public SessionFixture
{
protected:
    // The base fixture is complete before this runs, so Login finds an open database and log
    // manager. The login row it causes is filtered out by WrittenActions.
    std::shared_ptr<UserSession> session = Login("admin");
};

} // namespace

TEST_F(UserSessionHandlersTest, SavingANewUserAddsAndSavingItAgainUpdates)
{
    auto request = Make<SaveUserRequest>([](auto& r) {
        r.user.userID = "u-new";
        r.user.loginID = "newbie";
        r.user.userGroupID = "g-ops";
        r.user.userType = 2;
    });
    EXPECT_EQ(session->SaveUser(request)->errorCode, ErrorCode::Success);
    // The same request a second time: the user ID now exists, and that alone turns "Added" into
    // "Updated".
    EXPECT_EQ(session->SaveUser(request)->errorCode, ErrorCode::Success);
    EXPECT_TRUE(db->HasLoginId("newbie"));

    // A write the database refuses answers its error and audits nothing.
    Sql("CREATE TRIGGER inject BEFORE INSERT ON T_USER BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    // The user ID is still u-new, so this is an update, yet a trigger on INSERT stops it: saving
    // an existing user also goes through an INSERT. If saving changed to a plain UPDATE, the
    // trigger would no longer fire and this case would need another one.
    request->user.loginID = "refused";
    EXPECT_EQ(session->SaveUser(request)->errorCode, ErrorCode::ManagementDatabaseError);

    EXPECT_EQ(WrittenActions(), (V{Entry("User Settings", R"({"operationType":"Added","userName":"newbie"})"),
                                   Entry("User Settings", R"({"operationType":"Updated","userName":"newbie"})")}));
}

// The database keeps a text up to its first NUL and drops a byte order mark
// at its start: such a user or layout name is refused, not stored as
// another name, and nothing is written or audited.
TEST_F(UserSessionHandlersTest, NamesTheDatabaseWouldChangeAreRefused)
{
    // The explicit length of 10 keeps the bytes after the NUL. Without it the string would end at
    // "nul", an ordinary name that would be accepted.
    const std::string nul("nul\0inside", 10);
    // The literal is split because a hex escape takes in every hex digit that follows; joined,
    // \xbf would swallow the "ad" of "admin".
    const std::string bom = "\xef\xbb\xbf" "admin";
    // Each bad text appears once as login and once as display name, next to a harmless value in
    // the other field, so both fields are checked on their own.
    for (const auto& [login, name] : {std::pair{nul, std::string("x")}, std::pair{bom, std::string("x")},
                                      std::pair{std::string("fine"), nul}, std::pair{std::string("fine"), bom}}) {
        // The bindings are copied into captures of the same name, since before C++20 a lambda
        // cannot capture a structured binding directly.
        auto request = Make<SaveUserRequest>([&, login = login, name = name](auto& r) {
            r.user.userID = "u-odd";
            r.user.loginID = login;
            r.user.name = name;
            r.user.userGroupID = "g-ops";
            r.user.userType = 2;
        });
        EXPECT_EQ(session->SaveUser(request)->errorCode, ErrorCode::InvalidRequest);
    }
    // "nul" is what the first login would have become if cut at its NUL, and "fine" is the good
    // login that came with the bad display names. Neither may exist, so a bad name refuses the
    // whole user.
    EXPECT_FALSE(db->HasLoginId("nul"));
    EXPECT_FALSE(db->HasLoginId("fine"));
    for (const std::string& name : {nul, bom}) {
        auto request = Make<SaveLayoutRequest>([&](auto& r) {
            r.layout.layoutID = "l-odd";
            r.layout.userName = "admin";
            r.layout.name = name;
        });
        EXPECT_EQ(session->SaveLayout(request)->errorCode, ErrorCode::InvalidRequest);
    }
    EXPECT_EQ(db->GetLayouts().count("l-odd"), 0u);
    EXPECT_TRUE(WrittenActions().empty());

    // A byte order mark inside a name, and other unusual characters, are
    // stored as typed.
    const std::string inside = "Lob\xef\xbb\xbf" "by \xe2\x80\xae";
    // Uses the layout ID that was refused twice above, so the refusals left nothing behind that
    // blocks it.
    auto layout = Make<SaveLayoutRequest>([&](auto& r) {
        r.layout.layoutID = "l-odd";
        r.layout.userName = "admin";
        r.layout.name = inside;
    });
    ASSERT_EQ(session->SaveLayout(layout)->errorCode, ErrorCode::Success);
    // Compared as hex so that every byte counts and the invisible characters cannot get lost in
    // text output. SQLite's hex() gives upper case, hence toUpper on the expected side.
    EXPECT_EQ(Sql("SELECT hex(NAME) FROM T_LAYOUT WHERE LAYOUT_ID='l-odd';"),
              QByteArray::fromStdString(inside).toHex().toUpper().toStdString());
}

TEST_F(UserSessionHandlersTest, RemovingUsersNamesTheFoundOnesAndReturnsTheirLayoutsAndSequences)
{
    IdList layouts;
    IdList sequences;
    // The missing ID comes first, which shows that it is passed over and does not stop the removal
    // of the one after it.
    auto request = Make<RemoveUsersRequest>([](auto& r) { r.ids = {"u-missing", "u-ops1"}; });
    EXPECT_EQ(session->RemoveUsers(request, layouts, sequences)->errorCode, ErrorCode::Success);
    EXPECT_EQ(Sorted(layouts), (V{"lay-1", "lay-2"}));
    EXPECT_EQ(Sorted(sequences), (V{"seq-1"}));
    EXPECT_FALSE(db->HasLoginId("ops1"));
    // The request carries only the ID u-ops1, but the row shows the login name, so the session has
    // to look the name up before the user is gone.
    EXPECT_EQ(WrittenActions(), (V{Entry("User Settings", R"({"operationType":"Removed","userName":"ops1"})")}));
}

TEST_F(UserSessionHandlersTest, RemovingARoleRemovesAndAuditsItsUsers)
{
    IdList users;
    IdList layouts;
    IdList sequences;
    // The request type is the one for removing users; RemoveUserGroups reads its ids as role IDs.
    // The unknown g-none is skipped without an error.
    auto request = Make<RemoveUsersRequest>([](auto& r) { r.ids = {"g-ops", "g-none"}; });
    EXPECT_EQ(session->RemoveUserGroups(request, users, layouts, sequences)->errorCode, ErrorCode::Success);
    // The removal cascades: the role takes its three users with it, and they take their layouts
    // and sequences. The lists are how the caller learns about these further removals.
    EXPECT_EQ(Sorted(users), (V{"u-ldap", "u-ops1", "u-ops2"}));
    EXPECT_EQ(Sorted(layouts), (V{"lay-1", "lay-2"}));
    EXPECT_EQ(Sorted(sequences), (V{"seq-1"}));

    auto written = WrittenActions();
    // One row for the role and three for its users. The assertion also guards the index and the
    // iterator arithmetic below, which need a first element.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0], Entry("User Group Settings", R"({"operationType":"Removed","userGroupName":"operators"})"));
    // Only the role's row has a fixed place, at the front. The users' rows may come in another
    // order, so they are sorted before the comparison.
    std::sort(written.begin() + 1, written.end());
    EXPECT_EQ(V(written.begin() + 1, written.end()),
              (V{Entry("User Settings", R"({"operationType":"Removed","userName":"ldapuser"})"),
                 Entry("User Settings", R"({"operationType":"Removed","userName":"ops1"})"),
                 Entry("User Settings", R"({"operationType":"Removed","userName":"ops2"})")}));
}

TEST_F(UserSessionHandlersTest, SavingARoleAddsThenUpdates)
{
    auto request = Make<SaveUserGroupRequest>([](auto& r) {
        r.userGroup.userGroupID = "g-night";
        r.userGroup.name = "night shift";
        r.userGroup.resources.emplace();
    });
    EXPECT_EQ(session->SaveUserGroup(request)->errorCode, ErrorCode::Success);
    // Only the name changes and the ID stays g-night, so the second save is an update of the same
    // role, and its row shows the new name rather than the stored one.
    request->userGroup.name = "night";
    EXPECT_EQ(session->SaveUserGroup(request)->errorCode, ErrorCode::Success);
    EXPECT_EQ(WrittenActions(),
              (V{Entry("User Group Settings", R"({"operationType":"Added","userGroupName":"night shift"})"),
                 Entry("User Group Settings", R"({"operationType":"Updated","userGroupName":"night"})")}));
}

TEST_F(UserSessionHandlersTest, EventRulesAreAuditedByName)
{
    auto save = Make<SaveEventRuleRequest>([](auto& r) {
        r.eventRule.eventRuleID = "rule-2";
        r.eventRule.name = "Night rule";
        r.eventRule.scheduleID = "sched-1";
    });
    EXPECT_EQ(session->SaveEventRule(save)->errorCode, ErrorCode::Success);
    // A stored rule is put into the same request unchanged. Its known ID makes the save an
    // "Updated" row even though nothing in the rule differs.
    save->eventRule = db->GetEventRules().at("rule-1");
    EXPECT_EQ(session->SaveEventRule(save)->errorCode, ErrorCode::Success);
    EXPECT_EQ(KeysOf(session->GetEventRule()->eventRules), (V{"rule-1", "rule-2"}));
    EXPECT_EQ(session->GetEventRule()->errorCode, ErrorCode::Success);
    auto remove = Make<RemoveEventRulesRequest>([](auto& r) { r.ids = {"rule-1", "rule-missing"}; });
    EXPECT_EQ(session->RemoveEventRules(remove)->errorCode, ErrorCode::Success);
    // The removal row names "Door rule" although the request held only rule-1, so the name must be
    // read before the rule is deleted. rule-missing has no row.
    EXPECT_EQ(WrittenActions(),
              (V{Entry("Event Rule Settings", R"({"operationType":"Added","eventRuleName":"Night rule"})"),
                 Entry("Event Rule Settings", R"({"operationType":"Updated","eventRuleName":"Door rule"})"),
                 Entry("Event Rule Settings", R"({"operationType":"Removed","eventRuleName":"Door rule"})")}));
}

// ---- groups, layouts, web pages ---------------------------------------------------------

TEST_F(UserSessionHandlersTest, GroupMappingsOnMissingGroupsAnswerInvalidRequest)
{
    auto add = Make<AddGroupMappingRequest>([](auto& r) {
        r.groupID = "grp-none";
        r.mappings = {{"dev-3_4", 0}};
    });
    auto remove = Make<RemoveGroupMappingRequest>([](auto& r) {
        r.groupID = "grp-none";
        r.itemIDs = {"dev-1_1"};
    });
    // Here the source exists and does hold dev-1_1; only the target is missing. The move is
    // refused for the target alone.
    auto update = Make<UpdateGroupMappingRequest>([](auto& r) {
        r.sourceGroupID = "grp-A";
        r.targetGroupID = "grp-none";
        r.itemIDs = {"dev-1_1"};
    });
    EXPECT_EQ(session->AddGroupMapping(add)->errorCode, ErrorCode::InvalidRequest);
    EXPECT_EQ(session->RemoveGroupMapping(remove)->errorCode, ErrorCode::InvalidRequest);
    EXPECT_EQ(session->UpdateGroupMapping(update)->errorCode, ErrorCode::InvalidRequest);
    // The same request with an existing group succeeds, so it was the group and not the channel
    // that was refused before.
    add->groupID = "grp-D";
    EXPECT_EQ(session->AddGroupMapping(add)->errorCode, ErrorCode::Success);
    EXPECT_EQ(db->GetChannelGroups().at("dev-3_4"), "grp-D");
}

TEST_F(UserSessionHandlersTest, NewGroupTakesUngroupedChannelsAndMovesGroupedOnes)
{
    auto request = Make<AddGroupWithUpdateMappingRequest>([](auto& r) {
        // The group's own mapping list is left empty; its channels arrive through r.mappings,
        // which is keyed by the group each channel comes from. The NoGroupID key means that a
        // channel is added, any other key that it is moved out of that group.
        r.group = {"grp-new", "New", NoGroupID, {}};
        r.mappings[NoGroupID] = {{"dev-3_4", 0}}; // in no group yet
        r.mappings["grp-D"] = {{"dev-2_1", 0}, {"dev-3_1", 0}};
    });
    EXPECT_EQ(session->AddGroupWithUpdateMapping(request)->errorCode, ErrorCode::Success);
    EXPECT_EQ(KeysOf(db->GetGroups().at("grp-new").mappings), (V{"dev-2_1", "dev-3_1", "dev-3_4"}));
    // grp-D held dev-2_1, dev-3_1 and dev-3_2; the request takes the first two, so one remains.
    EXPECT_EQ(KeysOf(db->GetGroups().at("grp-D").mappings), (V{"dev-3_2"}));
    // The cache was checked above; this reads the table itself, so that the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(Sql("SELECT CHANNEL_ID FROM T_GROUP_MAPPING WHERE GROUP_ID='grp-new' ORDER BY CHANNEL_ID;"),
              "dev-2_1\ndev-3_1\ndev-3_4");
}

TEST_F(UserSessionHandlersTest, NewGroupAnswersTheFirstFailingMappingWrite)
{
    // One way for the call to fail, produced by a trigger or by a source group that does not
    // exist.
    struct Case
    {
        const char* name;
        const char* trigger; // SQL run before the call, or empty
        const char* source;  // source group of the one mapping entry
        ErrorCode expected;
    };
    // Each trigger is narrow enough to let the grp-A entry through in the mapping cases: the first
    // stops only inserts while a move is an update, and the second fires only for rows leaving
    // grp-D.
    const Case cases[] = {
        {"add refused", "CREATE TRIGGER inject BEFORE INSERT ON T_GROUP_MAPPING BEGIN SELECT RAISE(ABORT, 'x'); END;",
         NoGroupID, ErrorCode::ManagementDatabaseError},
        {"move refused", "CREATE TRIGGER inject BEFORE UPDATE ON T_GROUP_MAPPING WHEN OLD.GROUP_ID='grp-D' "
                         "BEGIN SELECT RAISE(ABORT, 'x'); END;",
         "grp-D", ErrorCode::ManagementDatabaseError},
        {"source group missing", "", "grp-gone", ErrorCode::InvalidRequest},
        {"group refused", "CREATE TRIGGER inject BEFORE INSERT ON T_GROUP BEGIN SELECT RAISE(ABORT, 'x'); END;",
         NoGroupID, ErrorCode::ManagementDatabaseError},
    };
    int n = 0;
    for (const Case& c : cases) {
        if (*c.trigger)
            Sql(c.trigger);
        // Numbered per case because a failed mapping leaves its new group in the database, and
        // reusing the ID would then meet the group of an earlier case.
        const std::string groupID = "grp-new-" + std::to_string(n++);
        // Two entries, of which the grp-A one can succeed. Its success must not cover up the error
        // of the other in the answer.
        auto request = Make<AddGroupWithUpdateMappingRequest>([&](auto& r) {
            r.group = {groupID, "New", NoGroupID, {}};
            r.mappings[c.source] = {{"dev-3_1", 0}};
            r.mappings["grp-A"] = {{"dev-1_1", 0}}; // a later entry that succeeds
        });
        EXPECT_EQ(session->AddGroupWithUpdateMapping(request)->errorCode, c.expected) << c.name;
        // Dropped before the checks, as the move back at the end of the loop writes to the same
        // table, and the next case creates a trigger of the same name.
        if (*c.trigger)
            Sql("DROP TRIGGER inject;");
        // When the group itself is refused there is no target for the channels, so the checks on
        // the moved channel do not apply.
        if (std::string(c.name) == "group refused") {
            EXPECT_FALSE(db->GetGroups().count(groupID));
            continue;
        }
        // The new group stays; the later entry's channel moved all the same.
        EXPECT_TRUE(db->GetGroups().count(groupID)) << c.name;
        EXPECT_EQ(db->GetChannelGroups().at("dev-1_1"), groupID) << c.name;
        // The failing entry leaves dev-3_1 where it was, even in the cases that send it as a
        // channel without a group.
        EXPECT_EQ(db->GetChannelGroups().at("dev-3_1"), "grp-D") << c.name;
        // Puts dev-1_1 back into grp-A so that the next case starts from the same mappings; an
        // assertion, because later cases would otherwise fail for the wrong reason.
        ASSERT_EQ(db->UpdateGroupMapping(groupID, "grp-A", {"dev-1_1"}), ErrorCode::Success);
    }
}

TEST_F(UserSessionHandlersTest, RemovalsReturnWhatChangedAlongWithThem)
{
    UserSession::SequenceMap sequences;
    UserSession::UserGroupMap roles;
    auto layouts = Make<RemoveLayoutsRequest>([](auto& r) { r.ids = {"lay-1"}; });
    EXPECT_EQ(session->RemoveLayouts(layouts, sequences, roles)->errorCode, ErrorCode::Success);
    // seq-1 is returned because it changed by losing lay-1, not because it was removed; it still
    // exists and is removed further down.
    EXPECT_EQ(KeysOf(sequences), (V{"seq-1"}));
    EXPECT_EQ(KeysOf(roles), (V{"g-ops"}));

    UserSession::UserGroupMap pageRoles;
    UserSession::LayoutMap pageLayouts;
    UserSession::MappingsOut pageMappings;
    auto pages = Make<RemoveWebpagesRequest>([](auto& r) { r.ids = {"web-1"}; });
    EXPECT_EQ(session->RemoveWebpages(pages, pageRoles, pageLayouts, pageMappings)->errorCode, ErrorCode::Success);
    EXPECT_EQ(KeysOf(pageRoles), (V{"g-ops"}));
    EXPECT_TRUE(pageLayouts.empty()); // lay-1 held it and is gone already
    ASSERT_EQ(KeysOf(pageMappings), (V{"grp-B"}));
    // The out map goes from group ID to the item IDs taken out of that group.
    EXPECT_EQ(pageMappings.at("grp-B"), (IdList{"web-1"}));

    IdList groups;
    UserSession::MappingsOut groupMappings;
    auto removeGroups = Make<RemoveGroupsRequest>([](auto& r) { r.ids = {"grp-A"}; });
    EXPECT_EQ(session->RemoveGroups(removeGroups, groups, groupMappings)->errorCode, ErrorCode::Success);
    // Removing a group removes the groups below it: grp-B lies under grp-A and grp-C under grp-B,
    // so one ID in the request gives three in the answer.
    EXPECT_EQ(Sorted(groups), (V{"grp-A", "grp-B", "grp-C"}));
    // Each removed group reports the items it held itself, not those of its subgroups: dev-1_2 is
    // listed under grp-C and not here.
    EXPECT_EQ(groupMappings.at("grp-A"), (IdList{"dev-1_1", "dev-3_3"}));
    EXPECT_EQ(groupMappings.at("grp-C"), (IdList{"dev-1_2"}));

    auto sequencesGone = Make<RemoveSequenceLayoutsRequest>([](auto& r) { r.ids = {"seq-1", "seq-2"}; });
    EXPECT_EQ(session->RemoveSequenceLayouts(sequencesGone)->errorCode, ErrorCode::Success);
    EXPECT_TRUE(db->GetSequenceLayouts().count("seq-r1"));
    EXPECT_EQ(db->GetSequenceLayouts().size(), 1u);
    EXPECT_TRUE(WrittenActions().empty()); // none of these is audited
}

// ---- service maintenance -------------------------------------------------------------------

TEST_F(UserSessionHandlersTest, MaintenanceIsAuditedWhetherItSucceededOrNot)
{
    TempDir target;
    auto backup = Make<BackupServiceRequest>([&](auto& r) { r.folder = target.path(); });
    auto done = session->BackupService(backup);
    EXPECT_EQ(done->errorCode, ErrorCode::Success);
    // The answer's path is checked on disk, so a success with a wrong path would fail; the path is
    // printed in that case.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(done->backupFilePath))) << done->backupFilePath;

    // The folder does not exist and is not created by the backup, which makes the call fail. The
    // answer then carries an empty path.
    backup->folder = target.path() + "/missing/folder";
    auto failed = session->BackupService(backup);
    EXPECT_EQ(failed->errorCode, ErrorCode::BackupServiceError);
    EXPECT_EQ(failed->backupFilePath, "");

    auto restore = Make<RestoreServiceRequest>([&](auto& r) { r.backupFilePath = target.path() + "/none.mbk"; });
    EXPECT_EQ(session->RestoreService(restore)->errorCode, ErrorCode::RestoreServiceError);
    EXPECT_EQ(session->UpdateSoftwareService()->errorCode, ErrorCode::Success);
    EXPECT_EQ(session->ResetService()->errorCode, ErrorCode::Success);

    // Five calls, five rows in call order. A failed backup or restore is recorded with isSuccess
    // false, unlike a failed user save, which leaves no row.
    EXPECT_EQ(WrittenActions(), (V{Entry("Backup Settings", R"({"isSuccess":true})"),
                                   Entry("Backup Settings", R"({"isSuccess":false})"),
                                   Entry("Restore Settings", R"({"isSuccess":false})"),
                                   Entry("Software upgrade", R"({"isSuccess":true})"),
                                   Entry("Initialize Settings", R"({"isSuccess":true})")}));
}
