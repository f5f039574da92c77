// The health window's view model over a seeded object cache and a stand-in
// core: the cards and cameras initialize() builds, the storage and period
// answers, and the events that keep the cards current (each changed card or
// camera announced to the views).

#include "HealthTestFixture.h"

#include <HealthMonitoringCameraListModel.h>
#include <HealthMonitoringCameraListSortFilterProxyModel.h>
#include <HealthMonitoringCameraModel.h>
#include <HealthMonitoringDeviceListModel.h>
#include <HealthMonitoringDeviceModel.h>
#include <HealthMonitoringResources.h>
#include <HealthMonitoringViewModel.h>

#include "support/QuickScreens.h"

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/DeviceStatusEvent.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Responses/DeviceSearchResponses.h>

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace HealthTest;
using Role = HealthMonitoringDeviceListModel::Role;
using CameraRole = HealthMonitoringCameraListModel::Role;

// CAM-A's newest firmware is 2.10.01_20220101; NVR-16's 3.00.00_20230101.
const char* const FirmwareTable = "CAM-A,x,y,CAMCODE,cam_fw.zip,2.10.01_20220101,z\n"
                                  "NVR-16,x,y,NVRCODE,nvr_fw.zip,3.00.00_20230101,z\n";

DeviceChannel Camera(const std::string& device, const std::string& id, const std::string& version, bool use = true)
{
    DeviceChannel channel = MakeChannel(device, id, "cam " + id, use);
    channel.channelModelName = "CAM-A";
    channel.channelFirmwareVersion = version;
    channel.channelIPAddress = "10.0.1." + id;
    channel.highCodec = 2;
    channel.highWidth = 1920;
    channel.highHeight = 1080;
    channel.highFrameRate = 30;
    channel.lowCodec = 1;
    channel.lowWidth = 640;
    channel.lowHeight = 360;
    channel.lowFrameRate = 15;
    channel.thirdCodec = 9;
    channel.thirdWidth = 1280;
    channel.thirdHeight = 720;
    channel.thirdFrameRate = 5;
    return channel;
}

class HealthMonitoringViewModelTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        LoadFirmwareTable(FirmwareTable);
        m_core->SetAnswer("DeviceStorageInfo", [](const std::shared_ptr<RequestBase>& request) {
            auto response = std::make_shared<Corvane::Device::DeviceStorageInfoResponse>();
            const auto* asked = dynamic_cast<const Corvane::Device::DeviceRequestBase*>(request.get());
            response->usedSpace = asked && asked->deviceID == "dev-a" ? 999 : 250;
            response->totalSpace = 1000;
            return response;
        });
        m_core->SetAnswer("DeviceGetRecordingPeriod", [](const std::shared_ptr<RequestBase>&) {
            auto response = std::make_shared<Corvane::Device::DeviceGetRecordingPeriodResponse>();
            response->startTime = 1600000000000;
            response->endTime = 1600086400000;
            return response;
        });

        // dev-a: connected, channel 1 latest, 10 behind (firmware update),
        // 2 without status (network error), 3 not used; dev-b: no status.
        auto info = FullInfo();
        Core::Device a = MakeDevice("dev-a", {Camera("dev-a", "1", "2.10.01_20220101"),
                                        Camera("dev-a", "10", "2.09.00_20200101"), Camera("dev-a", "2", "2.10.01_20220101"),
                                        Camera("dev-a", "3", "2.10.01_20220101", false)});
        a.utcOffsetMinutes = -540;
        a.connectionInfo.connectionType = 1;
        a.connectionInfo.httpPort = 8080;
        a.macAddress = "00:11:22:33:44:55";
        a.firmwareVersion = "2.00.00_20200101";
        a.capability.supportDualTrackRecording = true;
        info->devices[a.deviceID] = a;
        info->devicesStatus[a.deviceID] = MakeStatus("dev-a", {{"1", 2}, {"10", 4}, {"3", 2}}, 4);
        Core::Device b = MakeDevice("dev-b", {Camera("dev-b", "1", "UNKNOWN")}, "10.0.0.6");
        b.utcOffsetMinutes = 300;
        b.firmwareVersion = "UNKNOWN";
        info->devices[b.deviceID] = b;
        Seed(info);

        m_model = std::make_unique<HealthMonitoringViewModel>(m_bridge.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model->deviceList(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void TearDown() override
    {
        m_cameraTester.reset();
        m_tester.reset();
        m_model.reset();
        BridgeFixture::TearDown();
    }

    HealthMonitoringDeviceModel* device(const char* id) { return m_model->deviceList()->device(QString::fromLatin1(id)); }
    HealthMonitoringCameraListModel* cameras(const char* id) { return device(id)->cameraListModel(); }
    void WatchCameras(const char* id)
    {
        m_cameraTester = std::make_unique<QAbstractItemModelTester>(
            cameras(id), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    QVariant cell(int row, int role) const
    {
        const QAbstractItemModel* proxy = m_model->deviceListProxy();
        return proxy->data(proxy->index(row, 0), role);
    }
    std::vector<std::string> healthCalls() const
    {
        std::vector<std::string> names;
        for (const std::string& name : m_core->Operations())
            if (name == "DeviceStorageInfo" || name == "DeviceGetRecordingPeriod")
                names.push_back(name);
        return names;
    }
    void initializeAndAnswer()
    {
        m_model->initialize();
        m_core->Drain();
        Pump();
    }

    std::unique_ptr<HealthMonitoringViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QAbstractItemModelTester> m_cameraTester;
};

TEST_F(HealthMonitoringViewModelTest, InitializeBuildsCardsCamerasAndCounts)
{
    QSignalSpy deviceNetwork(m_model.get(), &HealthMonitoringViewModel::deviceNetworkErrorCountChanged);
    initializeAndAnswer();

    ASSERT_EQ(m_model->deviceListProxy()->rowCount(), 2);
    EXPECT_EQ(cell(0, Role::DeviceNameRole).toString(), QStringLiteral("dev dev-a"));
    EXPECT_EQ(cell(0, Role::TimezoneRole).toString(), QStringLiteral("GMT+09:00"));
    EXPECT_EQ(cell(1, Role::TimezoneRole).toString(), QStringLiteral("GMT-05:00"));
    EXPECT_EQ(cell(0, Role::ConnectionTypeRole).toInt(), 1);
    EXPECT_EQ(cell(0, Role::PortNumberRole).toInt(), 8080);
    EXPECT_EQ(cell(0, Role::IpAddressRole).toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(cell(0, Role::MacAddressRole).toString(), QStringLiteral("00:11:22:33:44:55"));
    EXPECT_TRUE(cell(0, Role::DualRecordingEnabledRole).toBool());
    EXPECT_EQ(cell(0, Role::FirmwareVersionRole).toInt(), 1);  // NVR-16 has a newer one
    EXPECT_EQ(cell(1, Role::FirmwareVersionRole).toInt(), -1); // no version known
    EXPECT_EQ(cell(0, Role::DiskUsagePercentRole).toInt(), 99); // 999 of 1000, truncated
    EXPECT_EQ(cell(1, Role::DiskUsagePercentRole).toInt(), 25);
    const Corvane::QLocaleManager* locale = Corvane::QLocaleManager::getInstance();
    const QString period = locale->getDateTime24h(qlonglong(1600000000000)) + QStringLiteral(" ~ ")
        + locale->getDateTime24h(qlonglong(1600086400000));
    EXPECT_GT(period.size(), 10);
    EXPECT_EQ(cell(0, Role::RecordingPeriodRole).toString(), period);
    EXPECT_TRUE(device("dev-a")->connected());
    EXPECT_FALSE(device("dev-b")->connected());

    // Channels 1, 2 and 10 in number order; the unused channel 3 has none.
    HealthMonitoringCameraListModel* list = cameras("dev-a");
    ASSERT_EQ(list->rowCount(), 3);
    std::vector<int> ids;
    for (int row = 0; row < 3; ++row)
        ids.push_back(list->data(list->index(row), CameraRole::ChannelIdRole).toInt());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 10}));
    const HealthMonitoringCameraModel* one = list->camera(1);
    EXPECT_TRUE(one->status());
    EXPECT_EQ(one->firmwareVersion(), 0);
    EXPECT_EQ(one->primaryProfile(), QStringLiteral("H.264, 1920x1080, 30FPS"));
    EXPECT_EQ(one->secondaryProfile(), QStringLiteral("H.265, 640x360, 15FPS"));
    EXPECT_EQ(one->recordingProfile(), QStringLiteral(", 1280x720, 5FPS"));
    EXPECT_FALSE(list->camera(2)->status());
    EXPECT_EQ(list->camera(10)->firmwareVersion(), 1);

    EXPECT_EQ(cell(0, Role::NormalChannelCountRole).toInt(), 1);
    EXPECT_EQ(cell(0, Role::NetworkErrorChannelCountRole).toInt(), 1);
    EXPECT_EQ(cell(0, Role::FirmwareUpdateChannelCountRole).toInt(), 1);
    EXPECT_EQ(cell(1, Role::NetworkErrorChannelCountRole).toInt(), 1); // no status at all
    EXPECT_EQ(m_model->cameraNetworkErrorCount(), 2);
    EXPECT_EQ(m_model->deviceNetworkErrorCount(), 1);
    EXPECT_EQ(m_model->cameraFirmwareUpdateCount(), 1);
    EXPECT_EQ(m_model->deviceFirmwareUpdateCount(), 1);
    EXPECT_EQ(m_model->deviceErrorCount(), 0);
    EXPECT_EQ(m_model->diskErrorCount(), 0);
    EXPECT_EQ(deviceNetwork.count(), 1);
    EXPECT_EQ(healthCalls(), (std::vector<std::string>{"DeviceGetRecordingPeriod", "DeviceStorageInfo",
                                                         "DeviceGetRecordingPeriod", "DeviceStorageInfo"}));

    // A second opening rebuilds the same rows and asks again.
    initializeAndAnswer();
    EXPECT_EQ(m_model->deviceListProxy()->rowCount(), 2);
    EXPECT_EQ(cameras("dev-a")->rowCount(), 3);
    EXPECT_EQ(healthCalls().size(), 8u);
}

// After a restart the firmware states come from the list stored by the
// last download.
class HealthMonitoringFirmwareTest : public BridgeFixture
{
};

TEST_F(HealthMonitoringFirmwareTest, StatesFromTheStoredListAfterARestart)
{
    StoreFirmwareTable(FirmwareTable);
    auto info = FullInfo();
    Core::Device device = MakeDevice("dev-a", {});
    device.firmwareVersion = "2.00.00_20200101";
    info->devices[device.deviceID] = device;
    Seed(info);
    HealthMonitoringViewModel model(m_bridge.get());
    model.initialize();
    m_core->Drain();
    Pump();
    ASSERT_NE(model.deviceList()->device(QStringLiteral("dev-a")), nullptr);
    EXPECT_EQ(model.deviceList()->device(QStringLiteral("dev-a"))->firmwareVersion(), 1);
    EXPECT_EQ(model.deviceFirmwareUpdateCount(), 1);
}

TEST(HealthMonitoringTexts, TimeZonesProfilesAndDiskShares)
{
    struct Zone { int offset; const char* text; };
    for (const Zone& z : {Zone{-540, "GMT+09:00"}, Zone{300, "GMT-05:00"}, Zone{0, "GMT+00:00"}, Zone{-330, "GMT+05:30"}})
        EXPECT_EQ(HealthMonitoringViewModel::timeZoneText(z.offset), QLatin1String(z.text)) << z.offset;
    struct Profile { int codec; const char* text; };
    for (const Profile& p : {Profile{0, "Unknown, 1920x1080, 30FPS"}, Profile{7, "AV1, 1920x1080, 30FPS"},
                             Profile{9, ", 1920x1080, 30FPS"}, Profile{-1, ", 1920x1080, 30FPS"}})
        EXPECT_EQ(HealthMonitoringViewModel::profileText(p.codec, 1920, 1080, 30), QLatin1String(p.text)) << p.codec;
    struct Disk { int used; int total; int percent; };
    for (const Disk& d : {Disk{250, 1000, 25}, Disk{999, 1000, 99}, Disk{0, 0, 0}, Disk{5, 0, 0}, Disk{1000, 1000, 100}})
        EXPECT_EQ(HealthMonitoringViewModel::diskUsagePercent(d.used, d.total), d.percent) << d.used << "/" << d.total;
}

TEST_F(HealthMonitoringViewModelTest, FailedAnswersChangeNothing)
{
    m_core->SetErrorCode("DeviceStorageInfo", Corvane::ErrorCode::NetworkError);
    m_core->SetErrorCode("DeviceGetRecordingPeriod", Corvane::ErrorCode::NetworkError);
    initializeAndAnswer();
    EXPECT_EQ(cell(0, Role::DiskUsagePercentRole).toInt(), 0);
    EXPECT_EQ(cell(0, Role::RecordingPeriodRole).toString(), QString());
}

// A channel that stops: its camera shows disconnected and the card's and
// the overview's counts follow, announced without a new initialize().
TEST_F(HealthMonitoringViewModelTest, ChannelStatusAnnouncesChangedCameraAndCard)
{
    initializeAndAnswer();
    WatchCameras("dev-a");
    // The card's cameras as its view reads them: the proxy is made on this
    // first read and then follows the list by itself.
    auto* shown = cell(0, Role::CameraListDataRole).value<HealthMonitoringCameraListSortFilterProxyModel*>();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->rowCount(), 3);
    ASSERT_TRUE(shown->index(0, 0).data(CameraRole::CameraStatusRole).toBool());
    QSignalSpy cardChanges(m_model->deviceList(), &QAbstractItemModel::dataChanged);
    QSignalSpy cameraChanges(cameras("dev-a"), &QAbstractItemModel::dataChanged);
    QSignalSpy cameraCount(m_model.get(), &HealthMonitoringViewModel::cameraNetworkErrorCountChanged);

    auto event = std::make_shared<Corvane::Device::ChannelStatusEvent>();
    event->deviceID = "dev-a";
    ChannelStatus stopped;
    stopped.deviceID = "dev-a";
    stopped.channelID = "1";
    stopped.status = 0;
    event->channelStatus["1"] = stopped;
    Deliver(event);

    EXPECT_FALSE(cameras("dev-a")->camera(1)->status());
    EXPECT_FALSE(shown->index(0, 0).data(CameraRole::CameraStatusRole).toBool());
    EXPECT_EQ(shown->index(0, 0).data(CameraRole::ChannelIdRole).toInt(), 1);
    ASSERT_EQ(cameraChanges.count(), 1); // channel 1 only
    EXPECT_EQ(cameraChanges.at(0).at(0).toModelIndex().row(), 0);
    ASSERT_GE(cardChanges.count(), 1);
    for (const QList<QVariant>& change : cardChanges)
        EXPECT_EQ(change.at(0).toModelIndex().row(), 0);
    EXPECT_EQ(cell(0, Role::NetworkErrorChannelCountRole).toInt(), 2);
    EXPECT_EQ(cell(0, Role::NormalChannelCountRole).toInt(), 0);
    EXPECT_EQ(m_model->cameraNetworkErrorCount(), 3);
    EXPECT_EQ(cameraCount.count(), 1);

    // The same status again changes no field: nothing is announced.
    cameraChanges.clear();
    Deliver(event);
    EXPECT_EQ(cameraChanges.count(), 0);
}

