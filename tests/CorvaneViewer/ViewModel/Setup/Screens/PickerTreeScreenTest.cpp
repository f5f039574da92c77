// The picker tree control over the pickers' tree models as the screens
// stack them (source model, resource-tree proxy, tree control), with a
// recorder of four channels and a one-channel camera: every channel row is
// shown, and a picked set of channels is selected again after a rebuild.

#include <CorvaneStyleRegistration.h>
#include <ResourceTreeRegistration.h>
#include <SetupTreeRegistration.h>

#include <QuickScreens.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QPointF>
#include <QVector>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

Corvane::Core::DeviceChannel Channel(const std::string& device, const std::string& id, const std::string& name)
{
    Corvane::Core::DeviceChannel channel;
    channel.deviceID = device;
    channel.channelID = id;
    channel.name = name;
    channel.use = true;
    channel.supportEventSearch = true;
    return channel;
}

// A connected recorder "rec" of four channels and a connected camera "cam".
std::shared_ptr<Corvane::Core::FullInfoEvent> RecorderAndCamera()
{
    auto event = std::make_shared<Corvane::Core::FullInfoEvent>();
    Corvane::Core::Device recorder;
    recorder.deviceID = "rec";
    recorder.name = "recorder";
    recorder.modelName = "NVR-4";
    recorder.connectionInfo.host = "10.3.3.2";
    recorder.capability.supportEventSearch = true;
    for (const char* id : {"1", "2", "3", "4"})
        recorder.channels[id] = Channel("rec", id, std::string("recorder ") + id);
    event->devices["rec"] = recorder;
    Corvane::Core::Device camera;
    camera.deviceID = "cam";
    camera.name = "camera";
    camera.modelName = "CAM-1";
    camera.connectionInfo.host = "10.3.3.3";
    camera.capability.supportEventSearch = true;
    camera.channels["1"] = Channel("cam", "1", "camera 1");
    event->devices["cam"] = camera;
    for (const char* id : {"rec", "cam"}) {
        Corvane::Core::DeviceStatus status;
        status.deviceID = id;
        status.status = 4;
        event->devicesStatus[id] = status;
    }
    return event;
}

// The uuids of the rows the control shows, in the order shown.
QStringList ShownRows(QQuickItem* item)
{
    QStringList rows;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        if (at->objectName().startsWith(QLatin1String("treeRow_")) && at->isVisible())
            rows << at->objectName().mid(8);
        for (QQuickItem* child : at->childItems())
            walk(child);
    };
    walk(item);
    return rows;
}

class PickerTreeScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Corvane::Viewer::RegisterCorvaneStyle();
        Corvane::Viewer::RegisterSetupTreeTypes();
        registerResourceTreeTypes();
        QCoreServiceManager::Instance()->DB()->UpdateByEvent(RecorderAndCamera());
    }

    QQuickWindow* make(const QByteArray& body)
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport CorvaneStyle 1.0\n"
                          "import Corvane.Tree 1.0\nimport Corvane.ResourceTreeProxyModel 1.0\n"
                          "import Corvane.DeviceSelectionTreeSourceModel 1.0\n"
                          "import Corvane.DeviceFilterTreeSourceModel 1.0\n"
                          "Window { width: 300; height: 360; visible: true; color: '#25282e'\n" +
                              body + "\n}",
                          QUrl(QStringLiteral("qrc:/picker_tree_test.qml")));
        QObject* created = component.create(m_engine.rootContext());
        EXPECT_NE(created, nullptr) << component.errorString().toStdString();
        m_window.reset(qobject_cast<QQuickWindow*>(created));
        if (m_window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        }
        return m_window.get();
    }

    // Waits until the control shows `expected` rows, then gives them.
    QStringList rowsOnceSettled(int expected)
    {
        QStringList rows;
        WaitForGui([&] { return (rows = ShownRows(m_window->contentItem())).size() >= expected; }, 5000);
        QTest::qWait(50);
        return ShownRows(m_window->contentItem());
    }

    void shot(const char* name)
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            EXPECT_TRUE(SaveWindowShot(m_window.get(), QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QLatin1String(name)));
        }
    }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// The event search's picker: channels only, every channel of the recorder.
TEST_F(PickerTreeScreen, SearchPickerShowsEveryChannel)
{
    ASSERT_NE(make("DeviceSelectionTreeSourceModel { id: source; searchType: 1\n"
                   "  Component.onCompleted: initializeTree() }\n"
                   "ResourceTreeProxyModel { id: proxy; sourceModel: source }\n"
                   "CorvaneDeviceSelectionTree { objectName: 'picker'; anchors.fill: parent; model: proxy }"),
              nullptr);
    QStringList rows = rowsOnceSettled(6);
    rows.sort();
    EXPECT_EQ(rows, QStringList({"00000000-0000-0000-0000-000000000000", "cam_1", "rec_1", "rec_2", "rec_3", "rec_4"}));
    shot("picker_search_channels");
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        RunThisTestUnderXvfb("PickerTreeScreen.SearchPickerShowsEveryChannel");
}

