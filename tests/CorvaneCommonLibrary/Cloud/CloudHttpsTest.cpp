// The cloud REST client against an HTTPS cloud peer on loopback whose test
// CA (made by openssl) is trusted through SSL_CERT_FILE: targets, headers
// and bodies as sent, answers as read, failures as reported, and no secret
// in the log.

#include "CloudPeerRig.h"

#include "Cloud/CloudHttps.h"

#include <TestSupport.h>

#include <boost/asio/io_context.hpp>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Corvane::Library;
using namespace CorvaneTest;
using namespace CorvaneTest::Partner;
using namespace CorvaneTest::Cloud;
using namespace std::chrono_literals;

namespace {

// The characters &, = and ? have a meaning in a form body, so this password reaches the peer
// intact only when it is encoded. It is also the text searched for in the log.
const char* kPassword = "pw&=?Secret1!";
const char* kToken = "tok-3f9a-ACCESS";

} // namespace

TEST(CloudHttps, BodiesAreWrittenIndented)
{
    // The quote inside the password has to be escaped, or the JSON string would end after p.
    EXPECT_EQ(CloudHttps::CreateUserBody({"u1", "p\"1"}), "{\n    \"xvd\": \"u1\",\n    \"password\": \"p\\\"1\"\n}");
    EXPECT_EQ(CloudHttps::DeleteDevicesBody({"d1", "d2"}),
              "{\n    \"deviceIds\": [\n        \"d1\",\n        \"d2\"\n    ]\n}");
    EXPECT_EQ(CloudHttps::RegisterDeviceBody({"00166C0A0B0C", "admin", "pw"}),
              "{\n    \"rId\": \"00166C0A0B0C\",\n    \"deviceUser\": \"admin\",\n    \"devicePassword\": \"pw\"\n}");
    // The token request is a form, not JSON. The & in the password becomes %26, since a plain one
    // would start a new field, and the space becomes %20 rather than a plus sign.
    EXPECT_EQ(CloudHttps::TokenBody({"user", "a&b c"}),
              std::string("grant_type=password&username=user&password=a%26b%20c&client_id=") + CloudHttps::ClientId);
}

TEST(CloudHttps, AnswersAreReadByTheirShape)
{
    CloudDeviceList list;
    // The second device has no "encryption": reading stops there.
    CloudHttps::ReadDeviceList(
        R"({"links":{"self":"s"},"data":{"nextPageNumber":2,"devices":[)"
        R"({"deviceId":"d1","firmware":"f","model":"m","maxChannels":4,"rId":"R1","encryption":["dtls",null],"latestIssuedDeviceId":true},)"
        R"({"deviceId":"d2","firmware":"f","model":"m","maxChannels":4,"rId":"R2","latestIssuedDeviceId":true},)"
        R"({"deviceId":"d3"}]}})",
        list);
    // Stopping does not shorten the list: all three entries exist, the first complete, the second
    // filled up to rId, the third without its id. The page number stands before the devices and
    // was already read.
    ASSERT_EQ(list.devices.size(), 3u);
    EXPECT_EQ(list.nextPageNumber, 2);
    // A null inside the array still takes a place, so the result has two elements.
    EXPECT_EQ(list.devices[0].encryption, std::vector<std::string>({"dtls", ""}));
    EXPECT_TRUE(list.devices[0].latestIssuedDeviceId);
    EXPECT_EQ(list.devices[1].rId, "R2");
    // The JSON says true here, but the field comes after the missing "encryption" and is never
    // reached.
    EXPECT_FALSE(list.devices[1].latestIssuedDeviceId);
    EXPECT_EQ(list.devices[2].deviceId, "");

    CloudToken token;
    CloudHttps::ReadToken(R"({"access_token":"a","refresh_token":"r"})", token);
    EXPECT_EQ(token.access_token, "a");
    EXPECT_EQ(token.userId, "");

    CloudIceServerList ice;
    // The first server has neither username nor credential, and the second must still be read in
    // full.
    CloudHttps::ReadIceServerList(
        R"({"links":{"self":"s"},"data":{"iceServers":[{"urls":["stun:a"]},{"urls":["turn:b"],"username":"u","credential":"c"}]}})",
        ice);
    ASSERT_EQ(ice.iceServers.size(), 2u);
    EXPECT_EQ(ice.iceServers[1].username, "u");
    EXPECT_EQ(ice.iceServers[1].credential, "c");

    EXPECT_EQ(CloudHttps::ReadErrorCode(R"({"code":401002,"message":"x"})"), 401002);
    // A body that is not JSON gives 0, so callers can ask for the code of any failed answer.
    EXPECT_EQ(CloudHttps::ReadErrorCode("not json"), 0);
}

