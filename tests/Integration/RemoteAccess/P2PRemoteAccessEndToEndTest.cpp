// A device reached through the cloud and the P2P relay, end to end: the real
// core and Qt bridge (the viewer's test rig) whose [cloud] settings name the
// HTTPS cloud peer (its test CA trusted through SSL_CERT_FILE) and, as the
// IoT hub, the relay peer (its CA in "RootCA/ca-certificates.crt" beside the
// test program); the relay forwards to a recorder served by the device
// emulator (CGI) and GStreamer's RTSP server. The recorder is registered by
// its P2P product id only.

#include "../../CorvaneCommonLibrary/Cloud/CloudPeerRig.h"
#include "../../DeviceClient/Remote/RelayRig.h"

#include <Interfaces/ICoreService.h>
#include <Media/MediaSourceFrameBase.h>
#include <Requests/DeviceMediaRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <TestSupport.h>
#include <ViewerCoreRig.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace CorvaneTest::Cloud;
using Corvane::Core::ICoreService;
using CorvaneTest::ViewerCoreRig;
using CorvaneTest::Remote::RelayPeer;
using namespace std::chrono_literals;

namespace {

constexpr const char* kProduct = "XARPU_00166C0A0B0C";
constexpr const char* kRid = "00166C0A0B0C";

// The core's settings: the cloud peer for the account, device and TURN
// services, the relay peer as the IoT hub, and relayed links allowed (a
// relayed device that is only being added is let go after its connect).
std::string CoreSettings(const std::string& cloudPort, int relayPort)
{
    return "[cloud]\n"
           "iothuburl = \"localhost:" + std::to_string(relayPort) + "\"\n"
           "apiurl = \"localhost\"\n"
           "authurl = \"localhost\"\n"
           "turnurl = \"localhost\"\n"
           "port = \"" + cloudPort + "\"\n"
           "useSTUN = \"true\"\n"
           "useTURN = \"true\"\n"
           "useNewCloudAPI = \"true\"\n"
           "\n[easyconnection]\nloglevel=0\n"
           "\n[morvaxdeviceclient]\nkeepalivetime=10\nallowRelay=true\nz4_rtsp_timeout = 20\nz4_sip_timeout = 20\n";
}

struct CloudRow
{
    std::string cloudId, userName, password;
};

// The rows of T_CLOUD in the data folder's management database; read while
// no core runs on the folder.
std::vector<CloudRow> StoredCloudRows(const std::string& folder)
{
    std::vector<CloudRow> rows;
    const QString connection = QStringLiteral("t-cloud-check");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(QString::fromStdString(folder + "/management.sqlite"));
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(database.open());
        QSqlQuery query(database);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT CLOUD_ID, USERNAME, PASSWORD FROM T_CLOUD")));
        while (query.next())
            rows.push_back({query.value(0).toString().toStdString(), query.value(1).toString().toStdString(),
                            query.value(2).toString().toStdString()});
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// The first match of `pattern`'s group in the text, empty when none.
std::string Match(const std::string& text, const std::string& pattern)
{
    std::smatch found;
    return std::regex_search(text, found, std::regex(pattern)) ? found[1].str() : std::string();
}

} // namespace

TEST(P2PRemoteAccessEndToEnd, ACloudUserIsMadeOnceTheDevicePlaysThroughTheRelayAndItsCloudEntryGoesWithIt)
{
    CorvaneTest::Remote::LogCapture log;
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    TrustFile trust(ca.file("ca.pem"));
    CorvaneTest::Remote::InstallRelayTrustStore();
    // The device is unknown to the cloud until it is registered; deleting it
    // is answered with success.
    CloudPeer cloud(ca, Script({Entry("POST /v1.0/oauth2/token", 200, TokenAnswer()),
                                Entry("POST /v1.0/user-management/user", 201, ""),
                                Entries("GET /v1.0/device-management/user/devices",
                                        {{200, DeviceList("")},
                                         {200, DeviceList(Device(CorvaneTest::Remote::kRelayUid, kRid, true, ""))}}),
                                Entry("POST /v1.0/device-management/user/device", 201,
                                      R"({"links":{"self":"s"},"data":{"deviceId":"dev-9"}})"),
                                Entry("POST /v1.0/turn/token", 200, kTurn2),
                                Entry("DELETE /v1.0/device-management/user/devices", 200, "{}")}));
    ASSERT_TRUE(cloud.up());

    std::unique_ptr<RelayPeer> relay;
    ViewerCoreRig::Options options;
    options.prepareDataFolder = [&](const std::string& folder) {
        CorvaneTest::WriteFile(folder + "/coreservice_settings.conf", CoreSettings(cloud.hosts().port, relay->port));
    };
    ViewerCoreRig rig(options);
    ASSERT_TRUE(rig.startRecorder()) << rig.error() << rig.logs();
    // The relay reaches the recorder's CGI and RTSP ports and forwards every
    // connection itself (a relayed link, not a direct one).
    const std::string http = std::to_string(rig.httpPort());
    const std::string rtsp = std::to_string(rig.rtspPort());
    relay = std::make_unique<RelayPeer>("forward", R"({"http":")" + http + R"(","rtsp":")" + rtsp + "\"}",
                                        std::vector<int>{rig.httpPort(), rig.rtspPort()});
    ASSERT_TRUE(relay->process);
    ASSERT_TRUE(rig.startCore() && rig.setUp() && rig.logIn()) << rig.error();

