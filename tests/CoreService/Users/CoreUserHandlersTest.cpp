// The account handlers of the core: the answer comes before the events,
// the events come in the documented order, and a failure publishes no event
// of its own.

#include "CoreUsersTestSupport.h"

#include <Events/CoreFullInfoEvent.h>
#include <Events/CoreLayoutEvents.h>
#include <Events/CoreUserEvents.h>

namespace CorvaneUsersTest {
namespace {

using Corvane::ErrorCode;
using Lines = std::vector<std::string>;

class CoreUserHandlersTest : public CoreUsersFixture
{
protected:
    // The event service is started after the login, so the events belong to the administrator's
    // session. Waiting for two lines, the reply and the full information, gives every test a
    // settled trace to count from. A fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        CoreUsersFixture::SetUp();
        LoginAdmin();
        auto request = std::make_shared<Corvane::Core::StartEventServiceRequest>();
        request->eventHandler = m_session.eventHandler();
        m_core->StartEventService(request, m_session.handler("StartEventService reply"));
        ASSERT_TRUE(m_session.waitLines(2));
    }

    // The trace lines from `from` on, once `count` of them are there.
    Lines LinesFrom(std::size_t from, std::size_t count)
    {
        // Waiting for `count` lines alone would miss a surplus event that comes just after them.
        // The drain gives such events time to arrive, and the slice runs to the end of the trace,
        // so an extra line makes the caller's comparison fail.
        EXPECT_TRUE(m_session.waitLines(from + count));
        Drain();
        const Lines all = m_session.lines();
        // After a timeout the trace may be shorter than `from`; the min then gives an empty result
        // instead of an iterator past the end.
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    }

    // Removing users and removing groups take the same request type, so this serves both; the ids
    // are read as user or group ids depending on the call.
    static std::shared_ptr<Corvane::Core::RemoveUsersRequest> Ids(std::vector<std::string> ids)
    {
        auto request = std::make_shared<Corvane::Core::RemoveUsersRequest>();
        request->ids = std::move(ids);
        return request;
    }

    // The handlers given to the core point at this object. The base TearDown stops the core and
    // lets go of it before the members of this class are destroyed.
    Trace m_session; // answers and the session's events, in arrival order
};

TEST_F(CoreUserHandlersTest, StartEventServiceAnswersBeforeTheFullInformation)
{
    const Lines lines = m_session.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "StartEventService reply");
    EXPECT_EQ(lines[1], "FullInfoEvent");
    EXPECT_EQ(m_session.wait()->errorCode, ErrorCode::Success);
}

// Removing a user takes that user's layouts along, and clients hear of the layouts first.
TEST_F(CoreUserHandlersTest, RemoveUsersAnswersThenLayoutsThenUsers)
{
    const std::size_t before = m_session.lines().size();
    m_core->RemoveUsers(Ids({"u-ops1"}), m_session.handler("reply"));
    EXPECT_EQ(LinesFrom(before, 3), (Lines{"reply", "RemoveLayoutsEvent", "RemoveUsersEvent"}));
    const auto events = m_session.events();
    // events() holds no replies, so counting from the end is enough: the last one is
    // RemoveUsersEvent and the one before it RemoveLayoutsEvent.
    const auto layouts = std::dynamic_pointer_cast<Corvane::Core::RemoveLayoutsEvent>(events[events.size() - 2]);
    ASSERT_TRUE(layouts);
    std::vector<std::string> ids = layouts->layoutIDs;
    // The ids are sorted because their order within one event is not part of what is tested.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"lay-1", "lay-2"}));
    const auto users = std::dynamic_pointer_cast<Corvane::Core::RemoveUsersEvent>(events.back());
    ASSERT_TRUE(users);
    EXPECT_EQ(users->userIDs, (std::vector<std::string>{"u-ops1"}));
}

// Removing a group reaches further than removing a user: its three members go, and their layouts
// with them. The events run from the dependent items to the group itself, so with four lines the
// users are second from the end.
TEST_F(CoreUserHandlersTest, RemoveUserGroupsAnswersThenLayoutsUsersAndGroups)
{
    const std::size_t before = m_session.lines().size();
    m_core->RemoveUserGroups(Ids({"g-ops"}), m_session.handler("reply"));
    EXPECT_EQ(LinesFrom(before, 4), (Lines{"reply", "RemoveLayoutsEvent", "RemoveUsersEvent", "RemoveUserGroupsEvent"}));
    const auto events = m_session.events();
    const auto users = std::dynamic_pointer_cast<Corvane::Core::RemoveUsersEvent>(events[events.size() - 2]);
    ASSERT_TRUE(users);
    std::vector<std::string> ids = users->userIDs;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"u-ldap", "u-ops1", "u-ops2"}));
    const auto groups = std::dynamic_pointer_cast<Corvane::Core::RemoveUserGroupsEvent>(events.back());
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->userGroupIDs, (std::vector<std::string>{"g-ops"}));
}

// The three requests are sent without waiting in between. All three replies are expected before
// the first event, and the events then keep the order of the requests, which puts SaveUserEvent
// third from the end.
TEST_F(CoreUserHandlersTest, SavesPublishTheirEventAfterTheAnswer)
{
    auto user = std::make_shared<Corvane::Core::SaveUserRequest>();
    user->user.userID = "u-new";
    user->user.loginID = "newbie";
    user->user.userGroupID = "g-ops";
    auto group = std::make_shared<Corvane::Core::SaveUserGroupRequest>();
    group->userGroup.userGroupID = "g-new";
    group->userGroup.name = "new role";
    group->userGroup.resources.emplace();
    auto ldap = std::make_shared<Corvane::Core::UpdateLdapSettingRequest>();
    ldap->ldapSetting.serverUrl = "ldaps://directory.example";

    const std::size_t before = m_session.lines().size();
    m_core->SaveUser(user, m_session.handler("user reply"));
    m_core->SaveUserGroup(group, m_session.handler("group reply"));
    m_core->UpdateLdapSetting(ldap, m_session.handler("ldap reply"));
    EXPECT_EQ(LinesFrom(before, 6), (Lines{"user reply", "group reply", "ldap reply", "SaveUserEvent",
                                            "SaveUserGroupEvent", "UpdateLdapSettingEvent"}));
    const auto events = m_session.events();
    const auto saved = std::dynamic_pointer_cast<Corvane::Core::SaveUserEvent>(events[events.size() - 3]);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->user.loginID, "newbie");
    const auto setting = std::dynamic_pointer_cast<Corvane::Core::UpdateLdapSettingEvent>(events.back());
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->ldapSetting.serverUrl, "ldaps://directory.example");
}

TEST_F(CoreUserHandlersTest, FailedWritePublishesNoEvent)
{
    // Another connection drops the table under the manager: the write fails.
    CorvaneTest::Sqlite3(CorvaneTest::ManagementPath(m_dir), "DROP TABLE T_USER;");
    // Published() drains the core before it counts, so events still on their way from the set-up
    // are in this number and cannot be taken for an event of the failed save.
    const std::size_t published = Published().size();
    auto user = std::make_shared<Corvane::Core::SaveUserRequest>();
    user->user.userID = "u-ops2";
    user->user.loginID = "ops2";
    user->user.userGroupID = "g-ops";
    Trace trace;
    m_core->SaveUser(user, trace.handler("reply"));
    const auto answer = trace.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::ManagementDatabaseError);
    // The observer's list is compared here and not the session's trace, so an event that reached
    // no session would be noticed too.
    EXPECT_EQ(Published().size(), published);
}

} // namespace
} // namespace CorvaneUsersTest