// The rule and group editors' picker: devices with their channels, sorted.
TEST_F(PickerTreeScreen, DevicePickerShowsEveryChannelUnderItsDevice)
{
    ASSERT_NE(make("DevicePhysicalTreeSourceModel { id: source; objectName: 'physicalSource' }\n"
                   "ResourceTreeProxyModel { id: proxy; sourceModel: source }\n"
                   "CorvaneDeviceSelectionTree { objectName: 'picker'; anchors.fill: parent; model: proxy }\n"
                   "Component.onCompleted: { proxy.doSort(Qt.AscendingOrder); source.readDevices(false) }"),
              nullptr);
    const QStringList rows = rowsOnceSettled(8);
    EXPECT_EQ(rows, QStringList({"00000000-0000-0000-0000-000000000000", "cam", "cam_1", "rec", "rec_1", "rec_2",
                                 "rec_3", "rec_4"}));
    shot("picker_device_channels");

    // A rebuild (as the core's device events ask for) shows the same rows.
    QObject* source = m_window->findChild<QObject*>(QStringLiteral("physicalSource"));
    ASSERT_NE(source, nullptr);
    for (int round = 0; round < 2; ++round) {
        QMetaObject::invokeMethod(source, "readDevices", Q_ARG(bool, round == 0));
        QTest::qWait(200);
        EXPECT_EQ(rowsOnceSettled(8), rows) << "after rebuild " << round;
    }
    shot("picker_device_channels_rebuilt");
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        RunThisTestUnderXvfb("PickerTreeScreen.DevicePickerShowsEveryChannelUnderItsDevice");
}

// Every row the control made, shown or not (a node's delegates nest under
// it whether or not it is expanded).
int MadeRows(QQuickItem* item)
{
    int count = item->objectName().startsWith(QLatin1String("treeRow_")) ? 1 : 0;
    for (QQuickItem* child : item->childItems())
        count += MadeRows(child);
    return count;
}

// The log tables' device filter is rebuilt by model resets after every
// search: each reset leaves the rows once, with no row left over from the
// nodes it dropped (which are deleted only later), also right after it. The
// end-to-end log pages scenario deletes a recorder behind the hidden search
// window, where such resets once stopped the viewer for minutes.
TEST_F(PickerTreeScreen, ResetsRebuildTheTreeOnce)
{
    ASSERT_NE(make("DeviceFilterTreeSourceModel { id: source; objectName: 'filterSource' }\n"
                   "ResourceTreeProxyModel { id: proxy; sourceModel: source }\n"
                   "CorvaneDeviceSelectionTree { objectName: 'picker'; anchors.fill: parent; model: proxy }"),
              nullptr);
    QObject* source = m_window->findChild<QObject*>(QStringLiteral("filterSource"));
    ASSERT_NE(source, nullptr);
    const QVector<QStringList> channels{{"rec", "1", "", ""}, {"rec", "2", "", ""}, {"cam", "1", "", ""}};
    // Each call resets the model twice.
    for (int round = 0; round < 3; ++round) {
        QMetaObject::invokeMethod(source, "setDevices", Q_ARG(QVector<QStringList>, channels));
        // Counted before the dropped nodes are deleted: none of them may
        // have grown rows of its own during the resets.
        EXPECT_EQ(MadeRows(m_window->contentItem()), 6) << "right after round " << round;
        QStringList rows = rowsOnceSettled(6);
        rows.sort();
        EXPECT_EQ(rows, QStringList({"00000000-0000-0000-0000-000000000000", "cam", "cam_1", "rec", "rec_1", "rec_2"}))
            << "round " << round;
        EXPECT_EQ(MadeRows(m_window->contentItem()), 6) << "round " << round;
    }
    shot("picker_filter_after_resets");
}

