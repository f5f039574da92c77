// Discovery, IP setting and first passwords against the UDP device emulator
// on 127.0.0.1: the sources, the destination and the ports are injected, the
// run is shortened; what goes over the wire is the real protocol.

#include "UdpDiscoveryPeer.h"

#include <discovery/DeviceDiscovery.h>
#include <discovery/DiscoveryReceiver.h>
#include <discovery/InitPassword.h>
#include <discovery/IpSetting.h>

#include <Crypto/PasswordDigest.h>
#include <Responses/ServiceDeviceResponses.h>
#include <ThreadPool.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <thread>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;
using namespace std::chrono_literals;

namespace {

const char* kMacA = "00:16:6C:00:00:0A";
const char* kMacB = "00:16:6C:00:00:0B";

class DiscoveryLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_transport.ipv4Sources = [] { return std::vector<DiscoverySource>{{"127.0.0.1", 0}}; };
        m_transport.ipv4Destination = "127.0.0.1";
        m_transport.requestPort = static_cast<std::uint16_t>(FreeUdpPort());
        m_transport.replyPort = static_cast<std::uint16_t>(FreeUdpPort());
        m_transport.runTimeout = 800ms;
        m_transport.aggregationPeriod = 50ms;
        m_transport.answerTimeout = 1500ms;
        m_pool.start();
    }
    void TearDown() override { m_pool.stop(); }

    void StartPeer(std::vector<std::string> extra)
    {
        std::vector<std::string> args{"--bind", "127.0.0.1", "--request-port", std::to_string(m_transport.requestPort),
                                      "--reply-port", std::to_string(m_transport.replyPort)};
        args.insert(args.end(), extra.begin(), extra.end());
        m_peer = std::make_unique<UdpDiscoveryPeer>(args);
        ASSERT_TRUE(m_peer->waitFor({"\"ready\""}, 20s)) << "the UDP emulator did not start";
    }

    static std::shared_ptr<IpSettingDeviceRequest> IpRequest(const std::string& mac, const std::string& password,
                                                              bool encrypted, const std::string& nonce = {})
    {
        auto request = std::make_shared<IpSettingDeviceRequest>();
        auto& s = request->ipSetting;
        s.macAddress = mac;
        s.ipAddress = "127.0.0.1";
        s.subnetMask = "255.0.0.0";
        s.httpPort = 8080;
        s.devicePort = 4520;
        s.id = "admin";
        s.password = password;
        s.supportPasswordEncryption = encrypted;
        s.nonce = nonce;
        return request;
    }

    ThreadPool m_pool{2};
    DiscoveryTransport m_transport;
    std::unique_ptr<UdpDiscoveryPeer> m_peer;
};

std::shared_ptr<DiscoverDevicesResponse> AsDiscovery(const AnswerRecorder::Answer& a)
{
    return std::dynamic_pointer_cast<DiscoverDevicesResponse>(a.response);
}

} // namespace

TEST_F(DiscoveryLoopback, BatchesThenOneFinalResponse)
{
    StartPeer({"--device", std::string("mac=") + kMacA + ",ip=127.0.0.1,model=MVX-N04P,http=8080", "--device",
               std::string("mac=") + kMacB + ",ip=127.0.0.1,model=MVX-N04Q", "--device",
               "mac=00:16:6C:00:00:0C,ip=127.0.0.1,model=", "--device",
               "mac=00:16:6C:00:00:0D,ip=127.0.0.1,mode=3"});
    auto discovery = std::make_shared<DeviceDiscovery>(m_pool.ioContext(), m_transport);
    AnswerRecorder answers;
    const auto started = std::chrono::steady_clock::now();
    discovery->Start(std::make_shared<DiscoverDevicesRequest>(), answers.handler());
    ASSERT_TRUE(answers.waitForFinal());
    const auto all = answers.answers();
    std::vector<std::string> macs;
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto r = AsDiscovery(all[i]);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->errorCode, ErrorCode::Success);
        EXPECT_EQ(r->isContinue, i + 1 < all.size());
        if (r->isContinue) {
            EXPECT_FALSE(r->devices.empty()) << "a continued batch always carries devices";
        }
        for (const auto& d : r->devices)
            macs.push_back(d.macAddress);
    }
    // The empty model and the unknown network mode never reach the caller.
    EXPECT_EQ(macs, (std::vector<std::string>{kMacA, kMacB}));
    const auto finalAt = all.back().at - started;
    EXPECT_GE(finalAt, 800ms);
    EXPECT_LT(finalAt, 800ms + 400ms);
}

