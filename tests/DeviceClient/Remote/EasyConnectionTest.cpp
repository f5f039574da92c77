// The P2P relay connection against the relay peer on loopback (TLS, its CA
// in "RootCA/ca-certificates.crt" beside the test program): a device served
// by a plain HTTP peer is reached through the local servers, forwarded by the
// relay (connection type 1) or at the direct address it names (0); refusals,
// untrusted peers and bad device-info texts fail with the lines the device
// client logs.

#include "RelayRig.h"

#include "Cloud/CloudService.h"
#include "relay/RelayLink.h"
#include "relay/RelayServer.h"
#include "remote/EasyConnection.h"

#include <Records/DeviceConnectionInfo.h>
#include <TestSupport.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using namespace std::chrono_literals;

namespace {

// A device that answers HTTP on loopback.
struct HttpDevice
{
    // hello.txt is written before the server starts, so a port that answers means the file can be
    // fetched. The constructor does not throw when the peer stays silent: it waits up to 15 s and
    // leaves the outcome in up, which a test has to check before it uses the device.
    HttpDevice()
        : port(CorvaneTest::FreeTcpPort())
    {
        CorvaneTest::WriteFile(dir.file("hello.txt"), "hello through the relay\n");
        process = std::make_unique<CorvaneTest::ChildProcess>(
            std::vector<std::string>{"python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", dir.path(),
                                     std::to_string(port)},
            dir.file("device.log"));
        up = CorvaneTest::WaitForPort("127.0.0.1", port, 15s);
    }
    // Members are destroyed in reverse order, so the server process goes before the directory it
    // serves and logs into.
    CorvaneTest::TempDir dir;
    int port;
    std::unique_ptr<CorvaneTest::ChildProcess> process;
    bool up = false;
};

// Sends one GET and returns the raw reply, status line and headers included. A failed connect is
// returned as text that starts with "connect: ", so a caller can tell a closed port from a
// connection that was accepted and then carried nothing, which gives an empty string.
std::string Fetch(uint16_t port, const std::string& target)
{
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({asio::ip::address_v4::loopback(), port}, ec);
    if (ec)
        return "connect: " + ec.message();
    // HTTP/1.0 without keep-alive makes the server close the connection after its reply, and that
    // close is what ends the read below.
    const std::string request = "GET " + target + " HTTP/1.0\r\nHost: device\r\n\r\n";
    asio::write(socket, asio::buffer(request), ec);
    std::string reply;
    // With no completion condition this reads until an error. End of file is the normal one, so ec
    // is not looked at and whatever arrived before it is returned.
    asio::read(socket, asio::dynamic_buffer(reply), ec);
    return reply;
}

// A device as it stands before the relay is asked: the host is the UID that the log lines name,
// and no ip is set. The ports 80 and 443 are start values, by which a test can tell a port that
// was replaced from one that was kept.
Core::DeviceConnectionInfo Registered()
{
    Core::DeviceConnectionInfo info;
    info.connectionType = 1;
    info.host = "XARPU_00166C0A0B0C";
    info.httpPort = 80;
    info.httpsPort = 443;
    info.isSSL = false;
    return info;
}

} // namespace

TEST(EasyConnection, DeviceInfoJsonIsReadAsItsPortTexts)
{
    struct Case
    {
        const char* text;
        bool ok;
        uint16_t http, https, rtsp;
        const char* logLine;
    };
    // The ports are texts read the way std::stoi reads them: leading blanks are skipped and
    // reading stops at the first character that is no digit, so "8080abc" gives 8080, while "abc"
    // throws. 70000 and -1 fit an int but not a port and fail the range check; 99999999999 does
    // not even fit an int, so stoi itself throws. A key that is absent leaves its port at 0, and
    // text before the object is skipped but text after it is an error.
    const Case cases[] = {
        {R"(info: {"http":"80","rtsp":"554"})", true, 80, 0, 554, "Json of VORTELL_GetDeviceInfo: {\"http\""},
        {R"({"https":"443","rtsp":" 554"})", true, 0, 443, 554, ""},
        {R"({"http":"8080abc","rtsp":"554","other":1})", true, 8080, 0, 554, ""},
        {R"({"http":"65535","rtsp":"0"})", true, 65535, 0, 0, ""},
        {"no object here", false, 0, 0, 0, "Invalid Json format in VORTELL_deviceInfo message."},
        {R"({"http":"80"} trailing)", false, 0, 0, 0, "The document root must not be followed by other values."},
        {R"({"http":"abc","rtsp":"554"})", false, 0, 0, 0,
         "Invalid value in http(abc) or rtsp(554 or https(), Exception=stoi"},
        {R"({"http":"70000","rtsp":"554"})", false, 0, 0, 0, "Exception=port out of range"},
        {R"({"http":"-1"})", false, 0, 0, 0, "Exception=port out of range"},
        {R"({"http":"99999999999"})", false, 0, 0, 0, "Exception=stoi"},
    };
    EasyConnection relay("uuid-1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A capture of its own for each case, so a line logged by an earlier case cannot satisfy
        // this one.
        CorvaneTest::Remote::LogCapture log;
        uint16_t http = 0, https = 0, rtsp = 0;
        EXPECT_EQ(relay.parseDeviceInfoJson(c.text, http, https, rtsp), c.ok);
        // The ports are compared after a success only; what a failed parse leaves in them is not
        // part of the contract tested here.
        if (c.ok) {
            EXPECT_EQ(http, c.http);
            EXPECT_EQ(https, c.https);
            EXPECT_EQ(rtsp, c.rtsp);
        }
        EXPECT_NE(log.text().find(c.logLine), std::string::npos) << log.text();
    }
}

