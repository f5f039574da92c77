// The cloud service against the HTTPS cloud peer on loopback (its test CA
// trusted through SSL_CERT_FILE): the cloud user is created once and handed
// to the store, a stored user is reused, an unknown device is registered,
// the TURN configuration is fetched, removed devices are deleted, every
// failure gives its code, Stop answers what waits, and no secret is logged.

#include "CloudPeerRig.h"

#include "Cloud/CloudService.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Corvane::Library;
using namespace CorvaneTest;
using namespace CorvaneTest::Partner;
using namespace CorvaneTest::Cloud;
using namespace std::chrono_literals;

namespace {

// Given to the service as a stored password and then searched for in the log.
const char* kServicePassword = "stored-Pw-77!";
// The service turns this product id into kRid by dropping the prefix up to the underscore and the
// separators between the digits.
const char* kProduct = "XARPU_00:16:6C-0A0B0C";
const char* kRid = "00166C0A0B0C";

// Carries both callback arguments through one promise.
struct Answer
{
    CloudErrorCode code = CloudErrorCode::Success;
    CloudP2PInfo info;
};

// A started service against the peer, remembering every user it reported.
struct ServiceRig
{
    // Values in extra replace the defaults of the same name or add new ones, so a test names just
    // the settings it changes. The rig must stay where it is after construction, because the user
    // callback keeps its address.
    ServiceRig(const CloudPeer& peer, const CloudUser& stored, std::map<std::string, std::string> extra = {})
    {
        auto settings = std::map<std::string, std::string>{{"apiurl", "localhost"},
                                                           {"authurl", "localhost"},
                                                           {"turnurl", "localhost"},
                                                           {"iothuburl", "iot.example:8883"},
                                                           {"port", peer.hosts().port}};
        for (const auto& [key, value] : extra)
            settings[key] = value;
        // User creation is tried again after a pause, up to 11 attempts in one case below; 10 ms
        // keeps that short. It is set before Initialize so that it holds from the first request.
        service->setRetryDelay(10ms);
        service->Initialize(settings, stored, [this](const CloudUser& user) {
            // The report may come from a thread of the service while the test reads the list
            // through users(), so both take the lock.
            std::lock_guard<std::mutex> lock(mutex);
            reported.push_back(user);
        });
    }
    // The mutex and the list are declared after the service and are destroyed before it, while the
    // callback uses both. Stopping here comes ahead of all member destruction.
    ~ServiceRig() { service->Stop(); }

    // Turns the asynchronous request into a blocking call. The callback shares ownership of the
    // promise, so it can still set a value after this function has left. It must run once per
    // request: a second set_value would throw.
    Answer ask(const std::string& product = kProduct)
    {
        auto promise = std::make_shared<std::promise<Answer>>();
        auto future = promise->get_future();
        service->asyncGetP2PInfo({product, "admin", "dev-Secret-4"},
                                 [promise](const CloudErrorCode& code, const CloudP2PInfo& info) {
                                     promise->set_value({code, info});
                                 });
        EXPECT_EQ(future.wait_for(60s), std::future_status::ready);
        return future.get();
    }

    std::vector<CloudUser> users()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reported;
    }

    std::shared_ptr<CloudService> service = std::make_shared<CloudService>();
    std::mutex mutex;
    std::vector<CloudUser> reported;
};

// Tests the condition before looking at the time, so one that already holds returns without
// sleeping. The steady clock keeps the timeout independent of changes to the system time, and the
// wait may overrun by about one 20 ms pause.
template <class Condition>
bool CloudWaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

} // namespace

