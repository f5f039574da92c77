// The group editor: loading a group and preparing a new one, the name
// list, the duplicate-name refusal, what a save sends (channel keys,
// layouts, the fixed device-control right) and the reload on core events.

#include "UserSetupFixture.h"

#include <AddUserGroupViewModel.h>

#include <Events/CoreLayoutEvents.h>
#include <Events/CoreUserEvents.h>
#include <Requests/ServiceAccountRequests.h>

#include <QSignalSpy>

namespace UserSetupTest {
namespace {

using Corvane::Viewer::AddUserGroupViewModel;

class AddUserGroupViewModelTest : public UserSetupFixture
{
protected:
    void SetUp() override
    {
        UserSetupFixture::SetUp();
        // The model takes the bridge as a raw pointer, so the base SetUp has to run first.
        m_model = std::make_unique<AddUserGroupViewModel>(m_bridge.get());
    }
    void TearDown() override
    {
        // Destroyed before the base class tears down, because the model was built on the fixture's
        // bridge.
        m_model.reset();
        UserSetupFixture::TearDown();
    }
    // Callers assert that the pointer is set before they read through it.
    std::shared_ptr<SaveUserGroupRequest> Saved() const
    {
        return LastRequest<SaveUserGroupRequest>("SaveUserGroup");
    }
    std::unique_ptr<AddUserGroupViewModel> m_model;
};

TEST_F(AddUserGroupViewModelTest, LoadsAGroupWithItsChannelKeysAndLayouts)
{
    m_model->readUserGroup(QStringLiteral("g-viewers"), true);
    EXPECT_EQ(m_model->groupId(), QStringLiteral("g-viewers"));
    EXPECT_EQ(m_model->groupName(), QStringLiteral("Viewers"));
    EXPECT_TRUE(m_model->playback());
    EXPECT_TRUE(m_model->audio());
    EXPECT_FALSE(m_model->exportVideo());
    EXPECT_FALSE(m_model->isAllResource());
    EXPECT_EQ(m_model->channelGuidList(), (QVector<QString>{"rec_1", "rec_2"}));
    EXPECT_EQ(m_model->layoutGuidList(), (QVector<QString>{"lay-1"}));
    EXPECT_TRUE(m_model->groupNameList().isEmpty()) << "the group view never fills the picker";

    // The administrators' group as the first run leaves it: no resources.
    m_model->readUserGroup(QStringLiteral("g-admin"), false);
    EXPECT_TRUE(m_model->isAdminGroup());
    EXPECT_TRUE(m_model->channelGuidList().isEmpty());
    EXPECT_TRUE(m_model->layoutGuidList().isEmpty());
    // With false the name list is filled. A byte-wise sort would put Viewers before solo, but here
    // solo comes first and "New user group" ends the list.
    EXPECT_EQ(m_model->groupNameList(),
              (QStringList{"administrator", "solo", "Viewers", "New user group"}));
}

TEST_F(AddUserGroupViewModelTest, ANewGroupGetsAFreshIdentifierEachTime)
{
    // Loading a stored group first makes the checks below meaningful: playback and audio were
    // true, so they are false now only if preparing a new group resets them.
    m_model->readUserGroup(QStringLiteral("g-viewers"), true);
    m_model->readUserGroup(QString(), true);
    const QString first = m_model->groupId();
    // A UUID as text without braces has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(first.size(), 36);
    EXPECT_EQ(first, first.toLower());
    EXPECT_TRUE(m_model->isAllResource());
    EXPECT_FALSE(m_model->playback());
    EXPECT_FALSE(m_model->audio());
    EXPECT_TRUE(m_model->groupName().isEmpty());
    EXPECT_TRUE(m_model->channelGuidList().isEmpty());
    m_model->readUserGroup(QString(), true);
    EXPECT_NE(m_model->groupId(), first);
}

TEST_F(AddUserGroupViewModelTest, SaveSendsChannelKeysAsDevicesAndSkipsMalformedOnes)
{
    m_model->readUserGroup(QString(), true);
    m_model->setGroupName(QStringLiteral("Playback2"));
    m_model->setPlayback(true);
    // Only rec_1 and cam_7 have one underscore with text on both sides. The repeated rec_1
    // collapses in the set, "rec" has no separator, "a_b_c" has two, and "_", "_3" and "dev_" lack
    // a part, which leaves rec with channel 1 and cam with channel 7.
    m_model->saveUserGroup(false, {"rec_1", "rec_1", "rec", "a_b_c", "cam_7", "_", "_3", "dev_"},
                           {"lay-2", "lay-1"});
    Settle(1);
    const auto request = Saved();
    ASSERT_TRUE(request);
    const UserGroup& group = request->userGroup;
    EXPECT_EQ(group.userGroupID, m_model->groupId().toStdString());
    EXPECT_EQ(group.name, "Playback2");
    EXPECT_TRUE(group.playback);
    EXPECT_FALSE(group.deviceControl);
    EXPECT_FALSE(group.accessAllResource);
    ASSERT_TRUE(group.resources);
    EXPECT_EQ(group.resources->devices.size(), 2u);
    EXPECT_EQ(group.resources->devices.at("rec"), (std::set<std::string>{"1"}));
    EXPECT_EQ(group.resources->devices.at("cam"), (std::set<std::string>{"7"}));
    // Layouts go out in the order they were passed, lay-2 before lay-1, and are not sorted.
    EXPECT_EQ(group.resources->layouts, (std::list<std::string>{"lay-2", "lay-1"}));
}

TEST_F(AddUserGroupViewModelTest, AllDevicesStoresNoChannelsButTheLayouts)
{
    m_model->readUserGroup(QStringLiteral("g-admin"), true);
    QSignalSpy results(m_model.get(), &AddUserGroupViewModel::resultMessage);
    // With true as the first argument rec_1 is dropped from the request, while lay-1 is still
    // sent.
    m_model->saveUserGroup(true, {"rec_1"}, {"lay-1"});
    Settle(1);
    const auto request = Saved();
    ASSERT_TRUE(request && request->userGroup.resources);
    EXPECT_TRUE(request->userGroup.isAdminGroup);
    EXPECT_FALSE(request->userGroup.deviceControl);
    EXPECT_TRUE(request->userGroup.resources->devices.empty());
    EXPECT_EQ(request->userGroup.resources->layouts.size(), 1u);
    // The result follows the core's answer, so it is waited for. On success its second argument is
    // the group's id; in the refusals tested below it is empty.
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0][0].toString(), QStringLiteral("Success"));
    EXPECT_EQ(results[0][1].toString(), QStringLiteral("g-admin"));
}