// Two devices of one model behind one address (as emulated devices are)
// read alike: both are listed, each with its own channels.
TEST_F(PickerTreeScreen, DevicesOfOneNameEachKeepTheirChannels)
{
    auto event = RecorderAndCamera();
    event->devices["cam"].modelName = "NVR-4";
    event->devices["cam"].connectionInfo.host = "10.3.3.2";
    QCoreServiceManager::Instance()->DB()->UpdateByEvent(event);
    ASSERT_NE(make("DevicePhysicalTreeSourceModel { id: source }\n"
                   "ResourceTreeProxyModel { id: proxy; sourceModel: source }\n"
                   "CorvaneDeviceSelectionTree { objectName: 'picker'; anchors.fill: parent; model: proxy }\n"
                   "Component.onCompleted: { proxy.doSort(Qt.AscendingOrder); source.readDevices(false) }"),
              nullptr);
    QStringList rows = rowsOnceSettled(8);
    rows.sort();
    EXPECT_EQ(rows, QStringList({"00000000-0000-0000-0000-000000000000", "cam", "cam_1", "rec", "rec_1", "rec_2",
                                 "rec_3", "rec_4"}));
    shot("picker_devices_of_one_name");
}

// A recorder reports all sixteen of its inputs, four of them in use (as the
// emulated devices do): the picker lists the four under their names, the
// first in sight in a picker as high as the rule editor's, and no nameless
// row of an unused input.
TEST_F(PickerTreeScreen, UnusedInputsLeaveTheCamerasInSight)
{
    auto event = RecorderAndCamera();
    for (int input = 5; input <= 16; ++input) {
        Corvane::Core::DeviceChannel unused = Channel("rec", std::to_string(input), "");
        unused.use = false;
        event->devices["rec"].channels[unused.channelID] = unused;
    }
    QCoreServiceManager::Instance()->DB()->UpdateByEvent(event);
    ASSERT_NE(make("DevicePhysicalTreeSourceModel { id: source }\n"
                   "ResourceTreeProxyModel { id: proxy; sourceModel: source }\n"
                   "CorvaneDeviceSelectionTree { objectName: 'picker'; width: parent.width; height: 180\n"
                   "  model: proxy }\n"
                   "Component.onCompleted: { proxy.doSort(Qt.AscendingOrder); source.readDevices(false) }"),
              nullptr);
    EXPECT_EQ(rowsOnceSettled(8).join(QLatin1Char(' ')).toStdString(),
              "00000000-0000-0000-0000-000000000000 cam cam_1 rec rec_1 rec_2 rec_3 rec_4");
    QQuickItem* picker = FindQuickItem(m_window->contentItem(), QStringLiteral("picker"));
    ASSERT_NE(picker, nullptr);
    std::function<void(QQuickItem*)> check = [&](QQuickItem* at) {
        if (at->objectName().startsWith(QLatin1String("treeRow_")) && at->isVisible()) {
            EXPECT_FALSE(at->property("text").toString().isEmpty()) << at->objectName().toStdString();
            // The recorder's first camera comes within the first 180 pixels.
            if (at->objectName() == QLatin1String("treeRow_rec_1")) {
                EXPECT_LE(at->mapToItem(picker, QPointF(0, at->height())).y(), picker->height())
                    << at->objectName().toStdString() << " is out of sight";
            }
        }
        for (QQuickItem* child : at->childItems())
            check(child);
    };
    check(m_window->contentItem());
    shot("picker_unused_inputs");
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        RunThisTestUnderXvfb("PickerTreeScreen.UnusedInputsLeaveTheCamerasInSight");
}

// A click on a row hands on the pick with "all devices" already off: a
// handler of the value's change (the rule editor's picker stores both) must
// not take the first pick for all devices.
TEST_F(PickerTreeScreen, FirstPickIsNotAllDevices)
{
    ASSERT_NE(make("DevicePhysicalTreeSourceModel { id: source }\n"
                   "ResourceTreeProxyModel { id: proxy; sourceModel: source }\n"
                   "CorvaneDeviceSelectionTree { objectName: 'picker'; anchors.fill: parent; model: proxy\n"
                   "  property var seen: []\n"
                   "  onSelectedDeviceValueChanged: seen = seen.concat([allDevice + ':' + selectedDeviceValue.length]) }\n"
                   "Component.onCompleted: { proxy.doSort(Qt.AscendingOrder); source.readDevices(false) }"),
              nullptr);
    rowsOnceSettled(8);
    QQuickItem* picker = FindQuickItem(m_window->contentItem(), QStringLiteral("picker"));
    QQuickItem* row = FindQuickItem(m_window->contentItem(), QStringLiteral("treeRow_rec_2"));
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(row, nullptr);
    picker->setProperty("seen", QVariantList());
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                      row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    WaitForGui([&] { return !picker->property("seen").toStringList().isEmpty(); }, 2000);
    EXPECT_EQ(picker->property("seen").toStringList().join(QLatin1Char(' ')).toStdString(), "false:1");
    EXPECT_FALSE(picker->property("allDevice").toBool());
}

} // namespace