TEST_F(DiscoveryLoopback, DuplicatesAreReportedAndWrongLengthsIgnored)
{
    StartPeer({"--device", std::string("mac=") + kMacA + ",ip=127.0.0.1", "--fault", "duplicate"});
    auto discovery = std::make_shared<DeviceDiscovery>(m_pool.ioContext(), m_transport);
    AnswerRecorder answers;
    discovery->Start(std::make_shared<DiscoverDevicesRequest>(), answers.handler());
    ASSERT_TRUE(answers.waitForFinal());
    std::size_t found = 0;
    for (const auto& a : answers.answers())
        found += AsDiscovery(a)->devices.size();
    EXPECT_EQ(found, 2u);

    m_peer.reset();
    StartPeer({"--device", std::string("mac=") + kMacA + ",ip=127.0.0.1", "--fault", "wrong-length"});
    AnswerRecorder second;
    discovery->Start(std::make_shared<DiscoverDevicesRequest>(), second.handler());
    ASSERT_TRUE(second.waitForFinal());
    ASSERT_EQ(second.answers().size(), 1u);
    EXPECT_TRUE(AsDiscovery(second.answers()[0])->devices.empty());
}

// A new start answers the run it replaces at once, so its caller never waits.
TEST_F(DiscoveryLoopback, SupersededRunGetsItsFinalResponse)
{
    StartPeer({"--device", std::string("mac=") + kMacA + ",ip=127.0.0.1", "--late-ms", "300"});
    m_transport.runTimeout = 3000ms;
    // The recorders outlive the discovery: its run still answers after the test's last check.
    AnswerRecorder first, second;
    auto discovery = std::make_shared<DeviceDiscovery>(m_pool.ioContext(), m_transport);
    discovery->Start(std::make_shared<DiscoverDevicesRequest>(), first.handler());
    ASSERT_TRUE(m_peer->waitFor({"\"discovery\""}));
    const auto restarted = std::chrono::steady_clock::now();
    discovery->Start(std::make_shared<DiscoverDevicesRequest>(), second.handler());
    ASSERT_TRUE(first.waitForFinal(2s));
    EXPECT_LT(first.answers().back().at - restarted, 250ms);
    EXPECT_EQ(first.answers().size(), 1u);
    // The device's late replies (to both requests) reach the new run.
    ASSERT_TRUE(second.waitForCount(1, 3s));
    const auto devices = AsDiscovery(second.answers()[0])->devices;
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices[0].macAddress, kMacA);
}

TEST_F(DiscoveryLoopback, ReceiveSocketThatCannotBindAnswersNetworkError)
{
    // Something else holds the reply port without address reuse.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_transport.replyPort);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto discovery = std::make_shared<DeviceDiscovery>(m_pool.ioContext(), m_transport);
    AnswerRecorder answers;
    discovery->Start(std::make_shared<DiscoverDevicesRequest>(), answers.handler());
    ASSERT_TRUE(answers.waitForFinal(3s));
    EXPECT_EQ(answers.answers().size(), 1u);
    EXPECT_EQ(answers.answers()[0].response->errorCode, ErrorCode::NetworkError);
    ::close(fd);
}

