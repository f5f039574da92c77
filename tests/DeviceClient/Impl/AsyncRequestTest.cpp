// The request road of the device client against the device emulator: how
// each HTTP outcome is reported, through which of the three handlers, the
// retry on the HTTPS port, and that every request answers exactly once.

#include "ImplRig.h"

#include "../http/HttpPeers.h"

#include "HttpSession.h"
#include "MorvaxDeviceClientUtil.h"

#include <gtest/gtest.h>

#include <thread>

using namespace CorvaneTest;
using namespace CorvaneTest::Impl;
using namespace Corvane;
using namespace Corvane::Device;

namespace {

using Strings = std::vector<std::string>;

// Sends one command and returns what its handlers received once `expected`
// answers arrived (and a moment more, to catch a second answer).
Strings Send(ClientRig& rig, const std::string& uri, std::size_t expected, bool withFailureHandler = false,
             bool answerWithoutResponse = false, AsyncRequestType type = AsyncRequestType::Get,
             bool ignoreStatus = false)
{
    Answers answers;
    auto command = std::make_shared<TestCommand>(uri, answerWithoutResponse);
    // The failure handler is passed only on request, because its presence changes the route: a
    // status 500 then arrives as "failure:5" instead of "response:5".
    rig.impl->asyncRequest(rig.impl->httpConfigSession(), command, answers.response(), answers.success(), type,
                           ignoreStatus, withFailureHandler ? answers.failure() : nullptr, 1);
    // ASSERT_TRUE cannot be used in a function that returns a value. After a time-out the answers
    // received so far are still returned, and the caller's comparison shows what is missing.
    EXPECT_TRUE(answers.waitCount(expected)) << uri;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return answers.all();
}

} // namespace

