// The event rule editor's recipient and device-event pickers: tree dumps
// after builds, and which core events rebuild them.

#include "SetupTreeTestSupport.h"

#include <DeviceEmailTreeSourceModel.h>
#include <DeviceEventTreeSourceModel.h>

#include <Events/CoreDeviceEvents.h>
#include <Events/CoreUserEvents.h>

#include <string>

using namespace SetupTreeTest;

namespace {

// Prints the UUID of each node as well, which the shared Dump leaves out: for a user it is the
// user ID, for a group the group's name. The node passed in is not printed itself.
std::string Names(const TreeItemModel* node, int depth = 0)
{
    std::string out;
    for (const TreeItemModel* child : node->children()) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + child->displayName().toStdString() + " " +
               child->uuid().toStdString() + " [" + std::to_string(child->itemInfo()->itemType()) + "/" +
               std::to_string(child->itemInfo()->itemStatus()) + "]\n";
        out += Names(child, depth + 1);
    }
    return out;
}

User MakeUser(const std::string& id, const std::string& group, const std::string& name, const std::string& email)
{
    User user;
    user.userID = id;
    user.userGroupID = group;
    user.name = name;
    user.email = email;
    return user;
}

class EventPickerTreesTest : public SetupTreeFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first because Seed writes through the bridge it creates.
        SetupTreeFixture::SetUp();
        auto event = std::make_shared<FullInfoEvent>();
        // g1 and g3 share a name because group nodes have the name as their UUID, and g2 has no
        // user. Only the first pair spells out its type; the other braces take the type deduced
        // from it.
        for (const auto& [id, name] : {std::pair<std::string, std::string>{"g1", "Guards"}, {"g2", "Empty"},
                                       {"g3", "Guards"}}) {
            UserGroup group;
            group.userGroupID = id;
            group.name = name;
            event->userGroups[id] = group;
        }
        event->users["u1"] = MakeUser("u1", "g1", "Ann", "ann@example.org");
        // The empty address puts the placeholder text into Bob's node name. The node can still be
        // selected.
        event->users["u2"] = MakeUser("u2", "g1", "Bob", "");
        event->users["u3"] = MakeUser("u3", "g3", "Cid", "cid@example.org");
        event->users["u4"] = MakeUser("u4", "gone", "Orphan", "o@example.org");
        Core::Device recorder = MakeDevice("D", {}, "10.0.0.8");
        recorder.modelName = "M";
        event->devices["D"] = recorder;
        // Device status 5 shows as item status 1, while E, which has no status record, shows as 2.
        event->devicesStatus["D"] = MakeStatus("D", {}, 5);
        Core::Device camera = MakeDevice("E", {}, "10.0.0.9");
        camera.modelName = "C";
        event->devices["E"] = camera; // no status: not connected
        Seed(event);
    }
};

TEST_F(EventPickerTreesTest, RecipientsUnderTheirGroups)
{
    auto& model = Make<DeviceEmailTreeSourceModel>();
    EXPECT_EQ(model.topItem()->itemInfo()->itemType(), 23);
    EXPECT_EQ(model.topItem()->displayName(), QStringLiteral("All user"));
    model.readEmail();
    // The second "Guards" group has its own node and user; a user of a group
    // that is not cached is not listed.
    EXPECT_EQ(Names(model.topItem()), "Guards Guards [24/1]\n"
                                      "  Ann (ann@example.org) u1 [25/1]\n"
                                      "  Bob (Please set up your E-mail before using it.) u2 [25/1]\n"
                                      "Empty Empty [24/1]\n"
                                      "Guards Guards [24/1]\n"
                                      "  Cid (cid@example.org) u3 [25/1]\n");
    // Both Guards nodes have the same UUID, and the lookup gives the later one, the third child.
    // The first cannot be reached this way.
    EXPECT_EQ(model.findItem(QStringLiteral("Guards")), model.topItem()->children().at(2));
    EXPECT_TRUE(model.flags(model.getModelIndex(QStringLiteral("u2"))) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.flags(model.getModelIndex(QStringLiteral("Guards"))) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.getModelIndex(QStringLiteral("u4")).isValid());
}

TEST_F(EventPickerTreesTest, DevicesFlatWithTheirState)
{
    auto& model = Make<DeviceEventTreeSourceModel>();
    model.readDevice();
    // The node name is the model name with the host in brackets, not the record's own name, which
    // MakeDevice sets to dev D.
    EXPECT_EQ(Names(model.topItem()), "M(10.0.0.8) D [3/1]\nC(10.0.0.9) E [3/2]\n");
    // A device that is not connected can still be chosen; the item at the first top-level row
    // cannot.
    EXPECT_TRUE(model.flags(model.getModelIndex(QStringLiteral("E"))) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
}

TEST_F(EventPickerTreesTest, DeviceEventsRebuildBothUserEventsNeither)
{
    auto& email = Make<DeviceEmailTreeSourceModel>();
    email.readEmail();
    // The fixture holds one model, and a second Make would destroy the email model, so this one is
    // a local with its own tester. Both are gone before TearDown drops the bridge.
    DeviceEventTreeSourceModel devices(m_bridge.get());
    QAbstractItemModelTester tester(&devices, QAbstractItemModelTester::FailureReportingMode::Fatal);
    devices.readDevice();

    auto saved = std::make_shared<SaveUserEvent>();
    saved->user = MakeUser("u5", "g2", "Eve", "eve@example.org");
    Deliver(saved);
    EXPECT_FALSE(email.getModelIndex(QStringLiteral("u5")).isValid());

    auto removed = std::make_shared<RemoveDevicesEvent>();
    removed->deviceIDs = {"E"};
    Deliver(removed);
    EXPECT_EQ(Names(devices.topItem()), "M(10.0.0.8) D [3/1]\n");
    // Eve shows up only now: the removal of a device rebuilt the recipients from the cache, which
    // had taken her in with the earlier event.
    EXPECT_TRUE(email.getModelIndex(QStringLiteral("u5")).isValid());
}

} // namespace
