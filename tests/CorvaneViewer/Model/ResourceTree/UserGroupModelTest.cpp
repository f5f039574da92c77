// The logged-in user's rights as the bindings read them, re-announced only
// after a full information load.

#include "TreeTestSupport.h"

#include <UserGroupModel.h>

#include <Events/CoreUserEvents.h>

#include <QSignalSpy>

using namespace TreeTest;

namespace {

class UserGroupModelTest : public TreeFixture
{
};

TEST_F(UserGroupModelTest, RightsComeFromTheCacheAndAreAnnouncedOnlyOnFullInfo)
{
    UserGroupModel model(m_bridge.get());
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char* signal : {SIGNAL(userIdChanged()), SIGNAL(isAdminChanged()), SIGNAL(playbackChanged()),
                               SIGNAL(exportVideoChanged()), SIGNAL(ptzControlChanged()), SIGNAL(audioChanged()),
                               SIGNAL(micChanged())})
        spies.push_back(std::make_unique<QSignalSpy>(&model, signal));

    Deliver(FullInfo(/*userType=*/1));
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(model.userId(), QStringLiteral("alice"));
    EXPECT_TRUE(model.isAdmin());
    EXPECT_TRUE(model.playback());
    EXPECT_FALSE(model.exportVideo());
    EXPECT_FALSE(model.ptzControl());
    EXPECT_FALSE(model.audio());
    EXPECT_FALSE(model.mic());

    auto saved = std::make_shared<SaveUserGroupEvent>();
    saved->userGroup = m_bridge->DB()->GetLoginUserRole();
    saved->userGroup.exportVideo = true;
    Deliver(saved);
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 1) << "only a full information load re-announces";

    Deliver(FullInfo(/*userType=*/2));
    EXPECT_FALSE(model.isAdmin());
    EXPECT_EQ(spies[1]->count(), 2);
}

// The user counts as an administrator only once his own record is cached:
// not before the first full information, and not in the moment between a
// new login and its full information, while the previous user's record is
// still there.
TEST_F(UserGroupModelTest, NoAdministratorBeforeTheLoggedInUsersOwnRecord)
{
    UserGroupModel model(m_bridge.get());
    EXPECT_FALSE(model.isAdmin()) << "before any full information";
    Deliver(FullInfo(/*userType=*/0));
    EXPECT_TRUE(model.isAdmin());
    m_bridge->DB()->SetLoginUserID("bob");
    EXPECT_FALSE(model.isAdmin()) << "another login, alice's record still cached";
}

} // namespace
