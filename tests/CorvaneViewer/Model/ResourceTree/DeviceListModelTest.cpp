// "connect" and "disconnect" of the selected cameras' devices, and the group
// list of the "move to" menus, against the stand-in core.

#include "TreeTestSupport.h"

#include <ContextMenuGroupListModel.h>
#include <DeviceListModel.h>

#include <Events/CoreGroupEvents.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Responses/ServiceDeviceResponses.h>

#include <QAbstractItemModelTester>
#include <QVector>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TreeTest;

class DeviceSwitchTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        auto full = FullInfo();
        full->devices["d-1"] = MakeDevice("d-1", {MakeChannel("d-1", "0", "Gate")});
        full->devices["d-2"] = MakeDevice("d-2", {MakeChannel("d-2", "0", "Yard")});
        Seed(full);
        // The core answers a save with the devices as stored.
        m_core->SetAnswer("UpdateDevices", [](const std::shared_ptr<RequestBase>& request) {
            // The answer has to carry the devices back, as the connect that follows a save depends
            // on a successful answer. A request of another type gets an empty device list.
            auto response = std::make_shared<UpdateDevicesResponse>();
            if (auto save = std::dynamic_pointer_cast<UpdateDevicesRequest>(request))
                response->devices = save->devices;
            return response;
        });
    }

    // Switches the given devices through a model of its own and returns one line per request, in
    // the order sent. A line holds the operation, then the device id of a single-device request,
    // or each saved device with "+" when its connection is in use and "-" when not. Disconnecting
    // d-1 and d-2 thus ends in "UpdateDevices d-1- d-2-".
    std::vector<std::string> Run(const QVector<QString>& ids, bool connection)
    {
        DeviceListModel model(m_bridge.get());
        model.connectionChange(ids, connection);
        // The connect goes out only once the save is answered. The first drain and the pump bring
        // that answer back, and the second drain lets the request it causes reach the core before
        // the calls are read.
        m_core->Drain();
        Pump();
        m_core->Drain();
        std::vector<std::string> out;
        for (const auto& call : TreeCalls()) {
            std::string line = call.operation;
            if (auto one = std::dynamic_pointer_cast<Corvane::Device::DeviceRequestBase>(call.request))
                line += " " + one->deviceID;
            if (auto save = std::dynamic_pointer_cast<UpdateDevicesRequest>(call.request))
                for (const auto& device : save->devices)
                    line += " " + device.deviceID + (device.connectionInfo.use ? "+" : "-");
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(DeviceSwitchTest, ConnectAndDisconnect)
{
    struct Case
    {
        QVector<QString> ids;
        bool connection;
        std::vector<std::string> calls;
    };
    // An id selected three times is switched once, and d-2 before d-1 still comes out as d-1, d-2.
    // Connecting disconnects first as well, then saves, then connects. An empty selection and an
    // unknown id send nothing, not even an empty save.
    const std::vector<Case> cases{
        {{"d-1", "d-1", "d-1"}, true, {"DeviceDisconnect d-1", "UpdateDevices d-1+", "DeviceConnect d-1"}},
        {{"d-2", "d-1"}, false, {"DeviceDisconnect d-1", "DeviceDisconnect d-2", "UpdateDevices d-1- d-2-"}},
        {{}, true, {}},
        {{"gone"}, true, {}},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once, so each row first tears that down. Without the
        // rebuild, the calls of earlier rows would show up in the later ones.
        TearDown();
        SetUp();
        EXPECT_EQ(Run(c.ids, c.connection), c.calls);
    }
}

TEST_F(DeviceSwitchTest, AFailedSaveConnectsNothing)
{
    // The disconnect goes out before the save and is still expected; the failed save must stop the
    // sequence there, with no connect after it.
    m_core->SetErrorCode("UpdateDevices", ErrorCode::InvalidRequest);
    EXPECT_EQ(Run({"d-1"}, true), (std::vector<std::string>{"DeviceDisconnect d-1", "UpdateDevices d-1+"}));
}

std::vector<std::string> Groups(const ContextMenuGroupListModel& model)
{
    std::vector<std::string> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.push_back(model.data(model.index(row), ContextMenuGroupListModel::GroupIdRole).toString().toStdString() +
                      "=" +
                      model.data(model.index(row), ContextMenuGroupListModel::GroupNameRole).toString().toStdString());
    return out;
}

TEST_F(TreeFixture, GroupListFollowsTheCache)
{
    // Made while no groups have been delivered, so its rows come from the events below. The tester
    // in fatal mode aborts on row signals that do not match the model's contents.
    ContextMenuGroupListModel model(m_bridge.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto full = FullInfo();
    full->groups["g-2"] = MakeGroup("g-2", "Yard");
    full->groups["g-1"] = MakeGroup("g-1", "Gate");
    Deliver(full);
    EXPECT_EQ(Groups(model), (std::vector<std::string>{"g-1=Gate", "g-2=Yard"}));
    // A second login's full information does not list the groups twice.
    Deliver(full);
    EXPECT_EQ(Groups(model), (std::vector<std::string>{"g-1=Gate", "g-2=Yard"}));

    // A new group takes its place by id: g-0 comes before g-1 instead of at the end.
    auto saved = std::make_shared<SaveGroupEvent>();
    saved->group = MakeGroup("g-0", "Hall");
    Deliver(saved);
    EXPECT_EQ(Groups(model), (std::vector<std::string>{"g-0=Hall", "g-1=Gate", "g-2=Yard"}));
    auto removed = std::make_shared<RemoveGroupsEvent>();
    removed->groupIDs = {"g-1"};
    Deliver(removed);
    EXPECT_EQ(Groups(model), (std::vector<std::string>{"g-0=Hall", "g-2=Yard"}));
    // 256 is Qt::UserRole, the model's first role. 255 just below it and 258 must both give an
    // invalid QVariant.
    EXPECT_FALSE(model.data(model.index(0), 255).isValid());
    EXPECT_FALSE(model.data(model.index(0), 258).isValid());
    EXPECT_EQ(model.roleNames().value(256), "groupId");
}

} // namespace
