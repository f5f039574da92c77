// The health-monitoring window's device cards: rows in uuid order whatever
// the order of adding, the in-place updates and what they announce, the
// overview counts, and each card's camera list as QML reads it.

#include "PanelTestSupport.h"

#include <HealthMonitoringCameraListModel.h>
#include <HealthMonitoringCameraListSortFilterProxyModel.h>
#include <HealthMonitoringCameraModel.h>
#include <HealthMonitoringDeviceListModel.h>
#include <HealthMonitoringDeviceListSortFilterProxyModel.h>
#include <HealthMonitoringDeviceModel.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QVector>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using PanelTest::Column;

// Builds the cards that the tests hand to m_list, which files them by uuid and owns them from then
// on. Each card carries its own camera list and a sorting proxy over it, and the list passes that
// proxy on through a role. A value set on a card does not reach the views by itself: an update
// call on the list, given the uuid, announces the row. The overview counts are summed from the
// cards.
HealthMonitoringDeviceModel* Device(const char* uuid, const char* name)
{
    auto* device = new HealthMonitoringDeviceModel();
    device->setUuid(QString::fromLatin1(uuid));
    device->setDeviceName(QString::fromUtf8(name));
    return device;
}

// The list is empty at the start of each test and stays under a tester that aborts on signals or
// indexes that do not fit its rows. The tester is declared after the list, so it is destroyed
// first.
class HealthMonitoringDeviceListModelTest : public ::testing::Test
{
protected:
    HealthMonitoringDeviceListModelTest()
        : m_tester(&m_list, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    QStringList Names() const { return Column(m_list, HealthMonitoringDeviceListModel::DeviceNameRole); }

    HealthMonitoringDeviceListModel m_list;
    QAbstractItemModelTester m_tester;
};

TEST_F(HealthMonitoringDeviceListModelTest, RolesGiveTheDevicesValues)
{
    // Numbers instead of enum names pin the values themselves, from Qt::UserRole + 1 = 257 up to
    // 273. A role added in the middle would shift the ones after it and fail here.
    const QHash<int, QByteArray> names = {
        {257, "deviceModelName"},      {258, "deviceName"},         {259, "diskUsagePercent"},
        {260, "diskStatus"},           {261, "connectionType"},     {262, "firmwareVersion"},
        {263, "currentTime"},          {264, "ipAddress"},          {265, "portNumber"},
        {266, "dualRecordingEnabled"}, {267, "timezone"},           {268, "recordingPeriod"},
        {269, "macAddress"},           {270, "cameraListData"},     {271, "normalChannelCount"},
        {272, "networkErrorChannelCount"}, {273, "firmwareUpdateChannelCount"}};
    EXPECT_EQ(m_list.roleNames(), names);

    HealthMonitoringDeviceModel* device = Device("dev-1", "Warehouse NVR");
    device->setDeviceModelName(QStringLiteral("XRN-1610"));
    device->setDiskUsagePercent(42);
    device->setDiskStatus(1);
    device->setConnectionType(2);
    device->setFirmwareVersion(1);
    device->setCurrentTime(QStringLiteral("2026-12-19 17:00:00"));
    device->setIpAddress(QStringLiteral("192.0.2.10"));
    device->setPortNumber(554);
    device->setDualRecordingEnabled(true);
    device->setTimeZone(QStringLiteral("GMT+09:00"));
    device->setRecordingPeriod(QStringLiteral("2026-12-01 ~ 2026-12-19"));
    device->setMacAddress(QStringLiteral("00:16:6c:00:00:01"));
    device->setNormalChannelCount(14);
    device->setNetworkErrorChannelCount(1);
    device->setFirmwareUpdateChannelCount(2);
    m_list.addDevice(device);
    const QModelIndex row = m_list.index(0);
    // Role 270 is left out, since it holds a pointer to a model and is checked separately below.
    const std::vector<std::pair<int, QVariant>> values = {
        {257, QStringLiteral("XRN-1610")}, {258, QStringLiteral("Warehouse NVR")}, {259, 42}, {260, 1}, {261, 2},
        {262, 1}, {263, QStringLiteral("2026-12-19 17:00:00")}, {264, QStringLiteral("192.0.2.10")}, {265, 554},
        {266, true}, {267, QStringLiteral("GMT+09:00")}, {268, QStringLiteral("2026-12-01 ~ 2026-12-19")},
        {269, QStringLiteral("00:16:6c:00:00:01")}, {271, 14}, {272, 1}, {273, 2}};
    for (const auto& [role, value] : values)
        EXPECT_EQ(m_list.data(row, role), value) << role;
    const QVariant cameras = m_list.data(row, 270);
    // The variant must carry the concrete proxy type; the typed value() call below and the QML use
    // of this role rely on it.
    EXPECT_STREQ(cameras.typeName(), "HealthMonitoringCameraListSortFilterProxyModel*");
    // The role gives the card's own proxy and not a fresh one, so its lifetime is tied to the
    // card.
    EXPECT_EQ(cameras.value<HealthMonitoringCameraListSortFilterProxyModel*>(), device->cameraListProxyModel());
    EXPECT_EQ(device->cameraListProxyModel()->sourceModel(), device->cameraListModel());
    // 256 is Qt::UserRole itself, one before the first role, and 274 is one after the last.
    EXPECT_FALSE(m_list.data(row, 256).isValid());
    EXPECT_FALSE(m_list.data(row, 274).isValid());
    EXPECT_FALSE(m_list.data(m_list.index(1), 258).isValid());
}

TEST_F(HealthMonitoringDeviceListModelTest, DevicesAreAnnouncedAtTheirUuidsRow)
{
    struct Step
    {
        const char* uuid;
        const char* name;
        int announcedRow; // -1: replaced in place, no insertion
        QStringList names;
    };
    // Traced: b comes first at row 0, a sorts before it and takes row 0, c goes to the end at row
    // 2. The second a finds its uuid listed, so the card at row 0 is replaced and no row is added.
    const Step steps[] = {
        {"b", "Bravo", 0, {"Bravo"}},
        {"a", "Alpha", 0, {"Alpha", "Bravo"}},
        {"c", "Charlie", 2, {"Alpha", "Bravo", "Charlie"}},
        {"a", "Alpha again", -1, {"Alpha again", "Bravo", "Charlie"}},
    };
    for (const Step& step : steps) {
        // Has to be fetched before addDevice, because afterwards the uuid leads to the new card.
        // It is checked only in the replacing step.
        QPointer<HealthMonitoringDeviceModel> listed = m_list.device(QString::fromLatin1(step.uuid));
        QSignalSpy inserted(&m_list, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&m_list, &QAbstractItemModel::dataChanged);
        m_list.addDevice(Device(step.uuid, step.name));
        EXPECT_EQ(Names(), step.names) << step.name;
        if (step.announcedRow >= 0) {
            ASSERT_EQ(inserted.size(), 1) << step.name;
            EXPECT_EQ(inserted.at(0).at(1).toInt(), step.announcedRow) << step.name;
        } else {
            EXPECT_TRUE(inserted.isEmpty()) << step.name;
            ASSERT_EQ(changed.size(), 1) << step.name;
            EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0) << step.name;
            // The list destroys the card it replaces, so a pointer from device() does not stay
            // valid when the same uuid is added again.
            EXPECT_TRUE(listed.isNull()) << step.name;
        }
    }

