// The device setup tree: a table of core events applied to the same seeded
// tree, with the tree and the expand requests afterwards.

#include "SetupTreeTestSupport.h"

#include <DeviceListTreeSourceModel.h>

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/DeviceStatusEvent.h>

#include <QSignalSpy>

#include <functional>

using namespace SetupTreeTest;

namespace {

class DeviceListTreeSourceModelTest : public SetupTreeFixture
{
protected:
    void SetUp() override
    {
        SetupTreeFixture::SetUp();
        auto event = std::make_shared<FullInfoEvent>();
        Core::Device lobby = MakeDevice("d1",
                                        {MakeChannel("d1", "1", "Cam1"), MakeChannel("d1", "2", "Cam2", false),
                                         MakeChannel("d1", "3", "Cam3"), MakeChannel("d1", "4", "Cam4")},
                                        "10.1.1.2");
        lobby.name = "Lobby";
        event->devices["d1"] = lobby;
        event->devicesStatus["d1"] = MakeStatus("d1", {{"1", 4}, {"2", 2}, {"3", 5}});
        event->devices["d2"] = MakeDevice("d2", {MakeChannel("d2", "1", "Door")});
        event->devicesStatus["d2"] = MakeStatus("d2", {{"1", 2}}, 1);
        Seed(event);
    }
};

constexpr const char* BaseDump = "Lobby (10.1.1.2) [3/1]\n"
                                 "  Cam1 [4/1]\n"
                                 "  Cam2 [4/3]\n"
                                 "  Cam3 [4/2]\n"
                                 "  Cam4 [4/3]\n"
                                 "dev d2 (10.0.0.5) [3/2]\n"
                                 "  Door [4/1]\n";

TEST_F(DeviceListTreeSourceModelTest, EmptyUntilReadThenEveryDevice)
{
    auto& model = Make<DeviceListTreeSourceModel>();
    EXPECT_EQ(model.deviceRoot()->childCount(), 0);
    QSignalSpy expand(&model, &DeviceListTreeSourceModel::expand);
    model.readDevices();
    EXPECT_EQ(Dump(model.deviceRoot()), BaseDump);
    EXPECT_EQ(expand.count(), 1);
    EXPECT_TRUE(model.flags(model.getModelIndex(QStringLiteral("d1"))) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(model.getModelIndex(QStringLiteral("d1_1"))) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable); // the device root
}

TEST_F(DeviceListTreeSourceModelTest, EventTable)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<std::shared_ptr<EventBase>>()> make;
        const char* dump;
        int expands;
    };
    auto deviceStatus = [](const std::string& id, std::map<std::string, int> channels, int status) {
        auto e = std::make_shared<Corvane::Device::DeviceStatusEvent>();
        e->deviceID = id;
        e->deviceStatus = MakeStatus(id, std::move(channels), status);
        return e;
    };
    auto channelStatus = [](const std::string& device, const std::string& channel, int value) {
        auto e = std::make_shared<Corvane::Device::ChannelStatusEvent>();
        ChannelStatus entry;
        entry.deviceID = device;
        entry.channelID = channel;
        entry.status = value;
        e->channelStatus[device + "_" + channel] = entry;
        return e;
    };
    auto removeDevices = [](std::vector<std::string> ids) {
        auto e = std::make_shared<RemoveDevicesEvent>();
        e->deviceIDs = std::move(ids);
        return e;
    };
    const std::vector<Case> cases = {
        // The unused channel shows Normal after a status event (the use flag
        // is not consulted there).
        {"1 device status", [&] { return std::vector<std::shared_ptr<EventBase>>{deviceStatus("d1", {{"1", 3}, {"2", 4}, {"9", 2}}, 2)}; },
         "Lobby (10.1.1.2) [3/2]\n  Cam1 [4/2]\n  Cam2 [4/1]\n  Cam3 [4/2]\n  Cam4 [4/3]\n"
         "dev d2 (10.0.0.5) [3/2]\n  Door [4/1]\n", 0},
        {"1 device status of an unknown device", [&] { return std::vector<std::shared_ptr<EventBase>>{deviceStatus("zz", {{"1", 3}}, 2)}; },
         BaseDump, 0},
        {"2 channel status", [&] { return std::vector<std::shared_ptr<EventBase>>{channelStatus("d2", "1", 5), channelStatus("d1", "4", 2)}; },
         "Lobby (10.1.1.2) [3/1]\n  Cam1 [4/1]\n  Cam2 [4/3]\n  Cam3 [4/2]\n  Cam4 [4/1]\n"
         "dev d2 (10.0.0.5) [3/2]\n  Door [4/2]\n", 0},
        {"10012 add device",
         [&] {
             auto e = std::make_shared<AddDeviceEvent>();
             e->device = MakeDevice("d3", {MakeChannel("d3", "1", "Gate")}, "10.0.0.7");
             e->deviceStatus = MakeStatus("d3", {{"1", 2}});
             return std::vector<std::shared_ptr<EventBase>>{e};
         },
         "Lobby (10.1.1.2) [3/1]\n  Cam1 [4/1]\n  Cam2 [4/3]\n  Cam3 [4/2]\n  Cam4 [4/3]\n"
         "dev d2 (10.0.0.5) [3/2]\n  Door [4/1]\ndev d3 (10.0.0.7) [3/1]\n  Gate [4/1]\n", 1},
        {"10012 add a device that is there",
         [&] {
             auto e = std::make_shared<AddDeviceEvent>();
             e->device = MakeDevice("d2", {MakeChannel("d2", "1", "Renamed")});
             return std::vector<std::shared_ptr<EventBase>>{e};
         },
         BaseDump, 0},
        {"10013 remove, then a status for its channel", [&] { return std::vector<std::shared_ptr<EventBase>>{removeDevices({"d1"}), channelStatus("d1", "1", 3)}; },
         "dev d2 (10.0.0.5) [3/2]\n  Door [4/1]\n", 1},
        {"10013 only unknown ids still resets and expands", [&] { return std::vector<std::shared_ptr<EventBase>>{removeDevices({"nope", "d1_1"})}; },
         BaseDump, 1},
        {"10035 update devices rebuilds from the cache",
         [&] {
             auto e = std::make_shared<UpdateDevicesEvent>();
             Core::Device lobby = MakeDevice("d1", {MakeChannel("d1", "1", "Cam1")}, "10.1.1.3");
             lobby.name = "Hall";
             e->devices = {lobby};
             return std::vector<std::shared_ptr<EventBase>>{e};
         },
         nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto& model = Make<DeviceListTreeSourceModel>();
        model.readDevices();
        QSignalSpy expand(&model, &DeviceListTreeSourceModel::expand);
        for (const auto& event : c.make())
            Deliver(event);
        if (c.dump)
            EXPECT_EQ(Dump(model.deviceRoot()), c.dump);
        else
            EXPECT_EQ(Dump(model.deviceRoot()).rfind("Hall (10.1.1.3) [3/1]\n", 0), 0u) << Dump(model.deviceRoot());
        EXPECT_EQ(expand.count(), c.expands);
    }
}

} // namespace