TEST(EasyConnection, RelayParametersLeaveOutWhatIsEmpty)
{
    Library::CloudP2PInfo p2p;
    p2p.mqttHost = "iot:8883";
    auto info = Registered();
    auto params = EasyConnection::RelayParameters(info, p2p, "/opt/corvane");
    const std::map<std::string, std::string> bare = {
        {"MQTT_HOST", "iot:8883"}, {"MQTT_CLIENT_ID", ""}, {"MQTT_AUTH_ID", ""}, {"MQTT_AUTH_PW", ""},
        {"USE_SSL", "1"},          {"TRUST_STORE_FILE", "/opt/corvane/RootCA/ca-certificates.crt"}};
    // Comparing the whole map also proves what is absent: without DTLS support and server URLs
    // there is no DTLS, TURN or STUN entry.
    EXPECT_EQ(params, bare);

    // With DTLS supported, the DTLS entry appears and follows usageDtlsMode of the device, off
    // first and on at the end. TURN_ID stays out although TURN_URL is there, so each value is left
    // out on its own and not as a group.
    p2p.supportDtls = true;
    p2p.turnUrl = "turn:t";
    p2p.stunUrl = "stun:s";
    info.usageDtlsMode = false;
    params = EasyConnection::RelayParameters(info, p2p, "/opt/corvane");
    EXPECT_EQ(params.at("DTLS"), "off");
    EXPECT_EQ(params.at("TURN_URL"), "turn:t");
    EXPECT_EQ(params.at("STUN_URL"), "stun:s");
    EXPECT_EQ(params.count("TURN_ID"), 0u);
    info.usageDtlsMode = true;
    EXPECT_EQ(EasyConnection::RelayParameters(info, p2p, "/x").at("DTLS"), "on");
}