    // Through the proxy, once sorted, by name.
    HealthMonitoringDeviceListSortFilterProxyModel proxy;
    proxy.setSourceModel(&m_list);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The card with the last uuid gets the first name, so that name order and uuid order differ.
    // The list keeps c at row 2 while the sorted proxy shows it on top.
    m_list.device(QStringLiteral("c"))->setDeviceName(QStringLiteral("Able"));
    // Announces the changed row to the proxy, which does not learn of a setter called directly on
    // the card.
    m_list.updateDevice(QStringLiteral("c"));
    proxy.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Column(proxy, HealthMonitoringDeviceListModel::DeviceNameRole),
              QStringList({"Able", "Alpha again", "Bravo"}));

    QSignalSpy removed(&m_list, &QAbstractItemModel::rowsRemoved);
    // An unknown uuid is ignored and removes no row.
    m_list.removeDevice(QStringLiteral("unknown"));
    EXPECT_TRUE(removed.isEmpty());
    QPointer<HealthMonitoringDeviceModel> bravo = m_list.device(QStringLiteral("b"));
    m_list.removeDevice(QStringLiteral("b"));
    ASSERT_EQ(removed.size(), 1);
    // The row is the list's and not the proxy's: b lies between a and c at row 1, whereas the
    // sorted proxy shows it last.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_TRUE(bravo.isNull());
    // Done with the sorted proxy and its tester still attached, so the proxy has to follow the
    // clearing as well.
    m_list.clear();
    EXPECT_EQ(m_list.rowCount(), 0);
}