// Runs the client's operations in the order a session needs them: the token comes first because
// the later device and TURN calls send it. The peer answers by method and path and records each
// request, which lets the test compare what was sent with what was returned.
TEST(CloudHttps, SevenOperationsAgainstTheCloudPeer)
{
    TestCa ca;
    ASSERT_TRUE(ca.ok()) << "openssl could not make the test CA";
    const std::string devices =
        R"({"links":{"self":"s"},"data":{"nextPageNumber":0,"devices":[{"deviceId":"dev-1","firmware":"1.0","model":"NVR","maxChannels":16,"rId":"00166C0A0B0C","encryption":["dtls"],"latestIssuedDeviceId":true}]}})";
    const std::string script =
        "{" + Entry("POST /v1.0/oauth2/token", 200,
                    std::string(R"({"access_token":")") + kToken
                        + R"(","access_token_iothub":"iot","refresh_token":"r","token_type":"bearer","expires_in":3600,"userId":"user-7","jti":"j","scope":"s","sessionToken":"t"})")
        + ", " + Entry("POST /v1.0/user-management/user", 201, "")
        + ", " + Entry("GET /v1.0/device-management/user/devices", 200, devices)
        + ", " + Entry("DELETE /v1.0/device-management/user/devices", 500, "oops")
        + ", " + Entry("POST /v1.0/device-management/user/device", 403, R"({"code":401002,"message":"auth"})")
        + ", " + Entry("POST /v1.0/turn/token", 200,
                       R"({"links":{"self":"s"},"data":{"stunAddress":"stun:s:3478","turnAddress":"turn:t:3478","turnUserName":"tu","turnCredential":"tc-secret"}})")
        + "}";
    CloudPeer peer(ca, script);
    ASSERT_TRUE(peer.up());
    // Has to be set before the first request, otherwise the client would refuse the peer's
    // certificate, which is signed by the test CA.
    TrustFile trust(ca.file("ca.pem"));
    LogCapture log;
    boost::asio::io_context io;
    CloudHttps cloud(io, peer.hosts());

    std::string access, userId, iot;
    // Returns the HTTP status and passes the token, the user id and the IoT-hub token out through
    // the three strings.
    EXPECT_EQ(cloud.GetToken({"cloud-user", kPassword}, access, userId, iot), 200);
    EXPECT_EQ(access, kToken);
    EXPECT_EQ(userId, "user-7");
    EXPECT_EQ(iot, "iot");
    EXPECT_TRUE(cloud.CreateUser({"cloud-user", kPassword}));
    CloudDeviceList list;
    EXPECT_TRUE(cloud.GetDevices(access, "00166C0A0B0C", list));
    ASSERT_EQ(list.devices.size(), 1u);
    EXPECT_EQ(list.devices[0].deviceId, "dev-1");
    EXPECT_FALSE(cloud.DeleteDevices(access, {"dev-1"}));
    std::string deviceId;
    // The peer answers with HTTP status 403, but the result is the code from the body, 401002.
    // This is how a caller can tell rejected device credentials from other failures.
    EXPECT_EQ(cloud.RegisterDevice(access, {"00166C0A0B0C", "admin", kPassword}, deviceId), 401002);
    CloudTurnConfig turn;
    EXPECT_TRUE(cloud.GetTurnConfig2(access, turn));
    EXPECT_EQ(turn.turnCredential, "tc-secret");

    const std::string requests = peer.requests();
    // The token request: the credentials in the form body, none in the URL.
    EXPECT_NE(requests.find(R"("method": "POST", "path": "/v1.0/oauth2/token", )"), std::string::npos) << requests;
    // Traces the encoding of the password: & is sent as %26, = as %3D, ? as %3F and ! as %21.
    EXPECT_NE(requests.find("username=cloud-user&password=pw%26%3D%3FSecret1%21&client_id="), std::string::npos);
    EXPECT_NE(requests.find("application/x-www-form-urlencoded"), std::string::npos);
    // The device id given to GetDevices travels as a query parameter, which the peer leaves out
    // when it looks up its answer.
    EXPECT_NE(requests.find(R"("path": "/v1.0/device-management/user/devices?rId=00166C0A0B0C")"), std::string::npos);
    EXPECT_NE(requests.find(std::string("\"Authorization\": \"Bearer ") + kToken + "\""), std::string::npos);
    EXPECT_NE(requests.find(R"("User-Agent": "Boost.Beast/347")"), std::string::npos);

    const std::string text = log.text();
    // The searches below prove something only if logging took place; the two expected lines at the
    // end show that it did.
    EXPECT_EQ(text.find(kPassword), std::string::npos) << "a password was logged";
    EXPECT_EQ(text.find(kToken), std::string::npos) << "a token was logged";
    EXPECT_EQ(text.find("tc-secret"), std::string::npos) << "a TURN credential was logged";
    EXPECT_NE(text.find("target = /v1.0/oauth2/token"), std::string::npos);
    // The "status" in this line is the body of the failed answer, not the number 500.
    EXPECT_NE(text.find("DeleteDevice Failed - status=oops"), std::string::npos);
}