TEST(MorvaxDeviceClientImplTest, HttpOutcomesMapToErrorCodesThroughTheRightHandlers)
{
    ImplEmulator emulator;
    ClientRig rig;
    rig.connectTo(emulator);
    // Short enough for the slow reply of 2500 ms below to run into the time-out.
    rig.onStrand([&] { rig.impl->setHttpTimeout(1); });

    // The entries of expected are in order of arrival, and their number is also how many answers
    // Send waits for.
    struct Case {
        std::string uri;
        Strings expected;
        bool failureHandler = false;
        bool answerWithoutResponse = false;
    };
    // The cases run in turn on one client, so each also depends on the session still working after
    // the outcome before it, such as the time-out. A plain success gives two entries, the response
    // with code 0 and then the success handler. With answerWithoutResponse only the second
    // remains. A failure gives a single entry, and the failure handler changes its route but not
    // its code.
    const std::vector<Case> cases = {
        {"/emulator/reply?value=7", {"response:0", "success"}},
        {"/emulator/reply?value=7", {"success"}, false, true}, // ProcessPost answers nothing
        {"/emulator/slow?ms=2500", {"response:3"}},            // time-out
        {"/emulator/status?code=301&location=http://127.0.0.1/x", {"response:1"}},
        {"/emulator/status?code=302&location=ftp://127.0.0.1:8443/x", {"response:1"}},
        {"/emulator/status?code=401", {"response:4"}},
        {"/emulator/status?code=403", {"response:4"}},
        {"/emulator/status?code=490", {"response:7"}},
        {"/emulator/status?code=491", {"response:7"}},
        {"/emulator/status?code=702", {"response:27"}},
        {"/emulator/status?code=400", {"response:5"}},
        {"/emulator/status?code=404", {"response:5"}},
        {"/emulator/status?code=500", {"response:5"}},
        {"/emulator/status?code=500", {"failure:5"}, true}, // the failure handler instead
        {"/emulator/status?code=401", {"failure:4"}, true},
        {"/emulator/reply?format=ng", {"response:2"}}, // device error reply: parse failure
        {"/emulator/reset", {"response:5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Send(rig, c.uri, c.expected.size(), c.failureHandler, c.answerWithoutResponse), c.expected)
            << c.uri;
}

TEST(MorvaxDeviceClientImplTest, DeviceDemandingAClientCertificateIsMutualAuthenticationError)
{
    // openssl s_server ends a TLS 1.3 handshake without client certificate
    // with the "certificate required" alert, as such devices do.
    const auto& pki = Http::TestPki::Get();
    // The port is only chosen here and bound later by the child process, hence the wait for it
    // before the client is used.
    const int port = FreeTcpPort();
    TempDir dir;
    ChildProcess server({"openssl", "s_server", "-accept", std::to_string(port), "-cert", pki.serverCert, "-key",
                         pki.serverKey, "-CAfile", pki.rootCa, "-Verify", "1", "-tls1_3", "-www", "-quiet"},
                        dir.file("s_server.log"));
    ASSERT_TRUE(WaitForPort("127.0.0.1", port, std::chrono::seconds(10)));
    ClientRig rig;
    Core::DeviceConnectionInfo info;
    info.host = info.ip = "127.0.0.1";
    info.user = Http::User;
    info.password = Http::Password;
    info.isSSL = true;
    info.httpsPort = static_cast<uint16_t>(port);
    // There is no emulator for connectTo to use, so the connection is put together by hand. The
    // status has to be Connected, or the request would be answered with code 5 without reaching
    // the server.
    rig.onStrand([&] {
        rig.impl->connectionInfo() = info;
        rig.impl->setHttpConnection(rig.impl->httpConfigSession(), info, 5);
        rig.impl->setDeviceStatus(Core::DeviceStatusType::Connected);
    });
    // Code 29 keeps this case apart from the code 5 that an ordinary broken connection gives.
    EXPECT_EQ(Send(rig, "/emulator/reply?value=1", 1), (Strings{"response:29"}));
}

TEST(MorvaxDeviceClientImplTest, NotConnectedAnswersAtOnceWithoutTraffic)
{
    ImplEmulator emulator;
    ClientRig rig;
    rig.connectTo(emulator, false);
    // The emulator stays up, so the status alone can be the reason for the refusal that follows.
    rig.onStrand([&] { rig.impl->setDeviceStatus(Core::DeviceStatusType::DisconnectedWithError); });
    // A failure handler is supplied, yet this refusal comes through the response handler, unlike
    // an HTTP error such as status 500.
    EXPECT_EQ(Send(rig, "/emulator/reply?value=1", 1, true), (Strings{"response:5"}));
    EXPECT_TRUE(emulator.requestsTo("/emulator/reply").empty());
    // The connect sequence and keep-alive ignore the status.
    EXPECT_EQ(Send(rig, "/emulator/reply?value=1", 2, false, false, AsyncRequestType::Get, true),
              (Strings{"response:0", "success"}));
}

TEST(MorvaxDeviceClientImplTest, UnknownRequestTypeIsInvalidRequest)
{
    ImplEmulator emulator;
    ClientRig rig;
    rig.connectTo(emulator);
    // Both values are cast from plain integers. The address itself would be answered normally, so
    // the type alone causes the refusal.
    for (int type : {0, 9})
        EXPECT_EQ(Send(rig, "/emulator/reply?value=1", 1, false, false, static_cast<AsyncRequestType>(type)),
                  (Strings{"response:2"}));
    EXPECT_TRUE(emulator.requestsTo("/emulator/reply").empty());
}

TEST(MorvaxDeviceClientImplTest, RedirectToHttpsRetriesOnceOnTheNamedPort)
{
    ImplEmulator tlsDevice({}, true);
    ImplEmulator device;
    // The plain device redirects to the port of the second emulator, which is known only at run
    // time and is therefore spliced into the JSON.
    device.setFaults(R"({"status": 301, "redirectPort": )" + std::to_string(tlsDevice.port()) + "}");
    ClientRig rig;
    rig.connectTo(device);
    const std::string uri = "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view";
    // The failure handler is not carried over to the retry.
    EXPECT_EQ(Send(rig, uri, 2, true), (Strings{"response:0", "success"}));
    // The retry changes the stored connection info, not just the one request: both the SSL flag
    // and the port now name the second emulator.
    const auto info = rig.onStrand([&] { return rig.impl->connectionInfo(); });
    EXPECT_TRUE(info.isSSL);
    EXPECT_EQ(info.httpsPort, tlsDevice.port());
    EXPECT_EQ(tlsDevice.answeredTo("/vlk-cgi/system.cgi"), 1u);
}

TEST(MorvaxDeviceClientImplTest, RedirectOnARelayedLinkKeepsTheRelayPort)
{
    ImplEmulator tlsDevice({}, true);
    ImplEmulator device;
    // Port 1 is deliberately not the port of the TLS emulator, so success below can only come from
    // keeping the stored HTTPS port.
    device.setFaults(R"({"status": 302, "redirectPort": 1})");
    ClientRig rig;
    rig.connectTo(device);
    rig.onStrand([&] {
        rig.impl->connectionInfo().connectedType = 3; // P2P: the relay listens on the local HTTPS port
        rig.impl->connectionInfo().httpsPort = static_cast<uint16_t>(tlsDevice.port());
    });
    EXPECT_EQ(Send(rig, "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view", 2), (Strings{"response:0", "success"}));
    // The stored port must not have been replaced by the 1 from the redirect.
    EXPECT_EQ(rig.onStrand([&] { return rig.impl->connectionInfo().httpsPort; }), tlsDevice.port());
}

TEST(MorvaxDeviceClientImplTest, RedirectWithoutPortIsNotFollowedAndLeavesTheSessionAsItWas)
{
    ImplEmulator device;
    ClientRig rig;
    rig.connectTo(device);
    // A copy taken before any redirect, against which the SSL flag and the port are compared after
    // each refusal.
    const auto before = rig.onStrand([&] { return rig.impl->connectionInfo(); });
    for (const char* status : {"301", "302"}) {
        SCOPED_TRACE(status);
        device.setFaults(std::string(R"({"status": )") + status + "}");
        EXPECT_EQ(Send(rig, "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view", 1), (Strings{"response:1"}));
        const auto info = rig.onStrand([&] { return rig.impl->connectionInfo(); });
        EXPECT_EQ(info.isSSL, before.isSSL);
        EXPECT_EQ(info.httpsPort, before.httpsPort);
        // The next command still goes to the device as before.
        device.setFaults("");
        EXPECT_EQ(Send(rig, "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view", 2),
                  (Strings{"response:0", "success"}));
    }
    // Each of the two statuses accounts for two requests, the redirected one and the normal one
    // after it: 2 x 2 = 4. A retry sent to the same device would raise the count.
    EXPECT_EQ(device.answeredTo("/vlk-cgi/system.cgi"), 4u);
}

TEST(MorvaxDeviceClientImplTest, DeviceRedirectingEveryHttpsRequestGetsOneRetry)
{
    ImplEmulator tlsDevice({}, true);
    // The device redirects to itself, so the retry meets the same redirect again and would go on
    // forever without a limit.
    tlsDevice.setFaults(R"({"status": 301, "redirectPort": )" + std::to_string(tlsDevice.port()) + "}");
    ClientRig rig;
    rig.connectTo(tlsDevice);
    EXPECT_EQ(Send(rig, "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view", 1), (Strings{"response:1"}));
    // Two requests are the original and its one retry, although the caller received a single
    // answer.
    EXPECT_EQ(tlsDevice.answeredTo("/vlk-cgi/system.cgi"), 2u);
}

TEST(MorvaxDeviceClientImplTest, EveryRequestAnswersOnceAcrossReleaseAndDestruction)
{
    ImplEmulator emulator;
    // Declared before the rig and so destroyed after it: answers given while the client is torn
    // down still have somewhere to go.
    Answers answers;
    ClientRig rig;
    rig.connectTo(emulator);
    // The replies would take 5 seconds, longer than the 3 seconds allowed below, so the answers
    // counted there cannot be real replies.
    for (int i = 0; i < 3; ++i)
        rig.impl->asyncRequest(rig.impl->httpConfigSession(), std::make_shared<TestCommand>("/emulator/slow?ms=5000"),
                               answers.response(), answers.success(), AsyncRequestType::Get, false, nullptr, 10);
    // At least one request must have reached the emulator before the release, so that the release
    // meets one in flight. The others may not have been sent yet, and must be answered all the
    // same.
    ASSERT_TRUE(rig.waitUntil([&](auto&) { return !emulator.requestsTo("/emulator/slow").empty(); }));
    rig.impl->Release();
    ASSERT_TRUE(answers.waitCount(3, std::chrono::seconds(3)));
    EXPECT_EQ(answers.all(), (Strings{"response:5", "response:5", "response:5"}));

    // A request in flight when the client goes away still answers.
    rig.connectTo(emulator);
    // The same client is used again after its release, once it has been connected anew.
    rig.impl->asyncRequest(rig.impl->httpConfigSession(), std::make_shared<TestCommand>("/emulator/slow?ms=5000"),
                           answers.response(), answers.success(), AsyncRequestType::Get, false, nullptr, 10);
    ASSERT_TRUE(rig.waitUntil([&](auto&) { return emulator.requestsTo("/emulator/slow").size() >= 2; }));
    // Gives up the rig's pointer to the client without calling Release first, so the answer has to
    // come from the teardown itself.
    rig.impl.reset();
    ASSERT_TRUE(answers.waitCount(4, std::chrono::seconds(3)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The log spans both halves of the test: three answers from the release and one from the
    // destruction. The pause before it leaves time for a duplicate to show.
    EXPECT_EQ(answers.all().size(), 4u);
    EXPECT_EQ(answers.all().back(), "response:5");
}

TEST(MorvaxDeviceClientUtilTest, SslPortFromRedirectLocation)
{
    struct Case {
        const char* location;
        bool found;
        uint16_t port;
    };
    // A port counts only if it is written out in an https address. The colons inside [fe80::1] are
    // part of the host, so that address without a port gives none. 70000 is refused because it
    // exceeds 65535, the largest value a uint16_t holds.
    const Case cases[] = {
        {"https://10.0.0.1:8443/vlk-cgi/system.cgi", true, 8443},
        {"https://10.0.0.1/vlk-cgi/system.cgi", false, 0},
        {"https://10.0.0.1", false, 0},
        {"https://10.0.0.1?x=1", false, 0},
        {"https://[fe80::1]:8443/x", true, 8443},
        {"https://[fe80::1]/x", false, 0},
        {"https://10.0.0.1:port/x", false, 0},
        {"https://10.0.0.1:70000/x", false, 0},
        {"https://10.0.0.1:/x", false, 0},
        {"http://10.0.0.1:8443/x", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a port found by the previous one cannot make this one pass.
        uint16_t port = 0;
        EXPECT_EQ(ParseSSLPortFromUrl(c.location, port), c.found) << c.location;
        // Without a port in the address only the return value is checked. What the output argument
        // then holds is left open.
        if (c.found) {
            EXPECT_EQ(port, c.port) << c.location;
        }
    }
}