TEST_F(HealthMonitoringDeviceListModelTest, InPlaceUpdatesAnnounceTheirRoles)
{
    m_list.addDevice(Device("a", "Alpha"));
    m_list.addDevice(Device("b", "Bravo"));
    // Stays valid for the whole test, since the card is neither replaced nor removed.
    HealthMonitoringDeviceModel* bravo = m_list.device(QStringLiteral("b"));
    // These spies listen to the card itself, the third one to the list, to tell apart which of the
    // two announces a change.
    QSignalSpy disk(bravo, &HealthMonitoringDeviceModel::diskUsagePercentChanged);
    QSignalSpy period(bravo, &HealthMonitoringDeviceModel::recordingPeriodChanged);
    QSignalSpy changed(&m_list, &QAbstractItemModel::dataChanged);

    m_list.updateDiskUsagePercent(QStringLiteral("b"), 73);
    m_list.updateRecordingPeriod(QStringLiteral("b"), QStringLiteral("2026-12-01 ~ 2026-12-19"));
    // The channel counts are written straight to the card, so updateChannelCounts takes no values
    // and merely announces the three roles.
    bravo->setNormalChannelCount(3);
    m_list.updateChannelCounts(QStringLiteral("b"));
    // Four calls with an unknown uuid: none may change a card or send a signal, so the total below
    // stays at three.
    m_list.updateDiskUsagePercent(QStringLiteral("unknown"), 1);
    m_list.updateRecordingPeriod(QStringLiteral("unknown"), QString());
    m_list.updateChannelCounts(QStringLiteral("unknown"));
    m_list.updateDevice(QStringLiteral("unknown"));

    EXPECT_EQ(bravo->diskUsagePercent(), 73);
    EXPECT_EQ(bravo->recordingPeriod(), QStringLiteral("2026-12-01 ~ 2026-12-19"));
    // Views read these through the list; the device announces nothing.
    EXPECT_TRUE(disk.isEmpty());
    EXPECT_TRUE(period.isEmpty());
    // One entry for each expected signal, in the order of the calls above. The channel counts
    // share a single signal with three roles.
    const std::vector<QVector<int>> roles = {{HealthMonitoringDeviceListModel::DiskUsagePercentRole},
                                             {HealthMonitoringDeviceListModel::RecordingPeriodRole},
                                             {271, 272, 273}};
    // The cast avoids comparing a signed with an unsigned size. ASSERT is needed because the loop
    // below indexes roles by the number of signals.
    ASSERT_EQ(changed.size(), static_cast<int>(roles.size()));
    for (int i = 0; i < changed.size(); ++i) {
        EXPECT_EQ(changed.at(i).at(0).value<QModelIndex>().row(), 1) << i;
        EXPECT_EQ(changed.at(i).at(2).value<QVector<int>>(), roles[i]) << i;
    }
    EXPECT_EQ(m_list.data(m_list.index(1), 271).toInt(), 3);
}

TEST_F(HealthMonitoringDeviceListModelTest, OverviewCountsSumOverTheCards)
{
    struct Card
    {
        int firmwareUpdateChannels;
        int networkErrorChannels;
        int firmware; // 1 a newer one exists, 0 latest, -1 not determined
        bool connected;
    };
    struct Case
    {
        const char* name;
        std::vector<Card> cards;
        int cameraFirmwareUpdates;
        int cameraNetworkErrors;
        int deviceFirmwareUpdates;
        int deviceNetworkErrors;
    };
    // Traced for two cards: 2 + 3 = 5 cameras with updates, 0 + 4 = 4 with network errors, one
    // device whose firmware value is 1 and one that is not connected. In the last case the cameras
    // give 0 + 1 + 0 = 1 and 16 + 8 + 0 = 24.
    const Case cases[] = {
        {"no devices", {}, 0, 0, 0, 0},
        {"two cards", {{2, 0, 1, true}, {3, 4, 0, false}}, 5, 4, 1, 1},
        {"firmware not determined or latest", {{0, 0, -1, true}, {0, 0, 0, true}}, 0, 0, 0, 0},
        {"every device disconnected", {{0, 16, 1, false}, {1, 8, 1, false}, {0, 0, 1, false}}, 1, 24, 3, 3},
    };
    for (const Case& c : cases) {
        // The list is shared by the cases, so the cards of the previous one must go before the
        // sums are taken.
        m_list.clear();
        int n = 0;
        for (const Card& card : c.cards) {
            // The running number serves as the uuid and has to differ within a case, as a repeated
            // uuid would replace the earlier card and lose its share of the sums.
            HealthMonitoringDeviceModel* device = Device(QByteArray::number(n++).constData(), "d");
            device->setFirmwareUpdateChannelCount(card.firmwareUpdateChannels);
            device->setNetworkErrorChannelCount(card.networkErrorChannels);
            // Only the value 1 counts as an update. Adding the values up would let a -1 cancel out
            // another device's 1.
            device->setFirmwareVersion(card.firmware);
            device->setConnected(card.connected);
            m_list.addDevice(device);
        }
        EXPECT_EQ(m_list.cameraFirmwareUpdateCount(), c.cameraFirmwareUpdates) << c.name;
        EXPECT_EQ(m_list.cameraNetworkErrorCount(), c.cameraNetworkErrors) << c.name;
        EXPECT_EQ(m_list.deviceFirmwareUpdateCount(), c.deviceFirmwareUpdates) << c.name;
        EXPECT_EQ(m_list.deviceNetworkErrorCount(), c.deviceNetworkErrors) << c.name;
    }
}