TEST(EasyConnection, DeviceIsReachedThroughTheRelayOrDirectly)
{
    // The session verifies the relay's certificate against this store, so it has to be in place
    // before the first connection.
    CorvaneTest::Remote::InstallRelayTrustStore();
    HttpDevice device;
    ASSERT_TRUE(device.up);
    // Both ports name the same HTTP peer, so the local RTSP server can be tried with a plain GET
    // as well. The word before the brace is skipped by the parser.
    const std::string deviceInfo =
        R"(device {"http":")" + std::to_string(device.port) + R"(","rtsp":")" + std::to_string(device.port) + "\"}";
    struct Case
    {
        const char* mode;
        int connectionType;
        int connectedType;
    };
    // The relay's mode decides the route: forwarding gives connection type 1 and connectedType 4,
    // a direct address gives 0 and 3. What the caller sees is otherwise the same, so both run
    // through the same checks.
    for (const Case& c : {Case{"forward", 1, 4}, Case{"direct", 0, 3}}) {
        SCOPED_TRACE(c.mode);
        CorvaneTest::Remote::RelayPeer peer(c.mode, deviceInfo, device.port);
        ASSERT_TRUE(peer.process);
        CorvaneTest::Remote::LogCapture log;
        EasyConnection relay("uuid-2");
        EXPECT_EQ(relay.GetConnectionType(), -1) << "no session yet";
        auto info = Registered();
        ASSERT_TRUE(relay.GetIpAndPortFromP2PServer(info, peer.p2pInfo())) << log.text();
        EXPECT_EQ(info.connectedType, c.connectedType);
        EXPECT_EQ(relay.GetConnectionType(), c.connectionType);
        EXPECT_EQ(info.ip, "127.0.0.1");
        // The caller gets the port of a local server in front of the device, even when the device
        // is reached directly.
        EXPECT_NE(info.httpPort, device.port);
        EXPECT_EQ(info.httpsPort, 443) << "the device serves no HTTPS: kept";
        EXPECT_FALSE(info.isSSL);
        // Two connections, one after the other, on each local server.
        for (uint16_t port : {info.httpPort, info.rtspPort, info.httpPort}) {
            const std::string reply = Fetch(port, "/hello.txt");
            EXPECT_NE(reply.find("hello through the relay"), std::string::npos) << reply;
        }
        EXPECT_NE(log.text().find("GetIpAndPortFromP2PServer Result: IP:127.0.0.1"), std::string::npos);
        EXPECT_EQ(log.text().find("iot-token-5"), std::string::npos) << "the relay password was logged";

        relay.StopP2PService();
        // Stopping ends the session as well as the local servers: the type is back at -1, and the
        // port that answered above now refuses the connect.
        EXPECT_EQ(relay.GetConnectionType(), -1);
        EXPECT_NE(Fetch(info.httpPort, "/hello.txt").find("connect: "), std::string::npos) << "server stopped";
        EXPECT_NE(peer.requests().find(R"("op": "open", "uid": "dev-9", "authId": "user-7")"), std::string::npos);
    }
}

// Several megabytes from the device arrive through the relay byte for byte:
// the forwarding decrypts the TLS records at hand into one buffer before it
// writes them on, so record and buffer boundaries fall anywhere in the body.
TEST(EasyConnection, ALargeBodyArrivesWholeAndInOrderThroughTheRelay)
{
    CorvaneTest::Remote::InstallRelayTrustStore();
    HttpDevice device;
    ASSERT_TRUE(device.up);
    // 3145745 bytes, which is 192 full TLS records of 16384 bytes and 17 bytes more, so the last
    // piece is a short one.
    std::string body(3 * 1024 * 1024 + 17, '\0');
    // A xorshift generator with a fixed seed gives the same bytes in every run, with no simple
    // pattern that would hide a lost, doubled or swapped block. The seed must not be zero, since
    // the generator would then stay at zero.
    uint32_t state = 2463534242u;
    for (char& c : body) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state);
    }
    // The server is already running; it opens files on request, so one added now is found.
    CorvaneTest::WriteFile(device.dir.file("big.bin"), body);
    const std::string port = std::to_string(device.port);
    CorvaneTest::Remote::RelayPeer peer("forward", R"({"http":")" + port + R"(","rtsp":")" + port + "\"}",
                                       device.port);
    ASSERT_TRUE(peer.process);
    EasyConnection relay("uuid-3");
    auto info = Registered();
    ASSERT_TRUE(relay.GetIpAndPortFromP2PServer(info, peer.p2pInfo()));
    // A direct connection would pass the checks below without using the forwarding this test is
    // about.
    ASSERT_EQ(relay.GetConnectionType(), 1);
    // The second round opens a new connection to the same local server, so state left over from
    // the first transfer would show.
    for (int round = 0; round < 2; ++round) {
        const std::string reply = Fetch(info.httpPort, "/big.bin");
        const auto headerEnd = reply.find("\r\n\r\n");
        ASSERT_NE(headerEnd, std::string::npos) << reply.substr(0, 200);
        // The length is settled first; 4 is the size of the blank line that ends the headers. The
        // content check then compares inside EXPECT_TRUE, so a mismatch prints a short message and
        // not two bodies of 3 MB.
        ASSERT_EQ(reply.size() - headerEnd - 4, body.size());
        EXPECT_TRUE(reply.compare(headerEnd + 4, std::string::npos, body) == 0) << "the body changed on its way";
    }
    relay.StopP2PService();
}