// One client goes through three kinds of failure: an answer with an unwanted status, a certificate
// that is not trusted, and no listener at all. The first returns the HTTP status; the other two
// have none and return 0.
TEST(CloudHttps, StatusOtherThan200Or201AndUntrustedPeersFail)
{
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    CloudPeer peer(ca, "{" + Entry("POST /v1.0/oauth2/token", 401, "no") + ", "
                           + Entry("POST /v1.0/user-management/user", 204, "") + "}");
    ASSERT_TRUE(peer.up());
    boost::asio::io_context io;
    CloudHttps cloud(io, peer.hosts());
    // The preset text shows whether a failed call touches its output: it must still read "keep"
    // after the 401.
    std::string access = "keep", userId, iot;
    {
        TrustFile trust(ca.file("ca.pem"));
        EXPECT_EQ(cloud.GetToken({"u", "p"}, access, userId, iot), 401);
        EXPECT_EQ(access, "keep");
        // 204 is a success in HTTP terms, yet CreateUser accepts 200 and 201 alone.
        EXPECT_FALSE(cloud.CreateUser({"u", "p"}));
        CloudDeviceList list;
        // The script has no entry for this request.
        EXPECT_FALSE(cloud.GetDevices("t", "", list)) << "404 from the peer";
        EXPECT_NE(peer.requests().find(R"("path": "/v1.0/device-management/user/devices", )"), std::string::npos);
    }
    {
        // A peer whose certificate the trust store does not vouch for.
        TrustFile trust(ca.file("other.pem"));
        LogCapture log;
        // The same client worked with ca.pem a moment ago, so the trust file must be looked at
        // again for a new connection. The handshake fails before any HTTP answer, hence 0.
        EXPECT_EQ(cloud.GetToken({"u", "p"}, access, userId, iot), 0);
        EXPECT_NE(log.text().find("Error = "), std::string::npos);
    }
    {
        // Nobody there.
        LogCapture log;
        // The port was free when asked for and nothing is started on it, so the connection itself
        // fails.
        CloudHttps nowhere(io, {"localhost", "localhost", "localhost", std::to_string(FreeTcpPort())});
        EXPECT_EQ(nowhere.GetToken({"u", "p"}, access, userId, iot), 0);
        EXPECT_NE(log.text().find("GetToken Failed - status="), std::string::npos);
    }
}