TEST_F(DiscoveryLoopback, IpSettingAnswersTable)
{
    struct Case {
        const char* name;
        std::vector<std::string> peerFaults;
        bool encrypted;
        std::string password;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"plain password applied", {}, false, "emulator", ErrorCode::Success},
        {"digest applied", {}, true, "emulator", ErrorCode::Success},
        {"wrong password refused", {}, true, "wrong", ErrorCode::AuthenticationFailed},
        {"refused as invalid", {"refuse-invalid"}, false, "emulator", ErrorCode::InvalidRequest},
        {"refusal without MAC with one request waiting", {"refuse-no-mac"}, false, "wrong",
         ErrorCode::AuthenticationFailed},
        {"report from another device ignored, then time limit", {"wrong-mac"}, false, "emulator",
         ErrorCode::NoResponse},
        // The MAC address of a refusal is not looked at.
        {"refusal naming another device", {"wrong-mac"}, false, "wrong", ErrorCode::AuthenticationFailed},
        {"invalid-request refusal naming another device", {"wrong-mac", "refuse-invalid"}, false, "emulator",
         ErrorCode::InvalidRequest},
        {"silent device, time limit", {"no-reply"}, false, "emulator", ErrorCode::NoResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.reset();
        std::vector<std::string> args{"--device", std::string("mac=") + kMacA + ",ip=127.0.0.1,nonce=N1"};
        for (const auto& f : c.peerFaults) {
            args.push_back("--fault");
            args.push_back(f);
        }
        StartPeer(args);
        auto setting = std::make_shared<IpSetting>(m_pool.ioContext(), m_transport);
        AnswerRecorder answers;
        setting->Start(IpRequest(kMacA, c.password, c.encrypted, "N1"), answers.handler());
        ASSERT_TRUE(answers.waitForCount(1, 5s));
        const auto response = std::dynamic_pointer_cast<IpSettingDeviceResponse>(answers.answers()[0].response);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->errorCode, c.expected);
        if (c.expected == ErrorCode::Success) {
            EXPECT_EQ(response->ipSetting.macAddress, kMacA);
            EXPECT_EQ(response->ipSetting.httpPort, 8080);
            EXPECT_TRUE(m_peer->waitFor({"\"ipSetting\"", "\"applied\"", "\"httpPortCopy\": 8080"}));
        }
        EXPECT_EQ(answers.answers().size(), 1u);
    }
}

// Requests to two devices wait side by side and each gets its own answer; a
// second request to the same device answers the first with NoResponse.
TEST_F(DiscoveryLoopback, IpSettingRequestsAreKeyedByMac)
{
    StartPeer({"--device", std::string("mac=") + kMacA + ",ip=127.0.0.1", "--device",
               std::string("mac=") + kMacB + ",ip=127.0.0.1,password=other", "--late-ms", "200"});
    auto setting = std::make_shared<IpSetting>(m_pool.ioContext(), m_transport);
    AnswerRecorder a, b, a2;
    setting->Start(IpRequest(kMacA, "emulator", false), a.handler());
    setting->Start(IpRequest(kMacB, "wrong", false), b.handler());
    ASSERT_TRUE(a.waitForCount(1));
    ASSERT_TRUE(b.waitForCount(1));
    EXPECT_EQ(a.answers()[0].response->errorCode, ErrorCode::Success);
    EXPECT_EQ(b.answers()[0].response->errorCode, ErrorCode::AuthenticationFailed);

    AnswerRecorder first, second;
    setting->Start(IpRequest(kMacA, "emulator", false), first.handler());
    setting->Start(IpRequest(kMacA, "emulator", false), second.handler());
    ASSERT_TRUE(first.waitForCount(1));
    ASSERT_TRUE(second.waitForCount(1));
    EXPECT_EQ(first.answers()[0].response->errorCode, ErrorCode::NoResponse);
    EXPECT_EQ(second.answers()[0].response->errorCode, ErrorCode::Success);

    // A password too long for its field is refused here, nothing is sent.
    const auto sent = m_peer->count("\"ipSetting\"");
    AnswerRecorder tooLong;
    setting->Start(IpRequest(kMacA, std::string(21, 'p'), false), tooLong.handler());
    ASSERT_TRUE(tooLong.waitForCount(1));
    EXPECT_EQ(tooLong.answers()[0].response->errorCode, ErrorCode::InvalidRequest);
    EXPECT_EQ(m_peer->count("\"ipSetting\""), sent);
}