// Each forwarded connection checks the relay peer on its own: its
// certificate against the trust store and its name or address. One it
// cannot trust carries nothing and never hears the connect line.
TEST(EasyConnection, EachForwardedConnectionChecksTheRelayPeer)
{
    HttpDevice device;
    ASSERT_TRUE(device.up);
    struct Case
    {
        const char* host;
        const char* cert;
        bool carried;
    };
    // The same certificate has to hold for the name and for the address of the relay. The last
    // case changes only the certificate, so a failure there comes from trust and not from the
    // address.
    const Case cases[] = {{"localhost", "server", true}, {"127.0.0.1", "server", true}, {"localhost", "other", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.cert);
        CorvaneTest::Remote::RelayPeer peer("forward", "{}", device.port, 0, c.cert);
        ASSERT_TRUE(peer.process);
        // The link is filled by hand and given straight to a RelayServer. No EasyConnection
        // session comes first, so a refusal here is the forwarded connection's own check.
        auto link = std::make_shared<Relay::RelayLink>();
        link->uid = CorvaneTest::Remote::kRelayUid;
        link->authId = CorvaneTest::Remote::kAuthId;
        link->authPw = "iot-token-5";
        link->relayHost = c.host;
        link->relayPort = std::to_string(peer.port);
        link->tls = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_client);
        // A client context does not verify its peer by default; without this line the "other"
        // certificate would be accepted.
        link->tls->set_verify_mode(boost::asio::ssl::verify_peer);
        link->tls->load_verify_file(CorvaneTest::DataPath("relay/ca.pem"));
        boost::asio::io_context io;
        // Keeps io.run() from returning while the server has nothing queued yet. The loop has a
        // thread of its own because Fetch blocks this one.
        auto work = boost::asio::make_work_guard(io);
        std::thread thread([&io] { io.run(); });
        const uint16_t localPort = static_cast<uint16_t>(CorvaneTest::FreeTcpPort());
        auto server = std::make_shared<Relay::RelayServer>(io, link, localPort, static_cast<uint16_t>(device.port));
        ASSERT_TRUE(server->start());
        const std::string reply = Fetch(localPort, "/hello.txt");
        EXPECT_EQ(reply.find("hello through the relay") != std::string::npos, c.carried) << reply;
        // The connect line must be missing from the peer's record in the untrusted case: the check
        // comes before the request, so the peer does not learn the UID or the credentials from it.
        EXPECT_EQ(peer.requests().find(R"("op": "connect")") != std::string::npos, c.carried) << peer.requests();
        // The order matters: stop ends the server's pending work, the reset lets run() return once
        // that is done, and only then can the join finish. A join before the reset would wait for
        // ever.
        server->stop();
        work.reset();
        thread.join();
    }
}

TEST(EasyConnection, RefusalsAndUntrustedRelaysFail)
{
    CorvaneTest::Remote::InstallRelayTrustStore();
    const std::string info = R"({"http":"80","rtsp":"554"})";
    struct Case
    {
        const char* name;
        std::string deviceInfo;
        int refuse;
        const char* cert;
        const char* logLine;
    };
    // The cases follow the steps of a session: the open is refused or the peer is not trusted,
    // then the device info cannot be parsed or lacks a port. Refusal 20 is logged by its name and
    // 7 as the bare number; 0 lets the open succeed, so the failure has to come from something
    // else.
    const Case cases[] = {
        {"too many clients", info, 20, "server",
         "Failed to open VORTELL_Open. UID=XARPU_00166C0A0B0C, Exception=EXC_SESSION_EXCEED_MAX_CLIENT"},
        {"other refusal", info, 7, "server", "Failed to open VORTELL_Open. UID=XARPU_00166C0A0B0C, Exception=7"},
        {"untrusted relay", info, 0, "other", "Failed to open VORTELL_Open. UID=XARPU_00166C0A0B0C"},
        {"no ports", R"({"https":""})", 0, "server", "Unknown DevicePort And HttpsPort . UID=XARPU_00166C0A0B0C"},
        {"no RTSP port", R"({"http":"80"})", 0, "server", "Unknown RtspPort . UID=XARPU_00166C0A0B0C"},
        {"bad text", R"({"http":"abc"})", 0, "server", "Failed to parse deviceinfo on VORTELL. UID="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is fetched in this test, so no device needs to listen on port 80.
        CorvaneTest::Remote::RelayPeer peer("forward", c.deviceInfo, 80, c.refuse, c.cert);
        ASSERT_TRUE(peer.process);
        CorvaneTest::Remote::LogCapture log;
        EasyConnection relay("uuid-3");
        auto registered = Registered();
        EXPECT_FALSE(relay.GetIpAndPortFromP2PServer(registered, peer.p2pInfo()));
        EXPECT_NE(log.text().find(c.logLine), std::string::npos) << log.text();
        // A failed attempt must not leave an address behind that a caller could take for a result.
        EXPECT_EQ(registered.ip, "");
        relay.StopP2PService();
    }
}
