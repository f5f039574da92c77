// The device panel's view model: selection, what it reads from the cache,
// the requests its changes send (and the ones a failed check does not),
// and the core events it follows.

#include "DevicePageFixture.h"

#include <DeviceListViewModel.h>

#include <Events/DeviceCredentialRemovedEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Responses/ServiceDeviceResponses.h>

#include <QSignalSpy>

#include <string>
#include <vector>

namespace DevicePageTest {
namespace {

using Corvane::Viewer::DeviceListViewModel;

class DeviceListViewModelTest : public DevicePageFixture
{
protected:
    void SetUp() override
    {
        DevicePageFixture::SetUp();
        // The core saves what it is given and answers with it.
        m_core->SetAnswer("UpdateDevices", [](const std::shared_ptr<RequestBase>& request) {
            auto response = std::make_shared<UpdateDevicesResponse>();
            response->devices = std::static_pointer_cast<UpdateDevicesRequest>(request)->devices;
            return response;
        });
    }

    // Waits until the stand-in core saw `count` calls and their answers
    // came back.
    void Settle(std::size_t count)
    {
        BridgeTest::WaitFor([&] { return m_core->Calls().size() >= count; });
        m_core->Drain();
        Pump();
    }
};

TEST_F(DeviceListViewModelTest, SelectionKeepsKnownDevicesOnce)
{
    DeviceListViewModel model(m_bridge.get());
    struct Case
    {
        QStringList ids;
        int count;
        QString guid;
        QString name;
    } cases[] = {
        {{"rec_1", "stale"}, 0, "-", ""},
        {{"cam", "cam"}, 1, "cam", "name-cam"},
        {{"cam", "rec_1", "rec"}, 2, "cam", "2 devices"},
    };
    for (const Case& c : cases) {
        model.selectDevices(c.ids);
        EXPECT_EQ(model.deviceCount(), c.count) << c.ids.join(',').toStdString();
        EXPECT_EQ(model.deviceGuid(), c.guid);
        EXPECT_EQ(model.deviceName(), c.name);
    }
    // Several devices: the single-device fields keep their reset values.
    EXPECT_EQ(model.model(), "-");
    EXPECT_EQ(model.host(), "");
}

TEST_F(DeviceListViewModelTest, ReadsOneDeviceWithoutItsPassword)
{
    DeviceListViewModel model(m_bridge.get());
    model.selectDevices({"rec"});
    EXPECT_EQ(model.model(), "MODEL-rec");
    EXPECT_EQ(model.macAddress(), "000918ABCDEF");
    EXPECT_EQ(model.serialNumber().size(), 16);
    EXPECT_EQ(model.version(), "2.10"); // connected
    EXPECT_EQ(model.connectedType(), "StaticIPv4");
    EXPECT_EQ(model.deviceCertResult(), "Verified");
    EXPECT_EQ(model.id(), "admin");
    EXPECT_EQ(model.password(), ""); // never read from the record
    EXPECT_EQ(model.ipType(), DeviceListViewModel::DeviceStaticIpSSL);
    EXPECT_EQ(model.port(), 443);
    EXPECT_EQ(model.url(), "https://10.0.0.7/uwa/#/setup");
    EXPECT_EQ(model.url2(), "https://10.0.0.7");

    model.selectDevices({"v6"});
    EXPECT_EQ(model.host(), "fd00::5");
    EXPECT_EQ(model.url(), "http://[fd00::5]");
    EXPECT_EQ(model.version(), "-"); // not connected
    EXPECT_EQ(model.deviceCertResult(), "-");
    EXPECT_EQ(model.serialNumber(), ""); // not a whole MAC
    EXPECT_EQ(model.ipType(), DeviceListViewModel::DeviceStaticIpv6);
}

TEST(DeviceListUrl, MakeUrlTable)
{
    struct Case
    {
        int connectedType;
        bool webSocket;
        const char* address;
        int port;
        bool ssl;
        int deviceType;
        const char* url;
    } cases[] = {
        {0, false, "10.0.0.1", 443, true, 1, "https://10.0.0.1"},
        {0, false, "10.0.0.1", 80, false, 1, "http://10.0.0.1"},
        {0, false, "10.0.0.1", 8443, true, 1, "https://10.0.0.1:8443"},
        {3, false, "10.0.0.1", 8080, false, 1, "http://localhost:8080"},
        {4, false, "10.0.0.1", 443, true, 1, "https://localhost"},
        {0, true, "10.0.0.1", 80, false, 2, "http://10.0.0.1/uwa/#/setup"},
        {0, true, "10.0.0.1", 80, false, 1, "http://10.0.0.1"},
        {0, false, "fd00::1", 81, false, 1, "http://[fd00::1]:81"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceListViewModel::MakeUrl(c.connectedType, c.webSocket, c.address, c.port, c.ssl, c.deviceType),
                  c.url);
}

TEST_F(DeviceListViewModelTest, FailedAddressChecksSendNothing)
{
    DeviceListViewModel model(m_bridge.get());
    model.selectDevices({"cam"});
    QSignalSpy errors(&model, &DeviceListViewModel::changeErrorMessage);
    struct Case
    {
        int ipType;
        QString address;
        const char* message;
        int port = 80;
    } cases[] = {
        {0, "", "Please check IP address."},
        {1, "10.0.0", "Please check IP address."},
        {0, "camera.local", "Please check IP address."},
        {0, "300.1.1.1", "Please check IP address."},
        {1, "30.1.1.1.", "Please check IP address."},
        {2, "fd00::1::2", "Please check IP address."},
        {3, "10.0.0.8", "Please check IP address."},
        {2, "", "Please check IP address."},
        {4, "", "Please check the URL."},
        {5, QStringLiteral("cam\u00e9ra.example"), "Please check the URL."},
        {4, "http://admin:secret@cam.example/", "Please check the URL."},
        {4, "admin@cam.example", "Please check the URL."},
        {4, "300.1.1.1", "Please check the URL."},
        {0, "10.0.0.8", "Please check port.", 0},
        {1, "10.0.0.8", "Please check port.", 70000},
        {2, "[fd00::8]", "Please check port.", -1},
        {4, "cam.example", "Please check port.", 65536},
    };
    for (const Case& c : cases) {
        model.changeConnectInfo(true, c.ipType, 0, c.port, c.address, "x", false);
        ASSERT_EQ(errors.size(), 1) << c.address.toStdString();
        EXPECT_EQ(errors.takeFirst().at(0).toString(), c.message);
    }
    m_core->Drain();
    EXPECT_TRUE(m_core->Calls().empty());
}

TEST_F(DeviceListViewModelTest, UnchangedConnectionOnlySaves)
{
    DeviceListViewModel model(m_bridge.get());
    model.selectDevices({"cam"});
    QSignalSpy results(&model, &DeviceListViewModel::resultMessage);
    model.changeConnectInfo(true, 0, 0, 8080, "10.0.0.8", "Renamed", false);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(m_core->Operations(), std::vector<std::string>{"UpdateDevices"});
    EXPECT_TRUE(results.at(0).at(0).toBool());
    auto saved = std::static_pointer_cast<UpdateDevicesRequest>(m_core->Calls().at(0).request);
    ASSERT_EQ(saved->devices.size(), 1u);
    EXPECT_EQ(saved->devices[0].name, "Renamed");
    EXPECT_EQ(saved->devices[0].connectionInfo.password, "stored-secret"); // kept as stored
}

TEST_F(DeviceListViewModelTest, PortChangeDisconnectsSavesAndConnects)
{
    DeviceListViewModel model(m_bridge.get());
    model.selectDevices({"cam"});
    QSignalSpy results(&model, &DeviceListViewModel::resultMessage);
    model.changeConnectInfo(true, 0, 7, 9090, "10.0.0.8", "name-cam", false);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(m_core->Operations(), (std::vector<std::string>{"DeviceDisconnect", "UpdateDevices", "DeviceConnect"}));
    auto connect = std::static_pointer_cast<Corvane::Device::DeviceConnectRequest>(m_core->CallsOf("DeviceConnect").at(0).request);
    EXPECT_EQ(connect->deviceID, "cam");
    EXPECT_EQ(connect->connectionInfo.httpPort, 9090);
    EXPECT_EQ(connect->connectionInfo.mediaProtocolType, 0); // 7 is no protocol
}

// What was saved is on the panel once the core answers, before any status
// of the device comes: the web page link opens the new address at once.
TEST_F(DeviceListViewModelTest, SavedConnectionIsShownBeforeTheDeviceReconnects)
{
    struct Case
    {
        const char* what;
        int ipType;
        int port;
        const char* url;
    };
    const Case cases[] = {
        {"to https", 1, 8443, "https://10.0.0.8:8443"},
        {"another http port", 0, 9090, "http://10.0.0.8:9090"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceListViewModel model(m_bridge.get());
        model.selectDevices({"cam"});
        QSignalSpy results(&model, &DeviceListViewModel::resultMessage);
        model.changeConnectInfo(true, c.ipType, 0, c.port, "10.0.0.8", "name-cam", false);
        ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
        EXPECT_TRUE(model.url().startsWith(QLatin1String(c.url))) << model.url().toStdString();
        EXPECT_TRUE(model.url2().startsWith(QLatin1String(c.url))) << model.url2().toStdString();
        EXPECT_EQ(model.port(), c.port);
        EXPECT_EQ(int(model.ipType()), c.ipType);
    }
}

// The partner edition's "DDNS/SIP" entry saves a partner device as the
// partner's (its DDNS or its SIP), by the MAC address or serial number typed,
// and keeps the ports its directory names.
TEST_F(DeviceListViewModelTest, PartnerAddressTypesKeepThePartnersConnection)
{
    struct Case
    {
        int ipType;
        const char* address;
        int connectionType;
    };
    const Case cases[] = {{DeviceListViewModel::DeviceZ4Ddns, "00166C0A0B0C", 4},
                          {DeviceListViewModel::DeviceZ4Sip, "ABC8DEF8GHI3JRS6", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::size_t before = m_core->CallsOf("UpdateDevices").size();
        DeviceListViewModel model(m_bridge.get());
        model.selectDevices({"cam"});
        QSignalSpy errors(&model, &DeviceListViewModel::changeErrorMessage);
        model.changeConnectInfo(true, c.ipType, 2, -1, c.address, "Gate", false);
        ASSERT_TRUE(BridgeTest::WaitFor([&] { return m_core->CallsOf("UpdateDevices").size() > before; }));
        m_core->Drain();
        Pump();
        EXPECT_TRUE(errors.isEmpty());
        const auto updates = m_core->CallsOf("UpdateDevices");
        auto saved = std::static_pointer_cast<UpdateDevicesRequest>(updates.back().request);
        ASSERT_EQ(saved->devices.size(), 1u);
        const auto& info = saved->devices[0].connectionInfo;
        EXPECT_EQ(info.connectionType, c.connectionType);
        EXPECT_EQ(info.host, c.address);
        EXPECT_FALSE(info.isSSL);
        EXPECT_EQ(info.httpPort, 8080); // not the -1 of a hidden port row
        EXPECT_EQ(info.mediaProtocolType, 2);
    }
}

TEST_F(DeviceListViewModelTest, SwitchedOffDeviceStaysDisconnected)
{
    DeviceListViewModel model(m_bridge.get());
    model.selectDevices({"cam"});
    model.changeConnectInfo(false, 0, 0, 8080, "10.0.0.8", "name-cam", false);
    Settle(2);
    EXPECT_EQ(m_core->Operations(), (std::vector<std::string>{"DeviceDisconnect", "UpdateDevices"}));
}

TEST_F(DeviceListViewModelTest, NameFromDeviceRenamesDeviceAndChannels)
{
    m_core->SetAnswer("DeviceNameInfo", [](const std::shared_ptr<RequestBase>&) {
        auto response = std::make_shared<Corvane::Device::DeviceNameResponse>();
        response->deviceID = "rec";
        response->deviceName = "Recorder East";
        response->channelNames = {{"2", "Gate"}, {"9", "Nowhere"}};
        return response;
    });
    DeviceListViewModel model(m_bridge.get());
    model.selectDevices({"rec"});
    QSignalSpy results(&model, &DeviceListViewModel::resultMessage);
    model.resetDeviceName();
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
    auto saved = std::static_pointer_cast<UpdateDevicesRequest>(m_core->CallsOf("UpdateDevices").at(0).request);
    ASSERT_EQ(saved->devices.size(), 1u);
    EXPECT_EQ(saved->devices[0].name, "Recorder East");
    EXPECT_EQ(saved->devices[0].channels.at("1").name, "Cam1");
    EXPECT_EQ(saved->devices[0].channels.at("2").name, "Gate");
    EXPECT_EQ(saved->devices[0].channels.at("2").deviceChannelName, "Gate");
    EXPECT_TRUE(m_core->CallsOf("DeviceConnect").empty());
}

TEST_F(DeviceListViewModelTest, DeleteRemovesTheSelectedDevices)
{
    DeviceListViewModel model(m_bridge.get());
    QSignalSpy results(&model, &DeviceListViewModel::resultMessage);
    QSignalSpy removed(&model, &DeviceListViewModel::removedDevice);
    model.deleteDevices();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.takeFirst().at(1).toString(), "Please select device");

    model.selectDevices({"cam", "rec"});
    model.deleteDevices();
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return removed.size() == 1; }));
    auto request = std::static_pointer_cast<RemoveDevicesRequest>(m_core->CallsOf("RemoveDevices").at(0).request);
    EXPECT_EQ(request->ids, (std::vector<std::string>{"cam", "rec"}));
    EXPECT_TRUE(results.at(0).at(0).toBool());
}

TEST_F(DeviceListViewModelTest, AccountChangeSavesWhatWasTypedAndReconnects)
{
    m_core->SetAnswer("SaveDevicesCredential", [](const std::shared_ptr<RequestBase>& request) {
        auto response = std::make_shared<SaveDevicesCredentialResponse>();
        response->devices = std::static_pointer_cast<SaveDevicesCredentialRequest>(request)->devices;
        return response;
    });
    DeviceListViewModel model(m_bridge.get());
    model.selectDevices({"cam"});
    model.changeCredential("operator", "typed-pw");
    Settle(3);
    EXPECT_EQ(m_core->Operations(),
              (std::vector<std::string>{"DeviceDisconnect", "SaveDevicesCredential", "DeviceConnect"}));
    auto saved = std::static_pointer_cast<SaveDevicesCredentialRequest>(
        m_core->CallsOf("SaveDevicesCredential").at(0).request);
    EXPECT_EQ(saved->devices.at(0).connectionInfo.user, "operator");
    EXPECT_EQ(saved->devices.at(0).connectionInfo.password, "typed-pw");
    EXPECT_EQ(model.id(), "operator");
}

TEST_F(DeviceListViewModelTest, AccountDeletedOnADevice)
{
    DeviceListViewModel model(m_bridge.get());
    model.selectDevices({"cam"});
    model.setConnection(true);
    QSignalSpy results(&model, &DeviceListViewModel::resultMessage);
    QSignalSpy connection(&model, &DeviceListViewModel::connectionChanged);

    auto other = std::make_shared<Corvane::Device::DeviceCredentialRemovedEventType>();
    other->deviceID = "rec";
    other->userName = "guest";
    Deliver(other);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.takeFirst().at(1).toString(), "Delete guest account.");
    EXPECT_EQ(model.id(), "admin");
    EXPECT_TRUE(model.connection());

    auto shown = std::make_shared<Corvane::Device::DeviceCredentialRemovedEventType>();
    shown->deviceID = "cam";
    shown->userName = "admin";
    Deliver(shown);
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.at(0).at(0).toBool());
    EXPECT_EQ(model.id(), "");
    EXPECT_FALSE(model.connection());
    EXPECT_EQ(connection.size(), 1);
}

TEST_F(DeviceListViewModelTest, StatusEventRereadsThePanel)
{
    DeviceListViewModel model(m_bridge.get());
    model.selectDevices({"cam"});
    EXPECT_EQ(model.version(), "-");
    auto status = std::make_shared<Corvane::Device::DeviceStatusEvent>();
    status->deviceID = "cam";
    status->deviceStatus.deviceID = "cam";
    status->deviceStatus.status = 4;
    Deliver(status);
    EXPECT_EQ(model.version(), "2.10");
    EXPECT_EQ(model.deviceGuid(), "cam");
}

} // namespace
} // namespace DevicePageTest
