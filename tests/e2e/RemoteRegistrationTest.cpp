// One device registered alone with the real program, from the entries an
// administrator uses:
// - by its P2P product id, from the resource tree's root menu: the cloud
//   (an HTTPS peer whose test CA the program trusts) knows the recorder
//   once it is registered, and the relay stand-in (tests/peers/relay_peer.py,
//   the [cloud] iothuburl, its CA beside the program) forwards every
//   connection, so the recorder is reached through the relay: the program
//   says so in words, lists the recorder and plays its camera;
// - in the partner edition, by its MAC address, from the set-up home's
//   "DDNS/SIP register": the partner DDNS stand-in (tests/peers/
//   z4_ddns_peer.py on its fixed port, the [remoteaccess] partnerddns
//   settings) names the recorder's address and ports, and the recorder is
//   stored by its MAC for the partner's DDNS and connects.
// Each test runs in a network namespace of its own, so the fixed port is free.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAdminPassword = "Dock#Signal83";
constexpr const char* kProduct = "XARPU_00166C0A0B0C";
constexpr const char* kRid = "00166C0A0B0C";
constexpr const char* kRelayUid = "dev-9";
constexpr const char* kAuthId = "user-7";
constexpr const char* kPartnerKey = "00112233445566778899aabbccddeeff";
constexpr const char* kPartnerIv = "0f0e0d0c0b0a09080706050403020100";

std::string PeerScript(const std::string& name)
{
    return SourceDir() + "/tests/peers/" + name;
}

// The program's service settings file, written at its first start.
std::string SettingsFile(const std::string& folder)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == "coreservice_settings.conf")
            return entry.path().string();
    return {};
}

// A first start through the agreement and the first-run password, ended
// again: the program has written its settings.
bool PrepareInstallation(ViewerSession& viewer)
{
    return viewer.start() && viewer.acceptAgreement() && viewer.setFirstRunPassword(kAdminPassword)
        && viewer.waitForView("login") && viewer.closeByExitDialog() == 0;
}

bool LogIn(ViewerSession& viewer)
{
    return viewer.start() && viewer.submitLogin("admin", kAdminPassword) && viewer.waitForView("monitoring");
}

// A text of the cloud peer's script (tests/peers/cloud_https_peer.py): one
// answer, or answers in turn.
std::string Quoted(const std::string& body)
{
    std::string escaped;
    for (char c : body) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return "\"" + escaped + "\"";
}
std::string Answer(int status, const std::string& body)
{
    return "{\"status\": " + std::to_string(status) + ", \"body\": " + Quoted(body) + "}";
}
std::string DeviceList(const std::string& devices)
{
    return R"({"links":{"self":"s"},"data":{"nextPageNumber":0,"devices":[)" + devices + "]}}";
}

// The cloud of the account: a token for the user, the user made at the
// first need, the recorder unknown until it is registered.
std::string CloudScript()
{
    const std::string token =
        R"({"access_token":"svc-token-ACCESS-91","access_token_iothub":"iot-token-5","refresh_token":"r",)"
        R"("token_type":"bearer","expires_in":3600,"userId":"user-7","jti":"j","scope":"s","sessionToken":"t"})";
    const std::string device = std::string(R"({"deviceId":")") + kRelayUid + R"(","firmware":"1","model":"NVR",)"
                               + R"("maxChannels":16,"rId":")" + kRid
                               + R"(","encryption":[],"latestIssuedDeviceId":true})";
    const std::string turn = R"({"links":{"self":"s"},"data":{"stunAddress":"stun:s:3478","turnAddress":"turn:t:3478",)"
                             R"("turnUserName":"tu","turnCredential":"turn-secret-3"}})";
    return "{\"POST /v1.0/oauth2/token\": " + Answer(200, token)
           + ", \"POST /v1.0/user-management/user\": " + Answer(201, "")
           + ", \"GET /v1.0/device-management/user/devices\": [" + Answer(200, DeviceList("")) + ", "
           + Answer(200, DeviceList(device)) + "]"
           + ", \"POST /v1.0/device-management/user/device\": "
           + Answer(201, R"({"links":{"self":"s"},"data":{"deviceId":"dev-9"}})")
           + ", \"POST /v1.0/turn/token\": " + Answer(200, turn)
           + ", \"DELETE /v1.0/device-management/user/devices\": " + Answer(200, "{}") + "}";
}