TEST_F(HealthMonitoringViewModelTest, DeviceStatusAndSavedChannelsUpdateTheirCards)
{
    initializeAndAnswer();
    WatchCameras("dev-a");
    // The card's cameras as its view reads them: the proxy is made on this
    // first read and then follows the list by itself.
    auto* shown = cell(0, Role::CameraListDataRole).value<HealthMonitoringCameraListSortFilterProxyModel*>();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->rowCount(), 3);
    ASSERT_TRUE(shown->index(0, 0).data(CameraRole::CameraStatusRole).toBool());
    QSignalSpy cardChanges(m_model->deviceList(), &QAbstractItemModel::dataChanged);
    QSignalSpy deviceCount(m_model.get(), &HealthMonitoringViewModel::deviceNetworkErrorCountChanged);

    auto offline = std::make_shared<Corvane::Device::DeviceStatusEvent>();
    offline->deviceID = "dev-a";
    offline->deviceStatus = MakeStatus("dev-a", {{"1", 2}, {"10", 4}}, 1);
    Deliver(offline);
    EXPECT_FALSE(device("dev-a")->connected());
    EXPECT_EQ(m_model->deviceNetworkErrorCount(), 2);
    ASSERT_EQ(cardChanges.count(), 1);
    EXPECT_EQ(cardChanges.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(deviceCount.count(), 1);

    // An unknown device changes nothing but still tells the overview.
    auto unknown = std::make_shared<Corvane::Device::DeviceStatusEvent>();
    unknown->deviceID = "dev-x";
    Deliver(unknown);
    EXPECT_EQ(deviceCount.count(), 2);
    EXPECT_EQ(m_model->deviceListProxy()->rowCount(), 2);

    // Channel 10 leaves use and channel 1 is renamed.
    auto saved = std::make_shared<SaveChannelsEvent>();
    DeviceChannel off = Camera("dev-a", "10", "2.09.00_20200101", false);
    DeviceChannel renamed = Camera("dev-a", "1", "2.10.01_20220101");
    renamed.name = "gate";
    saved->channels = {off, renamed};
    QSignalSpy cameraChanges(cameras("dev-a"), &QAbstractItemModel::dataChanged);
    Deliver(saved);
    EXPECT_EQ(cameras("dev-a")->rowCount(), 2);
    EXPECT_EQ(cameras("dev-a")->camera(1)->name(), QStringLiteral("gate"));
    EXPECT_EQ(cameraChanges.count(), 1);
    EXPECT_EQ(cell(0, Role::FirmwareUpdateChannelCountRole).toInt(), 0);
    EXPECT_EQ(m_model->cameraFirmwareUpdateCount(), 0);
}