    auto add = std::make_shared<Corvane::Core::AddDeviceRequest>();
    add->deviceID = rig.deviceId();
    add->connectionInfo.connectionType = 1;
    add->connectionInfo.host = kProduct;
    add->connectionInfo.httpPort = 80;
    add->connectionInfo.user = ViewerCoreRig::kDeviceUser;
    add->connectionInfo.password = ViewerCoreRig::kDevicePassword;
    const auto added = rig.ask(&ICoreService::AddDevice, add, 90s);
    ASSERT_TRUE(added) << "no answer to the registration";
    ASSERT_TRUE(added->isSuccess()) << static_cast<int>(added->errorCode()) << "\n" << cloud.requests();
    ASSERT_TRUE(rig.waitForLiveChannel(1)) << rig.error() << rig.logs();

    // Live video through the relay.
    std::atomic<int> videoFrames{0};
    auto open = std::make_shared<Corvane::Device::DeviceMediaOpenRequest>();
    open->deviceID = rig.deviceId();
    open->channelID = ViewerCoreRig::channelId(1);
    open->mediaID = "p2p-live";
    open->mediaRequestInfo.streamType = static_cast<int>(Corvane::Device::MediaStreamType::LiveHigh);
    open->mediaRequestInfo.mediaStreamHandler = [&videoFrames](const auto& frame) {
        if (frame && frame->getMediaType() == 1)
            ++videoFrames;
    };
    const auto opened = rig.ask(&ICoreService::DeviceMediaOpen, open, 30s);
    ASSERT_TRUE(opened && opened->isSuccess()) << (opened ? static_cast<int>(opened->errorCode()) : -1);
    EXPECT_TRUE(ViewerCoreRig::WaitFor([&] { return videoFrames.load() >= 30; }, 20s)) << videoFrames.load();
    auto close = std::make_shared<Corvane::Device::DeviceMediaCloseRequest>();
    close->deviceID = open->deviceID;
    close->channelID = open->channelID;
    close->mediaID = open->mediaID;
    rig.ask(&ICoreService::DeviceMediaClose, close);
    const std::string relayed = relay->requests();
    EXPECT_NE(relayed.find(R"("op": "connect")"), std::string::npos) << relayed;
    EXPECT_NE(relayed.find(R"("port": )" + rtsp + "}"), std::string::npos) << "RTSP never went through the relay";