// A CA and a server certificate for "localhost" signed by it, made by openssl.
bool MakeTestCa(const TempDir& dir)
{
    const std::string d = dir.path();
    return RunCommand("cd '" + d + "' && "
                      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCloudCA "
                      ">/dev/null 2>&1 && "
                      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr -subj /CN=localhost "
                      ">/dev/null 2>&1 && printf 'subjectAltName=DNS:localhost\\n' > ext.cnf && "
                      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem "
                      "-days 2 -extfile ext.cnf >/dev/null 2>&1")
        == 0;
}

// The built program copied into `folder`, with the relay's CA in
// "RootCA/ca-certificates.crt" beside it, where the program looks for it.
std::string ProgramWithRelayTrust(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/RootCA");
    const std::string program = folder + "/CorvaneViewer";
    std::filesystem::copy_file(ViewerProgram(), program, std::filesystem::copy_options::overwrite_existing);
    WriteFile(folder + "/RootCA/ca-certificates.crt", ReadFile(DataPath("relay/ca.pem")));
    return program;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

QString ResultText(HookClient& hook)
{
    return hook.get("registrationResultText", "text").toString();
}

// The recorder's camera in the tree, connected.
std::vector<ResourcePanel::Row> ConnectedCameras(ViewerSession& viewer)
{
    ResourcePanel panel(viewer);
    std::vector<ResourcePanel::Row> cameras;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            cameras = panel.rows({ResourcePanel::kCamera, ResourcePanel::kChannel});
            return cameras.size() == 1 && cameras.front().status == ResourcePanel::kNormal;
        },
        90s))
        << ResourcePanel::describe(panel.rows({})) << viewer.logTail(8000);
    return cameras;
}

// The recorder's camera in the tree, connected, then on the wall and moving.
void ExpectTheCameraPlays(ViewerSession& viewer)
{
    ResourcePanel panel(viewer);
    const std::vector<ResourcePanel::Row> cameras = ConnectedCameras(viewer);
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_TRUE(viewer.hook().click(cameras.front().objectName, {{"double", true}, {"x", 60}, {"y", 12}}))
        << viewer.hook().lastError().toStdString();
    std::string why;
    ASSERT_TRUE(panel.waitForLiveTiles(90s, &why)) << why << viewer.logTail(8000);
}