TEST_F(AddUserGroupViewModelTest, ANameOfAnotherGroupIsRefusedItsOwnIsNot)
{
    QSignalSpy results(m_model.get(), &AddUserGroupViewModel::resultMessage);
    m_model->readUserGroup(QStringLiteral("g-solo"), true);
    m_model->setGroupName(QStringLiteral("Viewers"));
    m_model->saveUserGroup(true, {}, {});
    // No waiting here: the model finds the duplicate itself and signals before saveUserGroup
    // returns.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toString(), QStringLiteral("Duplicated name"));
    EXPECT_TRUE(results[0][1].toString().isEmpty());
    EXPECT_TRUE(m_core->CallsOf("SaveUserGroup").empty());

    m_model->setGroupName(QStringLiteral("viewers")); // another case is another name
    m_model->saveUserGroup(true, {}, {});
    // This is the stored name of g-solo, the group being edited, so the duplicate check must leave
    // that group out. Both accepted saves reach the core, hence the count of two.
    m_model->setGroupName(QStringLiteral("solo"));
    m_model->saveUserGroup(true, {}, {});
    Settle(2);
    EXPECT_EQ(m_core->CallsOf("SaveUserGroup").size(), 2u);
}

TEST_F(AddUserGroupViewModelTest, ACoreRefusalIsReportedWithItsText)
{
    m_core->SetErrorCode("SaveUserGroup", ErrorCode::NetworkError);
    QSignalSpy results(m_model.get(), &AddUserGroupViewModel::resultMessage);
    m_model->readUserGroup(QString(), true);
    m_model->setGroupName(QStringLiteral("x"));
    m_model->saveUserGroup(true, {}, {});
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0][0].toString(), QStringLiteral("Network error"));
    EXPECT_TRUE(results[0][1].toString().isEmpty());
}

TEST_F(AddUserGroupViewModelTest, FindsTheFirstGroupOfANameAndFollowsLayoutEvents)
{
    // A second group named solo, whose id g-zz sorts after g-solo; the lookup must still return
    // g-solo.
    auto twin = std::make_shared<SaveUserGroupEvent>();
    twin->userGroup.userGroupID = "g-zz";
    twin->userGroup.name = "solo";
    Deliver(twin);
    EXPECT_EQ(m_model->findUserGroupId(QStringLiteral("solo")), QStringLiteral("g-solo"));
    EXPECT_TRUE(m_model->findUserGroupId(QStringLiteral("nobody")).isEmpty());

    // An unsaved new group is drawn afresh when a layout changes.
    m_model->readUserGroup(QString(), true);
    // Each preparation of a new group draws a new id, so a changed id after the layout event shows
    // that the model reloaded.
    const QString before = m_model->groupId();
    auto layout = std::make_shared<SaveLayoutEvent>();
    layout->layout.layoutID = "lay-9";
    Deliver(layout);
    EXPECT_NE(m_model->groupId(), before);
}

} // namespace
} // namespace UserSetupTest