TEST_F(HealthMonitoringViewModelTest, AddedAndRemovedDevices)
{
    initializeAndAnswer();
    auto added = std::make_shared<AddDeviceEvent>();
    added->device = MakeDevice("dev-0", {Camera("dev-0", "1", "2.10.01_20220101")}, "10.0.0.9");
    added->deviceStatus = MakeStatus("dev-0", {{"1", 2}}, 5);
    Deliver(added);
    m_core->Drain();
    Pump();
    ASSERT_EQ(m_model->deviceListProxy()->rowCount(), 3);
    EXPECT_EQ(cell(0, Role::IpAddressRole).toString(), QStringLiteral("10.0.0.9")); // "dev-0" sorts first
    EXPECT_EQ(cell(0, Role::DiskUsagePercentRole).toInt(), 25);
    EXPECT_EQ(healthCalls().size(), 6u);

    auto removed = std::make_shared<RemoveDevicesEvent>();
    removed->deviceIDs = {"dev-a", "dev-unknown"};
    QSignalSpy cameraCount(m_model.get(), &HealthMonitoringViewModel::cameraNetworkErrorCountChanged);
    Deliver(removed);
    EXPECT_EQ(m_model->deviceListProxy()->rowCount(), 2);
    EXPECT_EQ(device("dev-a"), nullptr);
    EXPECT_EQ(cameraCount.count(), 1);
}