TEST(RemoteRegistration, ByProductIdFromTheRootMenuThroughTheRelay)
{
    ViewerSession viewer("remote-p2p");
    ASSERT_TRUE(PrepareInstallation(viewer)) << viewer.error() << viewer.logTail();

    DevicePeers peers;
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    TempDir dir;
    ASSERT_TRUE(MakeTestCa(dir));
    const int cloudPort = FreeTcpPort();
    WriteFile(dir.file("script.json"), CloudScript());
    ChildProcess cloud({"python3", PeerScript("cloud_https_peer.py"), "--port", std::to_string(cloudPort), "--cert",
                        dir.file("server.pem"), "--key", dir.file("server.key"), "--script", dir.file("script.json"),
                        "--record", dir.file("cloud.jsonl")},
                       dir.file("cloud.log"));
    // The relay forwards to the camera's CGI and RTSP ports, itself.
    const std::string http = std::to_string(peers.cameraHttpPort());
    const std::string rtsp = std::to_string(peers.cameraRtspPort());
    const int relayPort = FreeTcpPort();
    ChildProcess relay({"python3", PeerScript("relay_peer.py"), "--port", std::to_string(relayPort), "--cert",
                        DataPath("relay/server.pem"), "--key", DataPath("relay/server.key"), "--uid", kRelayUid,
                        "--auth-id", kAuthId, "--device-info", R"({"http":")" + http + R"(","rtsp":")" + rtsp + "\"}",
                        "--ports", http + "," + rtsp, "--mode", "forward", "--record", dir.file("relay.jsonl")},
                       dir.file("relay.log"));
    ASSERT_TRUE(WaitForPort("127.0.0.1", cloudPort, 60s)) << ReadFile(dir.file("cloud.log"));
    ASSERT_TRUE(WaitForPort("127.0.0.1", relayPort, 60s)) << ReadFile(dir.file("relay.log"));

    // The installation's cloud and relay; relayed links allowed.
    const std::string settings = SettingsFile(viewer.folder());
    ASSERT_FALSE(settings.empty()) << "the program wrote no service settings";
    WriteFile(settings, "[cloud]\niothuburl = \"localhost:" + std::to_string(relayPort)
                            + "\"\napiurl = \"localhost\"\nauthurl = \"localhost\"\nturnurl = \"localhost\"\n"
                              "port = \"" + std::to_string(cloudPort)
                            + "\"\nuseSTUN = \"true\"\nuseTURN = \"true\"\nuseNewCloudAPI = \"true\"\n\n"
                              "[easyconnection]\nloglevel=0\n\n"
                              "[morvaxdeviceclient]\nkeepalivetime=10\nallowRelay=true\nz4_rtsp_timeout = 20\n"
                              "z4_sip_timeout = 20\n");
    viewer.setEnvironment("SSL_CERT_FILE", dir.file("ca.pem"));
    viewer.setProgram(ProgramWithRelayTrust(dir.file("program")));
    ASSERT_TRUE(LogIn(viewer)) << viewer.error() << viewer.logTail();
    HookClient& hook = viewer.hook();

    // The resource tree's root menu: "DDNS/P2P register".
    ResourcePanel panel(viewer);
    std::vector<ResourcePanel::Row> roots;
    ASSERT_TRUE(HookClient::waitFor([&] { return !(roots = panel.rows({1})).empty(); }, 20s))
        << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(panel.openMenu(roots.front().objectName, "resourceContextMenu", "resourceMenuDdnsP2pRegister",
                               "root-menu"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("resourceMenuDdnsP2pRegister")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("p2pRegisterView"); }, 20s));
    const std::pair<const char*, QString> fields[] = {{"p2pProductIdField", QString::fromLatin1(kProduct)},
                                                      {"p2pIdField", QString::fromLatin1(DevicePeers::kUser)},
                                                      {"p2pPasswordField", QString::fromLatin1(DevicePeers::kPassword)}};
    for (const auto& [field, text] : fields)
        ASSERT_TRUE(hook.type(field, text)) << field << ": " << hook.lastError().toStdString();
    ASSERT_TRUE(viewer.screenshot("p2p-popup", "p2pRegisterView")) << viewer.error();
    ASSERT_TRUE(hook.click("p2pRegisterButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !viewer.windowShown("p2pRegisterView"); }, 10s));

    // Reached through the relay: said in words, once.
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("registrationResultWindow"); }, 120s))
        << ReadFile(dir.file("cloud.jsonl")) << ReadFile(dir.file("relay.jsonl")) << viewer.logTail(20000);
    const QString told = ResultText(hook);
    EXPECT_TRUE(told.startsWith(QStringLiteral("The P2P connection has switched to relay mode."))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("SystemEvent."))) << told.toStdString();
    ASSERT_TRUE(viewer.screenshot("relay-mode", "registrationResultWindow")) << viewer.error();
    ASSERT_TRUE(hook.click("registrationResultClose")) << hook.lastError().toStdString();

    // Stored by its product id, registered once at the cloud, and reached
    // through the relay.
    EXPECT_EQ(panel.query("SELECT CONNECTION_TYPE || '|' || HOST FROM T_DEVICE"), std::string("1|") + kProduct);
    const std::string cloudRequests = ReadFile(dir.file("cloud.jsonl"));
    EXPECT_EQ(Count(cloudRequests, R"("path": "/v1.0/device-management/user/device")"), 1u) << cloudRequests;
    EXPECT_NE(cloudRequests.find(std::string(R"(\"rId\": \")") + kRid + R"(\")"), std::string::npos) << cloudRequests;
    ExpectTheCameraPlays(viewer);
    const std::string relayed = ReadFile(dir.file("relay.jsonl"));
    EXPECT_NE(relayed.find(R"("op": "connect")"), std::string::npos) << relayed;
    EXPECT_NE(relayed.find(R"("port": )" + rtsp + "}"), std::string::npos) << "RTSP never went through the relay";
    ASSERT_TRUE(viewer.screenshot("relayed-tile")) << viewer.error();
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.logTail();
}

