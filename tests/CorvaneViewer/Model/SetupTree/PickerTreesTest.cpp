// The small pickers: the result-table filter, the alarm input and output
// pickers and the layout picker, as tree dumps after builds and events.

#include "SetupTreeTestSupport.h"

#include <DeviceAlarmInTreeSourceModel.h>
#include <DeviceAlarmOutTreeSourceModel.h>
#include <DeviceFilterTreeSourceModel.h>
#include <SetupTreeRegistration.h>
#include <UserLayoutTreeSourceModel.h>

#include <Events/CoreDeviceEvents.h>
#include <Events/CoreLayoutEvents.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

using namespace SetupTreeTest;

namespace {

// "name uuid" per node, indented by depth.
void DumpUuids(const TreeItemModel* node, int depth, std::string& out)
{
    for (const TreeItemModel* child : node->children()) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + child->displayName().toStdString() + " " +
               child->uuid().toStdString() + " [" + std::to_string(child->itemInfo()->itemStatus()) + "]\n";
        DumpUuids(child, depth + 1, out);
    }
}

std::string Uuids(const TreeItemModel* node)
{
    std::string out;
    DumpUuids(node, 0, out);
    return out;
}

// All the tests share one seeded cache: recorder D with many channels, inputs and outputs, camera
// E with few and no status record, and two layouts of the same name.
class PickerTreesTest : public SetupTreeFixture
{
protected:
    void SetUp() override
    {
        SetupTreeFixture::SetUp();
        auto event = std::make_shared<FullInfoEvent>();
        Core::Device recorder = MakeDevice("D", {}, "10.0.0.8");
        recorder.modelName = "M";
        // The channel IDs 0 to 15 are also the map keys, so the lines below that use 0 and 3 reach
        // existing channels.
        for (int i = 0; i < 16; ++i) {
            DeviceChannel channel = MakeChannel("D", std::to_string(i), "ch" + std::to_string(i));
            recorder.channels[std::to_string(i)] = channel;
        }
        recorder.channels["0"].channelInputs["1"] = ChannelInput{"D", "0", "1"};
        recorder.channels["3"].channelInputs["2"] = ChannelInput{"D", "3", "2"};
        // An input whose ID is not a number gets no item: x here and bad below are absent from
        // both alarm input dumps.
        recorder.channels["3"].channelInputs["x"] = ChannelInput{"D", "3", "x"};
        // Ten inputs bring in an ID of two digits, which shows that the order goes by the text of
        // the ID: D_10 comes between D_1 and D_2.
        for (int i = 1; i <= 10; ++i)
            recorder.deviceInputs[std::to_string(i)] = DeviceInput{"D", std::to_string(i)};
        recorder.deviceInputs["bad"] = DeviceInput{"D", "bad"};
        recorder.deviceOutputs["1"] = DeviceOutput{"D", "1", 0};
        // The last value picks the label of the output: 0 gives AlarmOut, 1 gives Beep.
        recorder.deviceOutputs["2"] = DeviceOutput{"D", "2", 1};
        event->devices["D"] = recorder;
        event->devicesStatus["D"] = MakeStatus("D", {}, 4);
        Core::Device camera = MakeDevice("E", {MakeChannel("E", "1", "Cam")}, "10.0.0.9");
        camera.modelName = "C";
        for (int i = 1; i <= 4; ++i)
            camera.deviceInputs[std::to_string(i)] = DeviceInput{"E", std::to_string(i)};
        camera.deviceOutputs["1"] = DeviceOutput{"E", "1", 0};
        event->devices["E"] = camera; // no status: not connected
        Layout mine;
        mine.layoutID = "L2";
        mine.name = "Same";
        event->layouts["L2"] = mine;
        // The copy keeps the name Same and differs in ID and user name. Both layouts are listed,
        // so another user's name does not hide one, and L1 comes first although it is added
        // second.
        Layout other = mine;
        other.layoutID = "L1";
        other.userName = "someone else";
        event->layouts["L1"] = other;
        Seed(event);
    }
};