    // The cloud user was created once, at the first need, and stored.
    std::string requests = cloud.requests();
    ASSERT_EQ(Count(requests, R"("path": "/v1.0/user-management/user")"), 1u) << requests;
    const std::string userName = Match(requests, R"(\\"xvd\\": \\"([0-9a-f]{32})\\")");
    const std::string password = Match(requests, R"(\\"xvd\\": \\"[0-9a-f]{32}\\",\\n    \\"password\\": \\"([^\\"]+)\\")");
    ASSERT_FALSE(userName.empty()) << requests;
    ASSERT_FALSE(password.empty()) << requests;
    EXPECT_EQ(Count(requests, R"("path": "/v1.0/device-management/user/device")"), 1u) << "registered once";
    EXPECT_NE(requests.find(std::string(R"(\"rId\": \")") + kRid + R"(\")"), std::string::npos) << requests;
    EXPECT_GE(Count(requests, R"("path": "/v1.0/turn/token")"), 1u);

    rig.stop();
    const auto rows = StoredCloudRows(rig.dataFolder());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cloudId.size(), 36u);
    EXPECT_EQ(rows[0].userName, userName);
    EXPECT_FALSE(rows[0].password.empty());
    EXPECT_EQ(rows[0].password.find(password), std::string::npos) << "the cloud password is stored in the clear";

    // After a restart on the same data folder the stored user signs in and
    // the stored device is reached through the relay again; nothing new is
    // created or registered at the cloud.
    const std::size_t signInsBefore = Count(requests, "username=" + userName + "&password=");
    ASSERT_TRUE(rig.restartCore() && rig.setUp() && rig.logIn()) << rig.error();
    ASSERT_TRUE(rig.waitForLiveChannel(1, 90s)) << rig.error() << rig.logs();
    // The local server of the device's CGI port, as the relay connection set it up.
    const std::string text = log.text();
    const auto lastRelay = text.rfind("GetIpAndPortFromP2PServer Result");
    ASSERT_NE(lastRelay, std::string::npos) << "no relay connection after the restart";
    const std::string localPort = Match(text.substr(lastRelay), R"(Device PORT:(\d+),)");
    ASSERT_FALSE(localPort.empty()) << text.substr(lastRelay, 200);
    requests = cloud.requests();
    EXPECT_GT(Count(requests, "username=" + userName + "&password="), signInsBefore) << requests;
    EXPECT_EQ(Count(requests, R"("path": "/v1.0/user-management/user")"), 1u) << "a second cloud user";
    EXPECT_EQ(Count(requests, R"("path": "/v1.0/device-management/user/device")"), 1u) << "registered again";

    // Removing the device deletes its cloud entry.
    auto remove = std::make_shared<Corvane::Core::RemoveDevicesRequest>();
    remove->ids = {rig.deviceId()};
    const auto removed = rig.ask(&ICoreService::RemoveDevices, remove, 30s);
    ASSERT_TRUE(removed && removed->isSuccess());
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] { return cloud.requests().find(R"("method": "DELETE")") != std::string::npos; }, 30s))
        << cloud.requests();
    EXPECT_NE(cloud.requests().find(R"(\"deviceIds\": [\n        \"dev-9\"\n    ])"), std::string::npos)
        << cloud.requests();
    // Its relay session ends with it: the local server stops listening.
    EXPECT_TRUE(ViewerCoreRig::WaitFor(
        [&] { return !CorvaneTest::WaitForPort("127.0.0.1", std::stoi(localPort), 50ms); }, 10s))
        << "the removed device's relay session still serves port " << localPort;
    rig.stop();
    const auto after = StoredCloudRows(rig.dataFolder());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].cloudId, rows[0].cloudId) << "the stored cloud user was replaced";

    const std::string logged = log.text();
    for (const std::string& secret : {password, std::string(kServiceToken), std::string("iot-token-5"),
                                      std::string("turn-secret-3"), std::string(ViewerCoreRig::kDevicePassword)})
        EXPECT_EQ(logged.find(secret), std::string::npos) << "logged: " << secret;
}