TEST(RemoteRegistration, ByMacAddressFromTheSetupHomeAtThePartnersDdns)
{
    ViewerSession viewer("remote-partner");
    ASSERT_TRUE(PrepareInstallation(viewer)) << viewer.error() << viewer.logTail();

    DevicePeers peers;
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    TempDir dir;
    // The partner's DDNS names the camera's address and ports.
    ChildProcess ddns({"python3", PeerScript("z4_ddns_peer.py"), "--port", "11002", "--key", kPartnerKey, "--iv",
                       kPartnerIv, "--device", "127.0.0.1", "--http", std::to_string(peers.cameraHttpPort()),
                       "--https", std::to_string(peers.cameraHttpsPort()), "--rtsp",
                       std::to_string(peers.cameraRtspPort()), "--server", "127.0.0.1:11002", "--record",
                       dir.file("ddns.hex")},
                      dir.file("ddns.log"));
    ASSERT_TRUE(WaitForPort("127.0.0.1", 11002, 60s)) << ReadFile(dir.file("ddns.log"));
    const std::string settings = SettingsFile(viewer.folder());
    ASSERT_FALSE(settings.empty()) << "the program wrote no service settings";
    WriteFile(settings, ReadFile(settings) + "\n[remoteaccess]\npartnerddns = \"127.0.0.1\"\npartnerddnskey = \""
                            + kPartnerKey + "\"\npartnerddnsiv = \"" + kPartnerIv + "\"\n");
    ASSERT_TRUE(LogIn(viewer)) << viewer.error() << viewer.logTail();
    HookClient& hook = viewer.hook();

    // Set-up only, not under test: this build is the standard edition; the
    // edition flag the partner build sets at its start is set here.
    const QJsonObject partner = hook.send({{"cmd", "set"}, {"context", "versionManager"}, {"property", "z4Support"},
                                           {"value", 1}});
    ASSERT_TRUE(partner.value("ok").toBool()) << partner.value("error").toString().toStdString();

    // The set-up home's shortcut tile, as the operator reaches it.
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("shortcutSetupButton"); }, 10s));
    ASSERT_TRUE(hook.click("shortcutSetupButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("setupMainView"); }, 20s));
    const QString tile = QStringLiteral("homeLink_19");
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(tile); }, 20s));
    EXPECT_EQ(hook.get(tile, "text").toString(), QStringLiteral("DDNS/SIP register"));
    ASSERT_TRUE(viewer.screenshot("setup-home", "setupMainView")) << viewer.error();
    ASSERT_TRUE(hook.click(tile, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("z4DdnsRegisterView"); }, 20s));
    EXPECT_FALSE(viewer.windowShown("setupMainView"));
    const std::pair<const char*, QString> fields[] = {{"z4MacField", QString::fromLatin1(kRid)},
                                                      {"z4IdField", QString::fromLatin1(DevicePeers::kUser)},
                                                      {"z4PasswordField", QString::fromLatin1(DevicePeers::kPassword)}};
    for (const auto& [field, text] : fields)
        ASSERT_TRUE(hook.type(field, text)) << field << ": " << hook.lastError().toStdString();
    ASSERT_TRUE(viewer.screenshot("partner-popup", "z4DdnsRegisterView")) << viewer.error();
    ASSERT_TRUE(hook.click("z4RegisterButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !viewer.windowShown("z4DdnsRegisterView"); }, 10s));

    // Stored by its MAC address for the partner's DDNS, asked there, and it plays.
    ResourcePanel panel(viewer);
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return panel.query("SELECT CONNECTION_TYPE || '|' || HOST FROM T_DEVICE") == std::string("4|") + kRid; },
        90s))
        << panel.query("SELECT CONNECTION_TYPE || '|' || HOST FROM T_DEVICE") << "\n"
        << ResultText(hook).toStdString() << "\n" << viewer.logTail(20000);
    EXPECT_FALSE(ReadFile(dir.file("ddns.hex")).empty()) << "the partner's DDNS was never asked";
    // Connected at the address the partner's DDNS named. Its video comes
    // through the HTTP tunnel the partner's devices use, which the device
    // emulator does not serve, so the wall is not checked here.
    EXPECT_EQ(ConnectedCameras(viewer).size(), 1u);
    EXPECT_FALSE(viewer.windowShown("registrationResultWindow")) << ResultText(hook).toStdString();
    ASSERT_TRUE(viewer.screenshot("partner-tree")) << viewer.error();
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.logTail();
}

} // namespace
} // namespace CorvaneTest
