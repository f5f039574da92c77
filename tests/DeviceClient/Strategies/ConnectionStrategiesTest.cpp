// Connection strategies against scripted remote-access services and a
// scripted connect sequence: which roads are tried in which order, what
// each leaves in the connection information, and the error that ends each.

#include "StrategyRig.h"

#include "ConnectedTypeNames.h"
#include "TestSupport.h"
#include "Utility/MacSerial.h"
#include "remote/EasyConnection.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Strategies;

namespace {

// Contains the product marker, so as a host it is taken for a P2P identifier and P2P is tried
// before DDNS; "my-nvr" is not.
const std::string P2PId = std::string("AB") + EasyConnection::ProductMarker + "0042";
// The partner lookups are expected to ask for this form even when the device was registered by its
// serial.
const std::string Mac = "00163E2A3B4C";

// Every address the tests reach is on loopback with a port nothing listens
// on, so the event stream a successful connect starts fails at once.
uint16_t ClosedPort()
{
    // Static, so every call gives the same number: the ports in registrations, scripted answers
    // and expectations can then be compared with each other.
    static const uint16_t port = static_cast<uint16_t>(FreeTcpPort());
    return port;
}

// The two types are numbered differently. connectionType is how the device was registered: 0 IPv4,
// 1 DDNS or P2P, 2 URL, 3 IPv6, 4 partner DDNS, 5 partner SIP. connectedType is the road last
// used, in the order of the ConnectedTypeNames test: registration 3 connects as 5, registration 4
// as 6, and registration 5 as 7, or as 8 when relayed.
Core::DeviceConnectionInfo Registered(int connectionType, const std::string& host, int connectedType = 0)
{
    Core::DeviceConnectionInfo info;
    info.connectionType = connectionType;
    info.connectedType = connectedType;
    info.host = host;
    info.httpPort = ClosedPort();
    info.user = "admin";
    info.password = "secret";
    return info;
}

// One row of the table below. Rows are filled by position, so a new field belongs at the end with
// a default; anywhere else it would shift the values of the existing rows.
struct Case {
    const char* name;
    Core::DeviceConnectionInfo info;
    std::function<void(RemoteAccessScript&)> script;
    // One entry is used per attempt. An attempt beyond the list succeeds, so an unexpected extra
    // one is caught by connectedTypes and not by the error.
    std::vector<ErrorCode> outcomes; // of the connect sequence, per reached address
    // The number the caller gets: in these rows Success is 0, NoResponse 3 and
    // AuthenticationFailed 4.
    int expectedError;
    std::vector<int> connectedTypes; // when the sequence ran, in order
    std::vector<std::string> calls;  // of the remote-access services, in order
    std::string expectedIp = {};     // of the last reached address, when checked
    bool allowRelay = false;
    bool isAddDevice = false;
    // Left empty, the rig's cloud keeps its own answer.
    std::function<std::pair<Library::CloudErrorCode, Library::CloudP2PInfo>(const Library::CloudP2PRequest&)> cloud = {};
};

// Without an identifier the device is reachable by DDNS only, and a failed first request ends the
// connect. With one, P2P becomes the fallback.
void DdnsAnswer(RemoteAccessScript& s, const std::string& productP2PID = {})
{
    s.ddns = {true, "127.0.0.1", ClosedPort(), productP2PID, 200};
}

// `relayed` decides between a direct link, connected type 3, and one through the relay, type 4,
// which is dropped unless relaying is allowed or the device is just being added.
void RelayAnswer(RemoteAccessScript& s, bool relayed)
{
    s.p2p.ok = true;
    s.p2p.relayed = relayed;
    s.p2p.localHttp = ClosedPort();
    s.p2p.localHttps = ClosedPort();
    s.p2p.localRtsp = 15554;
}

// The P2P information stays empty even for Success, which is enough here because the relay service
// behind it is scripted too.
auto CloudAnswers(Library::CloudErrorCode code)
{
    return [code](const Library::CloudP2PRequest&) { return std::make_pair(code, Library::CloudP2PInfo{}); };
}

const auto CloudOk = CloudAnswers(Library::CloudErrorCode::Success);

} // namespace