TEST(CloudService, HelpersFollowTheirRules)
{
    // Letter case is kept (aB-1 gives aB1), which is why the device search further down has to
    // ignore it.
    const std::pair<std::string, std::string> rIds[] = {
        {"XARPU_00:16:6C-0A0B0C", "00166C0A0B0C"}, {"XARPU_aB-1", "aB1"}, {"XARPU_", ""}, {"XARP", ""}, {"", ""}};
    for (const auto& [product, rId] : rIds)
        EXPECT_EQ(CloudService::productIdToMacAddress(product), rId) << product;

    const std::string clientId = CloudService::makeMqttClientId("user-7");
    // The id is the user id, "-t-" and eight more characters: 6 + 3 + 8 = 17.
    ASSERT_EQ(clientId.size(), std::string("user-7-t-").size() + 8);
    EXPECT_EQ(clientId.rfind("user-7-t-", 0), 0u);
    // Starts at 9 to skip "user-7-t-", whose dashes are outside the allowed set of digits and
    // lower-case letters.
    EXPECT_EQ(clientId.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz", 9), std::string::npos);

    // The first latest-issued device of the rId wins, letter case ignored.
    CloudDeviceList list;
    // "old" has the right rId but is not the latest issued. "first" matches in lower case and ends
    // the search, so "second" is not considered despite its exact spelling.
    list.devices = {{"old", "", "", 0, kRid, {"dtls"}, false},
                    {"first", "", "", 0, "00166c0a0b0c", {"tls"}, true},
                    {"second", "", "", 0, kRid, {"dtls"}, true}};
    CloudP2PInfo info;
    // Starts as true because "first" offers just "tls"; the search has to write false, not merely
    // leave the flag alone.
    bool dtls = true;
    EXPECT_TRUE(CloudService::findDeviceId(kRid, list, info, dtls));
    EXPECT_EQ(info.deviceId, "first");
    EXPECT_FALSE(dtls);

    struct IceCase
    {
        std::vector<CloudIceServer> servers;
        bool ok;
        const char* logLine;
    };
    // A TURN address counts only with the scheme "turn:", so "turns:t:5349" is treated as missing.
    // The first case also shows that the address may stand anywhere in a server's list: "x" is
    // passed over. A missing TURN address, TURN user or STUN address each has its own log line.
    const IceCase ice[] = {
        {{{{"stun:s:3478"}, "", ""}, {{"x", "turn:t:3478"}, "u", "c"}}, true, ""},
        {{{{"turns:t:5349"}, "u", "c"}, {{"stun:s"}, "", ""}}, false, "Turn URL is empty."},
        {{{{"turn:t"}, "", "c"}, {{"stun:s"}, "", ""}}, false, "Turn ID is empty."},
        {{{{"turn:t"}, "u", "c"}}, false, "Stun URL is empty."},
    };
    for (const auto& c : ice) {
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy the
        // check.
        LogCapture log;
        CloudP2PInfo filled;
        EXPECT_EQ(CloudService::setIceServers(filled, {"s", c.servers}), c.ok) << c.logLine;
        EXPECT_NE(log.text().find(c.logLine), std::string::npos) << log.text();
    }
}

// Follows a first run and a restart against the same peer. The first service has no stored user
// and must create one, register the device and report the user; the second receives that user and
// must repeat neither step. The request counts at the end cover both runs.
TEST(CloudService, CreatesTheUserOnceRegistersTheDeviceAndReusesTheUser)
{
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    TrustFile trust(ca.file("ca.pem"));
    // The device is unknown at first and listed after its registration.
    CloudPeer peer(ca, Script({Entry("POST /v1.0/oauth2/token", 200, TokenAnswer()),
                               Entries("POST /v1.0/user-management/user", {{500, "busy"}, {201, ""}}),
                               Entries("GET /v1.0/device-management/user/devices",
                                       {{200, DeviceList("")}, {200, DeviceList(Device("dev-9", kRid, true, R"("dtls")"))}}),
                               Entry("POST /v1.0/device-management/user/device", 201, R"({"deviceId":"dev-9"})"),
                               Entry("POST /v1.0/turn/token", 200, kTurn2)}));
    ASSERT_TRUE(peer.up());
    LogCapture log;
    CloudUser created;
    {
        // The block ends the first service before the second starts, as a restart would.
        ServiceRig rig(peer, {});
        const Answer answer = rig.ask();
        ASSERT_EQ(answer.code, CloudErrorCode::Success);
        EXPECT_EQ(answer.info.deviceId, "dev-9");
        // The registration answer holds nothing but the device id, so DTLS support can only come
        // from the device list read again afterwards.
        EXPECT_TRUE(answer.info.supportDtls);
        // The MQTT data has two sources: the host is the "iothuburl" setting, while the login is
        // the user id and the IoT-hub token from the token answer. The access token is not used
        // for it.
        EXPECT_EQ(answer.info.mqttHost, "iot.example:8883");
        EXPECT_EQ(answer.info.mqttAuthId, "user-7");
        EXPECT_EQ(answer.info.mqttAuthPw, "iot-token-5");
        EXPECT_EQ(answer.info.mqttClientId.rfind("user-7-t-", 0), 0u);
        EXPECT_EQ(answer.info.turnUrl, "turn:t:3478");
        EXPECT_EQ(answer.info.turnId, "tu");
        EXPECT_EQ(answer.info.turnCredential, "turn-secret-3");
        EXPECT_EQ(answer.info.stunUrl, "stun:s:3478");

        const auto users = rig.users();
        // Creation took two attempts, 500 and then 201, but just the accepted user is reported.
        ASSERT_EQ(users.size(), 1u);
        created = users[0];
        // The service makes up these credentials itself, so only their length and alphabet can be
        // checked.
        EXPECT_EQ(created.cloudId.size(), 36u);
        EXPECT_EQ(created.userName.size(), 32u);
        EXPECT_EQ(created.userName.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(created.password.size(), 14u);
        EXPECT_NE(log.text().find("Created a user. case2"), std::string::npos);
        EXPECT_NE(log.text().find("Try to create a user. count=2"), std::string::npos);
    }
    // After a restart the stored user signs in; nothing is created.
    {
        // Hands back exactly what the first service reported, as a store would after loading it.
        ServiceRig rig(peer, created);
        const Answer answer = rig.ask();
        EXPECT_EQ(answer.code, CloudErrorCode::Success);
        EXPECT_EQ(answer.info.deviceId, "dev-9");
        EXPECT_TRUE(rig.users().empty());
        EXPECT_EQ(rig.service->user().cloudId, created.cloudId);
    }
    const std::string requests = peer.requests();
    EXPECT_EQ(Count(requests, R"("path": "/v1.0/user-management/user")"), 2u) << "one failed, one created";
    // The closing quote belongs to the search text; without it the path would also match the
    // requests for ".../user/devices".
    EXPECT_EQ(Count(requests, R"("path": "/v1.0/device-management/user/device")"), 1u) << "registered once";
    // The recorded body is a JSON text inside a JSON string, which is why its quotes appear with
    // backslashes.
    EXPECT_NE(requests.find(R"(\"rId\": \"00166C0A0B0C\")"), std::string::npos) << requests;
    EXPECT_NE(requests.find("username=" + created.userName + "&password="), std::string::npos);

    const std::string text = log.text();
    // Covers the secrets of both runs: the generated password, both tokens, the TURN credential
    // and the device password given in ask().
    for (const std::string& secret : {created.password, std::string(kServiceToken), std::string("iot-token-5"),
                                      std::string("turn-secret-3"), std::string("dev-Secret-4")})
        EXPECT_EQ(text.find(secret), std::string::npos) << "logged: " << secret;
}

// Each case breaks one step of the chain of sign-in, user creation, device list, registration and
// TURN. The steps before it succeed through the shared script entries, so the code returned must
// belong to the broken step.
TEST(CloudService, EachFailureGivesItsCode)
{
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    TrustFile trust(ca.file("ca.pem"));
    const std::string token = Entry("POST /v1.0/oauth2/token", 200, TokenAnswer());
    // With this list the device is found and registration is skipped; with the one below it has to
    // be registered first.
    const std::string known = Entry("GET /v1.0/device-management/user/devices", 200,
                                    DeviceList(Device("dev-1", kRid, true, R"("tls")")));
    const std::string unknown = Entry("GET /v1.0/device-management/user/devices", 200, DeviceList(""));
    const CloudUser stored{"0b7c1e36-3d3a-4d7e-9a51-6f2a0c1d2e3f", "storeduser", kServicePassword};
    struct Case
    {
        const char* name;
        std::vector<std::string> script;
        CloudUser user;
        std::map<std::string, std::string> settings;
        CloudErrorCode code;
        // A line showing how far the service got, since several cases share the same error code.
        const char* logLine;
    };
    const Case cases[] = {
        {"token 401: no user creation", {Entry("POST /v1.0/oauth2/token", 401, "")}, stored, {},
         CloudErrorCode::CloudRequestFailed, "GetToken Failed"},
        {"user unknown, creation refused 11 times", {Entry("POST /v1.0/oauth2/token", 404, "")}, stored, {},
         CloudErrorCode::CreateUserFailed, "Try to create a user. count=11"},
        {"device list fails", {token, Entry("GET /v1.0/device-management/user/devices", 500, "")}, stored, {},
         CloudErrorCode::CloudRequestFailed, "Already exists a userName and password."},
        {"registration refused with 401002",
         {token, unknown, Entry("POST /v1.0/device-management/user/device", 403, R"({"code":401002})")}, stored, {},
         CloudErrorCode::DeviceAuthenticationFailed, "Not found a deviceID. rId=00166C0A0B0C"},
        {"registration fails otherwise",
         {token, unknown, Entry("POST /v1.0/device-management/user/device", 500, "not json")}, stored, {},
         CloudErrorCode::RegisterDeviceFailed, "Not found a deviceID."},
        {"no TURN answer", {token, known}, stored, {}, CloudErrorCode::TurnConfigFailed, "Successfully found DeviceID."},
        {"older TURN answer with turns: only",
         {token, known,
          Entry("POST /v1.0/turn/token", 200,
                R"({"links":{"self":"s"},"data":{"iceServers":[{"urls":["turns:t:5349"],"username":"u","credential":"c"}]}})")},
         stored, {{"useNewCloudAPI", "TRUE-ish"}}, CloudErrorCode::TurnConfigFailed, "Turn URL is empty."},
    };
    // A 401 for the token ends the request at once, while a 404 means the user is unknown and
    // leads to creation. The script has no entry for creation, so each attempt fails until the
    // count reaches 11. For registration the body decides: code 401002 means wrong device
    // credentials, anything else a general failure. "TRUE-ish" does not count as true for
    // useNewCloudAPI, so the older TURN answer with its server list is read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer and a new service for each case, so no recorded request or signed-in user
        // carries over.
        CloudPeer peer(ca, Script(c.script));
        ASSERT_TRUE(peer.up());
        LogCapture log;
        ServiceRig rig(peer, c.user, c.settings);
        const Answer answer = rig.ask();
        EXPECT_EQ(answer.code, c.code);
        // A failed request hands out no partial result: in the TURN cases the device id had
        // already been found, yet the answer leaves it out.
        EXPECT_TRUE(answer.info.deviceId.empty());
        EXPECT_TRUE(answer.info.turnCredential.empty());
        EXPECT_NE(log.text().find(c.logLine), std::string::npos) << log.text();
        EXPECT_EQ(log.text().find(kServicePassword), std::string::npos);
    }
}

// A switch keeps its part when it is absent or says true in any letter case. Other values turn it
// off, even "1" and "yes", and the request still succeeds without that part.
TEST(CloudService, SwitchesDropSTUNAndTURN)
{
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    TrustFile trust(ca.file("ca.pem"));
    CloudPeer peer(ca, Script({Entry("POST /v1.0/oauth2/token", 200, TokenAnswer()),
                               Entry("GET /v1.0/device-management/user/devices", 200,
                                     DeviceList(Device("dev-1", kRid, true, ""))),
                               Entry("POST /v1.0/turn/token", 200, kTurn2)}));
    ASSERT_TRUE(peer.up());
    const CloudUser stored{"", "storeduser", kServicePassword};
    {
        // "TRUE" keeps STUN, while "1" drops the TURN address together with its credential.
        ServiceRig rig(peer, stored, {{"useSTUN", "TRUE"}, {"useTURN", "1"}});
        const Answer answer = rig.ask();
        ASSERT_EQ(answer.code, CloudErrorCode::Success);
        EXPECT_EQ(answer.info.stunUrl, "stun:s:3478");
        EXPECT_EQ(answer.info.turnUrl, "");
        EXPECT_EQ(answer.info.turnCredential, "");
    }
    {
        // The reverse: "yes" drops STUN, and TURN stays because its switch is not given.
        ServiceRig rig(peer, stored, {{"useSTUN", "yes"}});
        const Answer answer = rig.ask();
        ASSERT_EQ(answer.code, CloudErrorCode::Success);
        EXPECT_EQ(answer.info.stunUrl, "");
        EXPECT_EQ(answer.info.turnUrl, "turn:t:3478");
    }
}

// Deletion works from the peer's device list: the service signs in, reads the list, collects the
// matching ids and sends them in one request.
TEST(CloudService, RemovedDevicesAreDeletedAtThePeer)
{
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    TrustFile trust(ca.file("ca.pem"));
    // "stale" is to go because it is not the latest issued, although nobody asks for its rId.
    // "gone-1" matches despite its lower-case rId and "gone-2" matches exactly. "keep" is current
    // and not asked for, so it stays.
    CloudPeer peer(ca, Script({Entry("POST /v1.0/oauth2/token", 200, TokenAnswer()),
                               Entry("GET /v1.0/device-management/user/devices", 200,
                                     DeviceList(Device("keep", "AAAAAAAAAAAA", true, "") + ","
                                                + Device("stale", "BBBBBBBBBBBB", false, "") + ","
                                                + Device("gone-1", "00166c0a0b0c", true, "") + ","
                                                + Device("gone-2", "00166C0D0E0F", true, ""))),
                               Entry("DELETE /v1.0/device-management/user/devices", 204, "")}));
    ASSERT_TRUE(peer.up());
    LogCapture log;
    {
        // Without a stored user nothing is asked.
        ServiceRig rig(peer, {});
        rig.service->asyncDeleteDevices({kProduct});
        // The call is given no callback here, so the log line is the sign that it has been dealt
        // with.
        ASSERT_TRUE(CloudWaitUntil([&] { return log.text().find("UserName not exists.") != std::string::npos; }, 10s));
    }
    ServiceRig rig(peer, {"", "storeduser", kServicePassword});
    // The last product is not in the peer's list and must simply add nothing to the request.
    rig.service->asyncDeleteDevices({kProduct, "XARPU_00166C0D0E0F", "XARPU_FFFFFFFFFFFF"});
    ASSERT_TRUE(CloudWaitUntil([&] { return peer.requests().find(R"("method": "DELETE")") != std::string::npos; }, 20s));
    const std::string requests = peer.requests();
    // A single sign-in over both services shows that the one without a user sent no token request.
    EXPECT_EQ(Count(requests, R"("method": "POST", "path": "/v1.0/oauth2/token")"), 1u);
    EXPECT_NE(requests.find(R"("path": "/v1.0/device-management/user/devices", )"), std::string::npos);
    // The ids follow the order of the peer's list, not that of the call. In this raw string \n is
    // a backslash and an n, as the line breaks of the body appear in the record.
    EXPECT_NE(requests.find(R"(\"deviceIds\": [\n        \"stale\",\n        \"gone-1\",\n        \"gone-2\"\n    ])"),
              std::string::npos)
        << requests;
    EXPECT_NE(log.text().find("Delete Device (latestIssuedDeviceId is false.) rId=BBBBBBBBBBBB, deviceID=stale"),
              std::string::npos);
    EXPECT_NE(log.text().find("Delete Device rId=00166c0a0b0c, deviceID=gone-1"), std::string::npos);
}

// No request may be left without an answer: Stop calls back those still waiting, and requests made
// after it are refused straight away.
TEST(CloudService, StopAnswersWaitingRequestsAndLaterOnes)
{
    // Never started: the request waits in the queue until Stop answers it.
    auto service = std::make_shared<CloudService>();
    std::promise<CloudErrorCode> queued;
    service->asyncGetP2PInfo({kProduct, "admin", "pw"}, [&queued](const CloudErrorCode& code, const CloudP2PInfo&) {
        queued.set_value(code);
    });
    service->Stop();
    auto future = queued.get_future();
    // A wait of zero passes only if the callback ran before Stop returned, so callers may rely on
    // that.
    ASSERT_EQ(future.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(future.get(), CloudErrorCode::CloudRequestFailed);

    // Starts as Success so that the refusal has to be written. It is read right after the call,
    // which means the callback must run inside asyncGetP2PInfo itself.
    CloudErrorCode later = CloudErrorCode::Success;
    service->asyncGetP2PInfo({kProduct, "admin", "pw"},
                             [&later](const CloudErrorCode& code, const CloudP2PInfo&) { later = code; });
    EXPECT_EQ(later, CloudErrorCode::CloudRequestFailed);
}