TEST_F(HealthMonitoringDeviceListModelTest, ACardsCamerasServeQmlAsAListModel)
{
    HealthMonitoringDeviceModel* device = Device("dev-1", "Warehouse NVR");
    // Added out of order and with a two-digit channel, so the order seen in QML shows that
    // channels are compared as numbers.
    for (int channel : {10, 1, 2}) {
        auto* camera = new HealthMonitoringCameraModel();
        camera->setChannelId(channel);
        camera->setName(QStringLiteral("Camera %1").arg(channel));
        device->cameraListModel()->addCamera(camera);
    }
    m_list.addDevice(device);

    QQmlEngine engine;
    // The name has to match the one in the QML text below and must be set before the component is
    // created, since the binding to it is evaluated then. The object behind it belongs to the card
    // in m_list, which outlives the engine.
    engine.rootContext()->setContextProperty(QStringLiteral("cameras"), m_list.data(m_list.index(0), 270));
    QQmlComponent component(&engine);
    // The delegate reads cameraName and channelId by their role names, so this also checks that
    // the proxy passes on the names of its source. The names are collected in the order in which
    // the objects are added.
    component.setData("import QtQml 2.15\n"
                      "import QtQml.Models 2.15\n"
                      "Instantiator {\n"
                      "    property var names: []\n"
                      "    model: cameras\n"
                      "    delegate: QtObject { property string text: cameraName + ' ' + channelId }\n"
                      "    onObjectAdded: names.push(object.text)\n"
                      "}\n",
                      QUrl());
    // create() leaves ownership with the caller. Declared after the engine and the component, the
    // root object is destroyed before both.
    std::unique_ptr<QObject> root(component.create());
    // create() returns null when the QML does not load; the component's error text then says why,
    // and the lines below would have no object to read.
    ASSERT_TRUE(root) << component.errorString().toStdString();
    // The Instantiator creates its objects synchronously by default, so they are complete without
    // running an event loop.
    EXPECT_EQ(root->property("count").toInt(), 3);
    EXPECT_EQ(root->property("names").toStringList(),
              QStringList({"Camera 1 1", "Camera 2 2", "Camera 10 10"}));
}

TEST_F(HealthMonitoringDeviceListModelTest, ADeviceTakesItsCamerasWithIt)
{
    // Held here and not in a list, so the test alone decides when the card is destroyed.
    auto device = std::make_unique<HealthMonitoringDeviceModel>();
    auto* camera = new HealthMonitoringCameraModel();
    device->cameraListModel()->addCamera(camera);
    // A plain pointer could not show the deletion; the QPointer becomes null when the camera is
    // destroyed.
    QPointer<HealthMonitoringCameraModel> watched = camera;
    device.reset();
    EXPECT_TRUE(watched.isNull());
}

// A rebuild between beginReset and endReset reaches the views as one reset:
// no row of it is announced on its own, and what it removes is gone.
TEST_F(HealthMonitoringDeviceListModelTest, ARebuildInOneReset)
{
    m_list.addDevice(Device("a", "Alpha"));
    m_list.addDevice(Device("b", "Bravo"));
    // Attached after the first two cards are in place, so the insertions of those are not counted.
    QSignalSpy resets(&m_list, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&m_list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m_list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&m_list, &QAbstractItemModel::dataChanged);
    // Clearing, adding, replacing, removing and updating all follow before endReset, so that each
    // kind of row signal has a chance to appear and be noticed.
    m_list.beginReset();
    m_list.clear();
    m_list.addDevice(Device("c", "Charlie"));
    m_list.addDevice(Device("a", "Alpha"));
    // Same uuid again: the card is replaced in place, which outside a reset would send
    // dataChanged.
    m_list.addDevice(Device("a", "Alpha again"));
    m_list.removeDevice(QStringLiteral("c"));
    m_list.updateDevice(QStringLiteral("a"));
    m_list.endReset();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(changed.size(), 0);
    // Traced: the clearing drops a and b, then c and a come in, the second a replaces the first,
    // and c is removed, which leaves one card.
    EXPECT_EQ(Names(), QStringList{QStringLiteral("Alpha again")});
    // Outside a reset rows are announced again.
    m_list.addDevice(Device("b", "Bravo"));
    // Shows that endReset lifts the silence, as otherwise views would miss later rows.
    EXPECT_EQ(inserted.size(), 1);
}

} // namespace