TEST_F(DiscoveryLoopback, InitialPasswordIsDecryptedByTheDevice)
{
    StartPeer({"--device", std::string("mac=") + kMacA + ",ip=127.0.0.1,reset=1", "--device",
               std::string("mac=") + kMacB + ",ip=127.0.0.1,reset=1"});
    // Never discovered: the key is taken from whichever address it comes.
    auto init = std::make_shared<InitPassword>(m_pool.ioContext(), m_transport);
    AnswerRecorder answers;
    auto request = std::make_shared<InitDevicePasswordRequest>();
    request->macAddress = kMacA;
    request->password = "N3w-Passw0rd";
    init->Start(request, answers.handler());
    ASSERT_TRUE(answers.waitForCount(1));
    EXPECT_EQ(answers.answers()[0].response->errorCode, ErrorCode::Success);
    const std::string digest = Sha256Hex("N3w-Passw0rd");
    EXPECT_TRUE(m_peer->waitFor({"\"password\"", std::string("\"mac\": \"") + kMacA + "\"", "\"applied\"",
                                 "\"base64Length\": 344", "\"lengthField\": 344", "\"frameLength\": 562",
                                 "\"passwordSha256\": \"" + digest + "\""}));
    EXPECT_EQ(m_peer->count(kMacB + std::string("\", \"passwordSha256")), 0u) << "only the named device is sent to";
}

TEST_F(DiscoveryLoopback, InitialPasswordKeyThatCannotBeReadSendsNothing)
{
    StartPeer({"--device", std::string("mac=") + kMacA + ",ip=127.0.0.1,reset=1", "--fault", "bad-key"});
    auto init = std::make_shared<InitPassword>(m_pool.ioContext(), m_transport);
    AnswerRecorder answers;
    auto request = std::make_shared<InitDevicePasswordRequest>();
    request->macAddress = kMacA;
    request->password = "N3w-Passw0rd";
    init->Start(request, answers.handler());
    ASSERT_TRUE(answers.waitForCount(1, 5s));
    EXPECT_EQ(answers.answers()[0].response->errorCode, ErrorCode::InvalidRequest);
    EXPECT_TRUE(m_peer->waitFor({"\"rsaKeyRequest\""}));
    EXPECT_EQ(m_peer->count("\"password\""), 0u);
}

// Discovery, IP setting and a first password at once, sharing the reply
// port's socket as the core does: the device answers each by unicast, and
// each operation gets its own answers.
TEST_F(DiscoveryLoopback, OperationsRunningAtOnceEachGetTheirAnswers)
{
    StartPeer({"--device", std::string("mac=") + kMacA + ",ip=127.0.0.1", "--device",
               std::string("mac=") + kMacB + ",ip=127.0.0.1,reset=1", "--late-ms", "150"});
    m_transport.runTimeout = 1500ms;
    auto discovery = std::make_shared<DeviceDiscovery>(m_pool.ioContext(), m_transport);
    auto setting = std::make_shared<IpSetting>(m_pool.ioContext(), m_transport, discovery->Receiver());
    auto init = std::make_shared<InitPassword>(m_pool.ioContext(), m_transport, discovery->Receiver());
    AnswerRecorder found, set, password;
    discovery->Start(std::make_shared<DiscoverDevicesRequest>(), found.handler());
    ASSERT_TRUE(m_peer->waitFor({"\"discovery\""}));
    setting->Start(IpRequest(kMacA, "emulator", false), set.handler());
    auto request = std::make_shared<InitDevicePasswordRequest>();
    request->macAddress = kMacB;
    request->password = "N3w-Passw0rd";
    init->Start(request, password.handler());

    ASSERT_TRUE(set.waitForCount(1, 5s));
    EXPECT_EQ(set.answers()[0].response->errorCode, ErrorCode::Success);
    ASSERT_TRUE(password.waitForCount(1, 5s));
    EXPECT_EQ(password.answers()[0].response->errorCode, ErrorCode::Success);
    ASSERT_TRUE(found.waitForFinal(5s));
    std::set<std::string> macs;
    for (const auto& a : found.answers())
        for (const auto& d : AsDiscovery(a)->devices)
            macs.insert(d.macAddress);
    EXPECT_EQ(macs, (std::set<std::string>{kMacA, kMacB}));

    // Once all three are over the port is free again.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_transport.replyPort);
    bool bound = false;
    for (int attempt = 0; attempt < 100 && !bound; ++attempt) {
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (!bound)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(bound) << "the reply port is still held";
    ::close(fd);
}