TEST_F(PickerTreesTest, AlarmInputsNormalAndNetwork)
{
    auto& model = Make<DeviceAlarmInTreeSourceModel>();
    // The nil ID finds an item only until the first read.
    EXPECT_TRUE(model.getModelIndex(QString::fromStdString(NilId)).isValid());
    model.readAlarmIn();
    EXPECT_FALSE(model.getModelIndex(QString::fromStdString(NilId)).isValid());
    // D's input numbers are padded to two digits and E's are not: D has sixteen channels and ten
    // numbered inputs, E has one channel and four inputs. E's inputs have status 1 although E
    // itself has 2, so they do not take over the state of the device.
    EXPECT_EQ(Uuids(model.topItem()), "M(10.0.0.8) D [1]\n"
                                      "  M-01(AlarmIn) D_1 [1]\n"
                                      "  M-10(AlarmIn) D_10 [1]\n"
                                      "  M-02(AlarmIn) D_2 [1]\n"
                                      "  M-03(AlarmIn) D_3 [1]\n"
                                      "  M-04(AlarmIn) D_4 [1]\n"
                                      "  M-05(AlarmIn) D_5 [1]\n"
                                      "  M-06(AlarmIn) D_6 [1]\n"
                                      "  M-07(AlarmIn) D_7 [1]\n"
                                      "  M-08(AlarmIn) D_8 [1]\n"
                                      "  M-09(AlarmIn) D_9 [1]\n"
                                      "C(10.0.0.9) E [2]\n"
                                      "  C-1(AlarmIn) E_1 [1]\n"
                                      "  C-2(AlarmIn) E_2 [1]\n"
                                      "  C-3(AlarmIn) E_3 [1]\n"
                                      "  C-4(AlarmIn) E_4 [1]\n");
    EXPECT_TRUE(model.flags(model.getModelIndex(QStringLiteral("D_1"))) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.flags(model.getModelIndex(QStringLiteral("D"))) & Qt::ItemIsSelectable);
    // Network mode lists the inputs that belong to channels in place of the device's own. The UUID
    // then has three parts, device, channel and input, as in D_3_2. E has no such input but keeps
    // its device node.
    model.readAlarmIn(true);
    EXPECT_EQ(Uuids(model.topItem()), "M(10.0.0.8) D [1]\n"
                                      "  M-CH00-1 (Alarm Input) D_0_1 [1]\n"
                                      "  M-CH03-2 (Alarm Input) D_3_2 [1]\n"
                                      "C(10.0.0.9) E [2]\n");
    auto* info = qobject_cast<DeviceTreeItemInfo*>(model.findItem(QStringLiteral("D_3_2"))->itemInfo());
    // For D_3_2 the channel number holds the input, 2, and the sort number holds the channel, 3.
    EXPECT_EQ(info->channelNumber(), 2);
    EXPECT_EQ(info->sortNumber(), 3);
    EXPECT_EQ(info->deviceAddress(), QStringLiteral("10.0.0.8"));
    // A full information event rebuilds in the mode last asked for.
    Deliver(std::make_shared<FullInfoEvent>());
    // The delivered event carries no devices, so the rebuilt tree is empty, and the mode has to
    // outlive the rebuild.
    EXPECT_TRUE(model.isNetworkAlarmIn());
    EXPECT_EQ(model.topItem()->childCount(), 0);
}

TEST_F(PickerTreesTest, AlarmOutputs)
{
    auto& model = Make<DeviceAlarmOutTreeSourceModel>();
    model.readAlarmOut();
    EXPECT_EQ(Uuids(model.topItem()), "M(10.0.0.8) D [1]\n"
                                      "  M-1 (AlarmOut) D_1 [1]\n"
                                      "  M-2 (Beep) D_2 [1]\n"
                                      "C(10.0.0.9) E [2]\n"
                                      "  C-1 (AlarmOut) E_1 [1]\n");
    EXPECT_TRUE(model.flags(model.getModelIndex(QStringLiteral("D_2"))) & Qt::ItemIsSelectable);
    auto removed = std::make_shared<RemoveDevicesEvent>();
    removed->deviceIDs = {"E"};
    // The outputs of a removed device go with it: C-1 disappears together with E.
    Deliver(removed);
    EXPECT_EQ(Uuids(model.topItem()), "M(10.0.0.8) D [1]\n  M-1 (AlarmOut) D_1 [1]\n  M-2 (Beep) D_2 [1]\n");
}