// Each row states the whole course of one connect: the services asked, the roads that reached the
// connect sequence and the final error. A road whose lookup fails appears in `calls` but not in
// `connectedTypes`.
TEST(ConnectionStrategies, EachRoadAndFallbackEndsAsRegistered)
{
    const auto ok = ErrorCode::Success;
    const auto noResponse = ErrorCode::NoResponse;
    const auto auth = ErrorCode::AuthenticationFailed;
    const std::string serial = ConvertMacToSerial(Mac);
    const std::vector<Case> cases = {
        // Static addresses and URLs: no fallback.
        {"static IPv4", Registered(0, "127.0.0.1"), {}, {ok}, 0, {0}, {}, "127.0.0.1"},
        {"static IPv4, first request fails", Registered(0, "127.0.0.1"), {}, {auth}, 4, {0}, {}},
        {"static IPv6 bare", Registered(3, "::1"), {}, {ok}, 0, {5}, {}, "[::1]"},
        {"static IPv6 bracketed", Registered(3, "[::1]"), {}, {ok}, 0, {5}, {}, "[::1]"},
        {"static IPv6 empty host", Registered(3, ""), {}, {}, 15, {}, {}},
        {"URL to IPv6", Registered(2, "http://cam.example:8080/x"), [](auto& s) { s.url = {true, "[::1]"}; },
         {ok}, 0, {2}, {"url:http://cam.example:8080/x"}, "[::1]"},
        {"URL to IPv4", Registered(2, "cam.example"), [](auto& s) { s.url = {true, "127.0.0.1"}; }, {ok}, 0, {2},
         {"url:cam.example"}, "127.0.0.1"},
        {"URL resolves to no address", Registered(2, "cam.example"), [](auto& s) { s.url = {true, "cam.local"}; },
         {}, 15, {}, {"url:cam.example"}},
        {"URL not resolved", Registered(2, "cam.example"), {}, {}, 15, {}, {"url:cam.example"}},
        {"URL, first request fails", Registered(2, "cam.example"), [](auto& s) { s.url = {true, "127.0.0.1"}; },
         {noResponse}, 3, {2}, {"url:cam.example"}},
        {"connected type given as registration (6)", Registered(6, "127.0.0.1"), {}, {}, 15, {}, {}},
        {"connected type given as registration (8)", Registered(8, "127.0.0.1"), {}, {}, 15, {}, {}},

        // The maker's DDNS, P2P as its fallback.
        {"DDNS id not registered", Registered(1, "my-nvr"), [](auto& s) { s.ddns.status = 400; }, {}, 31, {},
         {"ddns:my-nvr"}},
        {"DDNS directory unreachable", Registered(1, "my-nvr"), {}, {}, 15, {}, {"ddns:my-nvr"}},
        {"DDNS only, connects", Registered(1, "my-nvr"), [](auto& s) { DdnsAnswer(s); }, {ok}, 0, {1},
         {"ddns:my-nvr"}, "127.0.0.1"},
        {"DDNS only, first request fails: no P2P", Registered(1, "my-nvr"), [](auto& s) { DdnsAnswer(s); },
         {noResponse}, 3, {1}, {"ddns:my-nvr"}},
        {"DDNS and P2P, DDNS fails, P2P connects", Registered(1, "my-nvr"),
         [](auto& s) {
             // DDNS gives an address and the P2P identifier. The first attempt, type 1, ends with
             // NoResponse, so P2P is asked with that identifier, and the second attempt, type 3,
             // succeeds: the answer is 0 and the first error is not reported.
             DdnsAnswer(s, P2PId);
             RelayAnswer(s, false);
         },
         {noResponse, ok}, 0, {1, 3}, {"ddns:my-nvr", "p2p:" + P2PId}, "127.0.0.1", false, false, CloudOk},
        {"DDNS and P2P, both fail", Registered(1, "my-nvr"),
         [](auto& s) {
             // Same course, but the second attempt fails as well. The last error is the one
             // reported: 4 from P2P, not 3 from DDNS.
             DdnsAnswer(s, P2PId);
             RelayAnswer(s, false);
         },
         {noResponse, auth}, 4, {1, 3}, {"ddns:my-nvr", "p2p:" + P2PId}, {}, false, false, CloudOk},
        {"DDNS and P2P, relay service fails on attempt 2", Registered(1, "my-nvr"),
         [](auto& s) { DdnsAnswer(s, P2PId); }, {noResponse}, 20, {1}, {"ddns:my-nvr", "p2p:" + P2PId, "p2p-stop"},
         {}, false, false, CloudOk},

        // Cloud failure kinds after the DDNS road failed (attempt 2: mapped).
        {"cloud kind 1", Registered(1, "my-nvr"), [](auto& s) { DdnsAnswer(s, P2PId); }, {noResponse}, 16, {1},
         {"ddns:my-nvr"}, {}, false, false, CloudAnswers(Library::CloudErrorCode::CloudRequestFailed)},
        {"cloud kind 2", Registered(1, "my-nvr"), [](auto& s) { DdnsAnswer(s, P2PId); }, {noResponse}, 4, {1},
         {"ddns:my-nvr"}, {}, false, false, CloudAnswers(Library::CloudErrorCode::DeviceAuthenticationFailed)},
        {"cloud kind 3", Registered(1, "my-nvr"), [](auto& s) { DdnsAnswer(s, P2PId); }, {noResponse}, 17, {1},
         {"ddns:my-nvr"}, {}, false, false, CloudAnswers(Library::CloudErrorCode::TurnConfigFailed)},
        {"cloud kind 4", Registered(1, "my-nvr"), [](auto& s) { DdnsAnswer(s, P2PId); }, {noResponse}, 18, {1},
         {"ddns:my-nvr"}, {}, false, false, CloudAnswers(Library::CloudErrorCode::CreateUserFailed)},
        {"cloud kind 5", Registered(1, "my-nvr"), [](auto& s) { DdnsAnswer(s, P2PId); }, {noResponse}, 19, {1},
         {"ddns:my-nvr"}, {}, false, false, CloudAnswers(Library::CloudErrorCode::RegisterDeviceFailed)},

        // P2P first: the host is a P2P identifier, or the last connection was P2P.
        {"P2P id host, direct link", Registered(1, P2PId), [](auto& s) { RelayAnswer(s, false); }, {ok}, 0, {3},
         {"p2p:" + P2PId}, "127.0.0.1", false, false, CloudOk},
        {"P2P id host, cloud fails: DDNS asked for the same text", Registered(1, P2PId),
         [](auto& s) { s.ddns.status = 400; }, {}, 31, {}, {"ddns:" + P2PId}, {}, false, false,
         CloudAnswers(Library::CloudErrorCode::TurnConfigFailed)},
        {"P2P id host, relay refused", Registered(1, P2PId), [](auto& s) { RelayAnswer(s, true); }, {}, 20, {},
         {"p2p:" + P2PId, "p2p-stop"}, {}, false, false, CloudOk},
        {"P2P id host, first request fails: no DDNS", Registered(1, P2PId), [](auto& s) { RelayAnswer(s, false); },
         {auth}, 4, {3}, {"p2p:" + P2PId}, {}, false, false, CloudOk},
        {"last P2P_RELAY, relay refused: DDNS", [] {
             // The host is an ordinary DDNS name; it is the last connected type, 4, that puts P2P
             // first. The identifier to ask for then comes from productP2PID, not from the host.
             auto info = Registered(1, "my-nvr", 4);
             info.productP2PID = P2PId;
             return info;
         }(),
         [](auto& s) {
             // The relay service answers, but with a relayed link that is not allowed here. It is
             // stopped before any request is sent, so only the DDNS attempt, type 1, shows in the
             // connected types.
             RelayAnswer(s, true);
             DdnsAnswer(s);
         },
         {ok}, 0, {1}, {"p2p:" + P2PId, "p2p-stop", "ddns:my-nvr"}, "127.0.0.1", false, false, CloudOk},
        {"last P2P_RELAY, relay allowed", [] {
             // Same registration as the row above, with relaying allowed: the link is kept,
             // nothing is stopped and DDNS is not asked.
             auto info = Registered(1, "my-nvr", 4);
             info.productP2PID = P2PId;
             return info;
         }(),
         [](auto& s) { RelayAnswer(s, true); }, {ok}, 0, {4}, {"p2p:" + P2PId}, "127.0.0.1", true, false, CloudOk},
        {"last P2P_RELAY, relay let through for a device being added", [] {
             // Relaying is switched off in this row; only the add-device flag lets the relayed
             // link through.
             auto info = Registered(1, "my-nvr", 4);
             info.productP2PID = P2PId;
             return info;
         }(),
         [](auto& s) { RelayAnswer(s, true); }, {ok}, 0, {4}, {"p2p:" + P2PId}, "127.0.0.1", false, true, CloudOk},
        {"last P2P, first request fails: DDNS", [] {
             // After a P2P connection a failed first request still leads on to DDNS. With a P2P
             // identifier as the host, as in an earlier row, the same failure ends the connect.
             auto info = Registered(1, "my-nvr", 3);
             info.productP2PID = P2PId;
             return info;
         }(),
         [](auto& s) {
             // Both services answer, so the move to DDNS is caused by the scripted NoResponse of
             // the first attempt and not by a failed lookup.
             RelayAnswer(s, false);
             DdnsAnswer(s);
         },
         {noResponse, ok}, 0, {3, 1}, {"p2p:" + P2PId, "ddns:my-nvr"}, "127.0.0.1", false, false, CloudOk},
        {"last P2P without a P2P identifier", Registered(1, "my-nvr", 3), {}, {}, 2, {}, {}},

        // Partner DDNS and SIP, each the other's fallback.
        {"partner DDNS by MAC", Registered(4, Mac),
         [](auto& s) { s.partnerDdns = {true, "127.0.0.1", ClosedPort(), 8443, 8554}; }, {ok}, 0, {6},
         {"z4ddns:" + Mac}, "127.0.0.1"},
        {"partner DDNS by serial", Registered(4, serial),
         [](auto& s) { s.partnerDdns = {true, "127.0.0.1", ClosedPort(), 8443, 8554}; }, {ok}, 0, {6},
         {"z4ddns:" + Mac}},
        {"partner DDNS, bad serial", Registered(4, "ABCDEFGHIJKLMNOP"), {}, {}, 37, {}, {}},
        {"partner DDNS fails, SIP connects", Registered(4, Mac),
         [](auto& s) { s.partnerSip = {true, ClosedPort(), 9443, 0}; }, {ok}, 0, {7}, {"z4ddns:" + Mac, "z4sip:" + Mac},
         "127.0.0.1"},
        {"partner DDNS and SIP lookups fail", Registered(4, Mac), {}, {}, 5, {}, {"z4ddns:" + Mac, "z4sip:" + Mac}},
        {"partner DDNS first request fails, SIP fails too", Registered(4, Mac),
         [](auto& s) {
             // Both lookups give an address and both first requests fail, so the answer is the
             // second request's 4. Had both lookups failed, it would be 5, as in the row above.
             s.partnerDdns = {true, "127.0.0.1", ClosedPort(), 8443, 8554};
             s.partnerSip = {true, ClosedPort(), 9443, 0};
         },
         {noResponse, auth}, 4, {6, 7}, {"z4ddns:" + Mac, "z4sip:" + Mac}},
        {"partner SIP relayed", Registered(5, Mac), [](auto& s) { s.partnerSip = {true, ClosedPort(), 9443, 1}; },
         {ok}, 0, {8}, {"z4sip:" + Mac}, "127.0.0.1"},
        {"partner SIP fails, DDNS connects", Registered(5, serial),
         [](auto& s) { s.partnerDdns = {true, "127.0.0.1", ClosedPort(), 8443, 8554}; }, {ok}, 0, {6},
         {"z4sip:" + Mac, "z4ddns:" + Mac}},
        {"partner SIP, bad serial", Registered(5, "0123"), {}, {}, 37, {}, {}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for every row, so no scripted answer, queued outcome or recorded call carries
        // over.
        StrategyRig rig(c.allowRelay);
        if (c.script)
            c.script(*rig.script);
        if (c.cloud)
            rig.cloud->setP2PInfoScript(c.cloud);
        // Queued before connecting, since the sequence takes them while the connect runs.
        for (auto outcome : c.outcomes)
            rig.sequence.push(outcome);

        const auto answer = rig.connect(c.info, c.isAddDevice);
        // Stops the whole table when no answer came, as the next line reads the value.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.expectedError);
        std::vector<int> connectedTypes;
        for (const auto& call : rig.sequence.calls())
            connectedTypes.push_back(call.info.connectedType);
        EXPECT_EQ(connectedTypes, c.connectedTypes);
        // Compares the full list, so a service asked once too often, or in the wrong order, fails
        // the row as well.
        EXPECT_EQ(rig.script->calls(), c.calls);
        // back() needs at least one call. If the sequence never ran, the comparison of connected
        // types has already reported it.
        if (!c.expectedIp.empty() && !rig.sequence.calls().empty()) {
            EXPECT_EQ(rig.sequence.calls().back().info.ip, c.expectedIp);
        }
        // Read on the strand, where the connecting state is kept. It has to be cleared after
        // success and failure alike, or the next connect would be refused.
        EXPECT_FALSE(rig.onStrand([&] { return rig.impl->isConnecting(); }));
    }
}

TEST(ConnectionStrategies, ReachedAddressesCarryThePortsTheServicesGave)
{
    StrategyRig rig;
    // The HTTPS and RTSP ports differ from each other and from the registration, so a port that
    // was not taken over from the service is noticed.
    rig.script->partnerDdns = {true, "127.0.0.1", ClosedPort(), 8443, 8554};
    ASSERT_EQ(rig.connect(Registered(4, Mac)), 0);
    auto info = rig.sequence.calls().at(0).info;
    EXPECT_EQ(info.macAddress, Mac);
    EXPECT_EQ(info.httpPort, ClosedPort());
    EXPECT_EQ(info.httpsPort, 8443);
    EXPECT_EQ(info.rtspPort, 8554);
    // The sequence gets a handler for a failed first request because partner SIP is still left to
    // try.
    EXPECT_TRUE(rig.sequence.calls().at(0).hasFailureHandler);

    // Partner SIP keeps the registered RTSP port.
    StrategyRig sip;
    // This answer carries no RTSP port; its last value, 1, marks the link as relayed and gives
    // connected type 8.
    sip.script->partnerSip = {true, ClosedPort(), 9443, 1};
    auto registered = Registered(5, Mac);
    registered.rtspPort = 5554;
    ASSERT_EQ(sip.connect(registered), 0);
    info = sip.sequence.calls().at(0).info;
    EXPECT_EQ(info.connectedType, 8);
    EXPECT_EQ(info.httpsPort, 9443);
    EXPECT_EQ(info.rtspPort, 5554);

    // P2P: the local relay ports, the directory's identifier, no fallback on attempt 2.
    StrategyRig p2p;
    DdnsAnswer(*p2p.script, P2PId);
    RelayAnswer(*p2p.script, false);
    p2p.cloud->setP2PInfoScript(CloudOk);
    // Only the DDNS attempt is scripted to fail. The P2P attempt finds the queue empty and
    // succeeds, hence the 0 below.
    p2p.sequence.push(ErrorCode::NoResponse);
    ASSERT_EQ(p2p.connect(Registered(1, "my-nvr")), 0);
    const auto calls = p2p.sequence.calls();
    // An ASSERT, because the lines below index both calls.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].hasFailureHandler);  // DDNS in "Both" mode
    EXPECT_TRUE(calls[1].hasFailureHandler);  // P2P attempt 2 (answers itself)
    EXPECT_EQ(calls[1].info.productP2PID, P2PId);
    EXPECT_EQ(calls[1].info.rtspPort, 15554);
    // The link uses plain HTTP although the relay service gave a local HTTPS port too.
    EXPECT_FALSE(calls[1].info.isSSL);
}

TEST(ConnectionStrategies, IPv6HostGivesTheSameAddressOnEveryConnect)
{
    StrategyRig rig;
    // All three connects share one rig, with and without brackets, so brackets added twice or left
    // over from an earlier connect would show in the addresses.
    for (const std::string host : {"::1", "[::1]", "::1"})
        ASSERT_EQ(rig.connect(Registered(3, host)), 0);
    for (const auto& call : rig.sequence.calls())
        EXPECT_EQ(call.info.ip, "[::1]");
}

TEST(ConnectionStrategies, SecondConnectWhileOneRunsIsRefusedAtOnce)
{
    StrategyRig rig;
    // Keeps the first connect unfinished inside the sequence until releaseHeld, so the second one
    // is sure to meet it.
    rig.sequence.hold();
    auto request = std::make_shared<DeviceConnectRequest>();
    request->connectionInfo = Registered(0, "127.0.0.1");
    ConnectAnswer first;
    ConnectAnswer second;
    rig.impl->DeviceConnect(request, first.handler());
    // Waits up to about a second for the first connect to reach the sequence; the second is sent
    // only after that.
    for (int i = 0; i < 500 && rig.sequence.calls().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    rig.impl->DeviceConnect(request, second.handler());
    ASSERT_EQ(second.wait(), 2);
    // A plain response, not a connect answer.
    EXPECT_EQ(std::dynamic_pointer_cast<DeviceConnectResponse>(second.response()), nullptr);
    // The refusal must not end or answer the connect that is still running.
    EXPECT_EQ(first.count(), 0);
    EXPECT_TRUE(rig.onStrand([&] { return rig.impl->isConnecting(); }));
    rig.sequence.releaseHeld(ErrorCode::NoResponse);
    EXPECT_EQ(first.wait(), 3);
    // The refused request never got as far as the sequence.
    EXPECT_EQ(rig.sequence.calls().size(), 1u);
}

TEST(ConnectionStrategies, ConnectWithoutReplyHandlerStillEnds)
{
    StrategyRig rig;
    auto request = std::make_shared<DeviceConnectRequest>();
    request->connectionInfo = Registered(1, "my-nvr");
    // An unregistered id ends the connect without an address, so the result would go straight to
    // the missing handler.
    rig.script->ddns.status = 400;
    rig.impl->DeviceConnect(request, nullptr);
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // isConnecting is also false before the connect has started, so a recorded service call is
        // required as well; otherwise the loop could end too early.
        ended = !rig.script->calls().empty() && !rig.onStrand([&] { return rig.impl->isConnecting(); });
    }
    EXPECT_TRUE(ended);
}

TEST(ConnectionStrategies, ConnectedTypeNames)
{
    // The position in this list is the connected type, so the order matters: the loop below
    // compares entry 0 with type 0, and so on up to 8.
    const std::vector<std::pair<const char*, const char*>> names = {
        {"StaticIPv4", "IPv4"}, {"CorvaneDDNS", "DDNS"}, {"HttpUrl", "URL"},
        {"P2P", "P2P"},         {"P2P_RELAY", "P2P_RELAY"}, {"StaticIPv6", "IPv6"},
        {"Z4_DDNS", "Z4_DDNS"}, {"Z4_SIP", "Z4_SIP"},   {"Z4_SIP_RELAY", "Z4_SIP_RELAY"},
    };
    for (int type = 0; type < 9; ++type) {
        EXPECT_STREQ(ConnectedTypeLongName(type), names[type].first) << type;
        EXPECT_STREQ(ConnectedTypeShortName(type), names[type].second) << type;
    }
    // Numbers outside 0 to 8 still give a name, and the long and the short form fall back to
    // different ones.
    EXPECT_STREQ(ConnectedTypeLongName(9), "StaticIPv4");
    EXPECT_STREQ(ConnectedTypeShortName(-1), "URL");
}

TEST(ConnectionStrategies, PartnerRoadsWriteThePerformanceLog)
{
    // The performance log as the viewer sets it up, for this test only.
    std::ostringstream lines;
    // The sink keeps a reference to `lines`, which is therefore declared first and outlives it.
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(lines);
    auto perform = std::make_shared<spdlog::logger>("perform", sink);
    perform->set_level(spdlog::level::debug);
    // Message only: a time or level prefix would make the comparison below impossible.
    perform->set_pattern("%v");
    // The code under test finds the logger by its name in spdlog's global registry. Registering a
    // name twice throws, so it has to be dropped again after the run.
    spdlog::register_logger(perform);

    {
        // The inner block ends the rig before the log is read, so nothing is still writing to it.
        StrategyRig rig;
        rig.script->partnerSip = {true, ClosedPort(), 9443, 0};
        rig.sequence.push(ErrorCode::NoResponse); // SIP's first request fails: DDNS is tried, its query fails
        // The answer is the 5 of the failed DDNS lookup, the last road tried, and not the 3 of the
        // SIP request.
        EXPECT_EQ(rig.connect(Registered(5, Mac)), 5);
    }
    // Takes the logger out of the registry only; `perform` still holds it and can flush it.
    spdlog::drop("perform");
    perform->flush();

    std::vector<std::string> got;
    std::istringstream in(lines.str());
    for (std::string line; std::getline(in, line);) {
        // The response times vary: compare up to them.
        got.push_back(line.substr(0, line.rfind(": ") + 2));
    }
    const std::string prefix = "RefKey: strategy-uuid, MACAddress: " + Mac + ", ";
    // One line for the SIP lookup, which succeeds (O), one for the connection over it, which fails
    // (X), and one for the DDNS lookup, which fails (X). No connection line follows the last,
    // because that lookup gave no address to connect to.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Type: 접속성능, " + prefix + "접속방식: SIP, 접속성공: O, 응답시간: ",
                       "Type: 접속시간, " + prefix + "접속방식: Z4_SIP, 연결성공: X, 응답시간: ",
                       "Type: 접속성능, " + prefix + "접속방식: DDNS, 접속성공: X, 응답시간: ",
                   }));
}