// Status events before the first opening make the device's card.
TEST_F(HealthMonitoringViewModelTest, EventsBeforeTheFirstOpeningMakeTheCard)
{
    auto status = std::make_shared<Corvane::Device::DeviceStatusEvent>();
    status->deviceID = "dev-b";
    status->deviceStatus = MakeStatus("dev-b", {{"1", 2}}, 4);
    Deliver(status);
    ASSERT_EQ(m_model->deviceListProxy()->rowCount(), 1);
    EXPECT_TRUE(device("dev-b")->connected());
}

// The health window over the view model: cards show the disk share, zone
// and firmware states, and a channel that stops shows at once.
class HealthMonitoringWindowTest : public HealthMonitoringViewModelTest
{
protected:
    QString text(QQuickItem* root, const char* name)
    {
        QQuickItem* item = CorvaneTest::FindQuickItem(root, QLatin1String(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    QQuickItem* item(QQuickItem* root, const char* name) { return CorvaneTest::FindQuickItem(root, QLatin1String(name)); }
};

TEST_F(HealthMonitoringWindowTest, CardsShowDiskZoneFirmwareAndAStoppedChannel)
{
    initHealthMonitoringResources();
    initializeAndAnswer();
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("healthMonitoringViewModel"), m_model.get());
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Qml/View/HealthMonitoring/HealthMonitoringView.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem* content = window->contentItem();
    ASSERT_TRUE(CorvaneTest::WaitForGui([&] { return item(content, "deviceCard_1") != nullptr; }));

    QQuickItem* first = item(content, "deviceCard_0");
    QQuickItem* second = item(content, "deviceCard_1");
    EXPECT_EQ(text(first, "diskUsageText"), QStringLiteral("99%"));
    EXPECT_EQ(text(second, "diskUsageText"), QStringLiteral("25%"));
    EXPECT_EQ(text(first, "deviceTimezone"), QStringLiteral("GMT+09:00"));
    EXPECT_EQ(text(second, "deviceTimezone"), QStringLiteral("GMT-05:00"));
    EXPECT_EQ(text(first, "deviceFirmware"), QStringLiteral("Need to update"));
    EXPECT_EQ(text(second, "deviceFirmware"), QStringLiteral("Unknown"));
    EXPECT_EQ(text(first, "deviceConnectionType"), QStringLiteral("CorvaneDDNS"));
    EXPECT_EQ(text(item(first, "cameraCard_1"), "cameraFirmware"), QStringLiteral("Firmware: Latest"));
    EXPECT_EQ(text(content, "tileNetworkCameraState"), QStringLiteral("Error"));
    EXPECT_EQ(text(content, "tileNetworkCameraCount"), QStringLiteral("2"));
    EXPECT_EQ(text(content, "tileUpdateCameraCount"), QStringLiteral("1"));
    EXPECT_FALSE(item(item(first, "cameraCard_1"), "disconnectedBadge")->isVisible());
    EXPECT_TRUE(item(item(first, "cameraCard_2"), "disconnectedBadge")->isVisible());
    const QString folder = QStringLiteral(HEALTH_SCREENSHOT_DIR);
    if (CorvaneTest::CanGrabWindows()) {
        EXPECT_TRUE(CorvaneTest::SaveWindowShot(window, folder, QStringLiteral("health_monitoring_before")));
    }

    auto event = std::make_shared<Corvane::Device::ChannelStatusEvent>();
    event->deviceID = "dev-a";
    ChannelStatus stopped;
    stopped.deviceID = "dev-a";
    stopped.channelID = "1";
    stopped.status = 0;
    event->channelStatus["1"] = stopped;
    Deliver(event);
    EXPECT_TRUE(CorvaneTest::WaitForGui([&] { return text(content, "tileNetworkCameraCount") == QLatin1String("3"); }));
    EXPECT_TRUE(item(item(first, "cameraCard_1"), "disconnectedBadge")->isVisible());
    EXPECT_EQ(text(first, "networkErrorChannelCount"), QStringLiteral("Network 2"));
    EXPECT_EQ(text(first, "normalChannelCount"), QStringLiteral("Good 0"));
    if (CorvaneTest::CanGrabWindows())
        EXPECT_TRUE(CorvaneTest::SaveWindowShot(window, folder, QStringLiteral("health_monitoring_channel_stopped")));
    else
        CorvaneTest::RunThisTestUnderXvfb("HealthMonitoringWindowTest.CardsShowDiskZoneFirmwareAndAStoppedChannel");
}

} // namespace