TEST_F(PickerTreesTest, ResultFilterFromRows)
{
    auto& model = Make<DeviceFilterTreeSourceModel>();
    // A row is device ID, channel ID, device name and channel name. Cached names win over the
    // row's, so D shows dev D and ch1. X is not cached and takes its names from the rows, as does
    // channel 9 of the cached E. The second D row repeats a pair and adds nothing, an empty
    // channel ID yields just the device, and the row with two fields is dropped.
    model.setDevices({{"D", "1", "row device", "row channel"},
                      {"D", "1", "again", "again"},
                      {"X", "", "Far recorder", ""},
                      {"X", "7", "Far recorder", "Far cam"},
                      {"short", "1"},
                      {"E", "9", "row", "Unknown channel"}});
    // E has status 1 here, while the alarm pickers show it as 2 for want of a status record.
    EXPECT_EQ(Uuids(model.topItem()), "dev D D [1]\n"
                                      "  ch1 D_1 [1]\n"
                                      "Far recorder X [1]\n"
                                      "  Far cam X_7 [1]\n"
                                      "dev E E [1]\n"
                                      "  Unknown channel E_9 [1]\n");
    auto* info = qobject_cast<DeviceTreeItemInfo*>(model.findItem(QStringLiteral("X_7"))->itemInfo());
    EXPECT_EQ(info->deviceName(), QStringLiteral("Far recorder"));
    // X_7 is not in the cache and has channel number 1, not the 7 of its ID.
    EXPECT_EQ(info->channelNumber(), 1);
    const QModelIndex device = model.getModelIndex(QStringLiteral("D"));
    EXPECT_FALSE(model.flags(device) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(model.getModelIndex(QStringLiteral("D_1"))) & Qt::ItemIsSelectable);
    // The index taken before the switch is asked again after it, so the switch has to change the
    // flags without rebuilding the tree. The item at the first top-level row stays unselectable.
    model.setSelectableDeviceItem(true);
    EXPECT_TRUE(model.flags(device) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
}

TEST_F(PickerTreesTest, LayoutsFollowSaveAndRemoveButNotSaveLayouts)
{
    // The tree is filled without a read call, from the cache that SetUp has seeded beforehand.
    auto& model = Make<UserLayoutTreeSourceModel>();
    EXPECT_EQ(Uuids(model.layoutRoot()), "Same L1 [1]\nSame L2 [1]\n");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(model.getModelIndex(QStringLiteral("L1"))) & Qt::ItemIsSelectable);
    auto saved = std::make_shared<SaveLayoutEvent>();
    saved->layout.layoutID = "L3";
    saved->layout.name = "New";
    Deliver(saved);
    EXPECT_EQ(Uuids(model.layoutRoot()), "Same L1 [1]\nSame L2 [1]\nNew L3 [1]\n");
    auto removed = std::make_shared<RemoveLayoutsEvent>();
    removed->layoutIDs = {"L1"};
    Deliver(removed);
    EXPECT_EQ(Uuids(model.layoutRoot()), "Same L2 [1]\nNew L3 [1]\n");
    EXPECT_FALSE(model.getModelIndex(QStringLiteral("L1")).isValid());
    // The event for several layouts leaves the tree as it was: L2 keeps the name Same although the
    // event renames it.
    auto many = std::make_shared<SaveLayoutsEvent>();
    Layout renamed;
    renamed.layoutID = "L2";
    renamed.name = "Renamed";
    many->layouts = {{"L2", renamed}};
    Deliver(many);
    EXPECT_EQ(Uuids(model.layoutRoot()), "Same L2 [1]\nNew L3 [1]\n");
}

TEST_F(PickerTreesTest, EveryTreeIsAQmlType)
{
    Corvane::Viewer::RegisterSetupTreeTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // QML creates the models itself, without the bridge argument that Make passes, so each type
    // must work from its registration alone. Setting searchType to 2 checks that the property can
    // be written from QML.
    component.setData("import QtQml 2.15\n"
                      "import Corvane.Tree 1.0\n"
                      "import Corvane.DeviceListTreeSourceModel 1.0\n"
                      "import Corvane.DeviceSelectionTreeSourceModel 1.0\n"
                      "import Corvane.DeviceFilterTreeSourceModel 1.0\n"
                      "import Corvane.UserLayoutTreeSourceModel 1.0\n"
                      "QtObject { property int count: trees.length; property list<QtObject> trees: [DevicePhysicalTreeSourceModel {}, DeviceAlarmInTreeSourceModel {},"
                      " DeviceAlarmOutTreeSourceModel {}, DeviceListTreeSourceModel {},"
                      " DeviceSelectionTreeSourceModel { searchType: 2 }, DeviceFilterTreeSourceModel {},"
                      " UserLayoutTreeSourceModel {}] }\n",
                      QUrl::fromLocalFile(QStringLiteral("/virtual/Trees.qml")));
    // create gives null for a component that did not compile, so readiness is checked first to get
    // the error text into the report.
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->property("count").toInt(), 7);
}

} // namespace
