// The device picker: the tree built from the cache, its rebuilds on device
// events and its status refresh on request.

#include "SetupTreeTestSupport.h"

#include <DevicePhysicalTreeSourceModel.h>

#include <Events/CoreDeviceEvents.h>
#include <Events/DeviceStatusEvent.h>

using namespace SetupTreeTest;

namespace {

class DevicePhysicalTreeSourceModelTest : public SetupTreeFixture
{
protected:
    void SetUp() override
    {
        SetupTreeFixture::SetUp();
        auto event = std::make_shared<FullInfoEvent>();
        Core::Device d1 = MakeDevice("d1",
                                     {MakeChannel("d1", "1", "Cam1"), MakeChannel("d1", "2", "Cam2"),
                                      MakeChannel("d1", "10", "Cam10"), MakeChannel("d1", "x", "Bad")},
                                     "192.168.0.5");
        d1.modelName = "XYZ-1000";
        event->devices["d1"] = d1;
        event->devicesStatus["d1"] = MakeStatus("d1", {{"1", 4}, {"2", 3}});
        event->devices["d2"] = MakeDevice("d2", {MakeChannel("d2", "1", "Door")});
        event->devicesStatus["d2"] = MakeStatus("d2", {{"1", 2}}, 1);
        event->devices["d3"] = MakeDevice("d3", {MakeChannel("d3", "1", "Yard")});
        Seed(event);
    }
};

TEST_F(DevicePhysicalTreeSourceModelTest, BuildsEveryDeviceWithItsChannels)
{
    auto& model = Make<DevicePhysicalTreeSourceModel>();
    // Channels in text order (1, 10, 2); the non-decimal channel id is left out.
    EXPECT_EQ(Dump(model.deviceRoot()), "XYZ-1000(192.168.0.5) [3/1]\n"
                                        "  Cam1 [4/1]\n"
                                        "  Cam10 [4/2]\n"
                                        "  Cam2 [4/2]\n"
                                        "NVR-16(10.0.0.5) [3/2]\n"
                                        "  Door [4/1]\n"
                                        "NVR-16(10.0.0.5) [3/2]\n"
                                        "  Yard [4/2]\n");
    TreeItemModel* cam10 = model.findItem(QStringLiteral("d1_10"));
    ASSERT_NE(cam10, nullptr);
    auto* info = qobject_cast<DeviceTreeItemInfo*>(cam10->itemInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->channelNumber(), 10);
    EXPECT_EQ(info->sortNumber(), 10);
    EXPECT_EQ(info->deviceAddress(), QStringLiteral("192.168.0.5"));
    EXPECT_EQ(info->modelName(), QStringLiteral("model-10"));
    EXPECT_EQ(info->deviceName(), QStringLiteral("model-10"));
    EXPECT_EQ(info->deviceUuid(), QString());
    EXPECT_EQ(model.findItem(QStringLiteral("d1_x")), nullptr);
}

TEST_F(DevicePhysicalTreeSourceModelTest, ConnectedOnlyThenAnEventRebuildsWithAllChannels)
{
    auto& model = Make<DevicePhysicalTreeSourceModel>();
    model.readDevices(false);
    EXPECT_EQ(Dump(model.deviceRoot()), "XYZ-1000(192.168.0.5) [3/1]\n"
                                        "  Cam1 [4/1]\n"
                                        "  Cam10 [4/2]\n"
                                        "  Cam2 [4/2]\n"
                                        "NVR-16(10.0.0.5) [3/2]\n"
                                        "NVR-16(10.0.0.5) [3/2]\n");
    auto added = std::make_shared<AddDeviceEvent>();
    added->device = MakeDevice("d4", {MakeChannel("d4", "1", "Gate")}, "10.0.0.9");
    Deliver(added);
    EXPECT_NE(model.findItem(QStringLiteral("d2_1")), nullptr);
    EXPECT_NE(model.findItem(QStringLiteral("d4_1")), nullptr);
    EXPECT_EQ(model.deviceRoot()->childCount(), 4);
}

// A recorder reports every input it has; the unused ones carry no name and
// are left out, under every kind of read, while the cameras in use stay.
TEST_F(DevicePhysicalTreeSourceModelTest, UnusedChannelsAreNotListed)
{
    auto event = std::make_shared<FullInfoEvent>();
    std::vector<DeviceChannel> inputs;
    for (int input = 1; input <= 16; ++input) {
        const std::string id = std::to_string(input);
        inputs.push_back(input <= 4 ? MakeChannel("rec", id, "recorder " + id) : MakeChannel("rec", id, "", false));
    }
    event->devices["rec"] = MakeDevice("rec", inputs);
    event->devicesStatus["rec"] = MakeStatus("rec", {});
    Seed(event);
    auto& model = Make<DevicePhysicalTreeSourceModel>();
    const std::string shown = "NVR-16(10.0.0.5) [3/1]\n"
                              "  recorder 1 [4/2]\n"
                              "  recorder 2 [4/2]\n"
                              "  recorder 3 [4/2]\n"
                              "  recorder 4 [4/2]\n";
    EXPECT_EQ(Dump(model.deviceRoot()), shown);
    model.readDevices(false);
    EXPECT_EQ(Dump(model.deviceRoot()), shown);
    EXPECT_FALSE(model.getModelIndex(QStringLiteral("rec_5")).isValid());
    // A channel taken into use is listed from the next rebuild on.
    event->devices["rec"].channels["5"] = MakeChannel("rec", "5", "recorder 5");
    auto updated = std::make_shared<UpdateDevicesEvent>();
    updated->devices = {event->devices["rec"]};
    Deliver(updated);
    EXPECT_TRUE(model.getModelIndex(QStringLiteral("rec_5")).isValid());
}

TEST_F(DevicePhysicalTreeSourceModelTest, FlagsAndLookups)
{
    auto& model = Make<DevicePhysicalTreeSourceModel>();
    const QModelIndex device = model.getModelIndex(QStringLiteral("d1"));
    const QModelIndex channel = model.getModelIndex(QStringLiteral("d1_2"));
    ASSERT_TRUE(device.isValid());
    ASSERT_TRUE(channel.isValid());
    EXPECT_EQ(model.parent(channel), device);
    EXPECT_FALSE(model.flags(device) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(device) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model.flags(channel) & Qt::ItemIsSelectable);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    // The device root is no longer in the map once the devices are read.
    EXPECT_FALSE(model.getModelIndex(QString::fromStdString(NilId)).isValid());
    EXPECT_FALSE(model.getModelIndex(QStringLiteral("d9_1")).isValid());
    EXPECT_EQ(model.roleNames().value(257), "display");
}

TEST_F(DevicePhysicalTreeSourceModelTest, StatusesChangeOnlyOnRequest)
{
    auto& model = Make<DevicePhysicalTreeSourceModel>();
    auto status = std::make_shared<Corvane::Device::DeviceStatusEvent>();
    status->deviceID = "d1";
    status->deviceStatus = MakeStatus("d1", {{"1", 3}, {"2", 2}}, 2);
    Deliver(status);
    EXPECT_EQ(model.findItem(QStringLiteral("d1_1"))->itemInfo()->itemStatus(), 1);
    model.updateChannelStatus();
    EXPECT_EQ(model.findItem(QStringLiteral("d1"))->itemInfo()->itemStatus(), 2);
    EXPECT_EQ(model.findItem(QStringLiteral("d1_1"))->itemInfo()->itemStatus(), 2);
    EXPECT_EQ(model.findItem(QStringLiteral("d1_2"))->itemInfo()->itemStatus(), 1);
    // Channels without a status entry keep theirs.
    EXPECT_EQ(model.findItem(QStringLiteral("d1_10"))->itemInfo()->itemStatus(), 2);
}

TEST_F(DevicePhysicalTreeSourceModelTest, RemovedDevicesLeaveTheTree)
{
    auto& model = Make<DevicePhysicalTreeSourceModel>();
    auto removed = std::make_shared<RemoveDevicesEvent>();
    removed->deviceIDs = {"d1", "unknown"};
    Deliver(removed);
    EXPECT_EQ(model.findItem(QStringLiteral("d1_1")), nullptr);
    EXPECT_EQ(model.deviceRoot()->childCount(), 2);
}

} // namespace
