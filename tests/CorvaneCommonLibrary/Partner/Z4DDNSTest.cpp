// The partner DDNS client: CRC, packet layout, MAC text, and whole queries
// against partner peers (SEED by python3-cryptography) on the fixed port
// 11002 of two loopback addresses inside a private network.

#include "PartnerRig.h"

#include "Partner/MacTextToBytes.h"
#include "Partner/Z4DDNS.h"

#include <PrivateNetwork.h>
#include <TestSupport.h>

#include <boost/asio/io_context.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvane::Library;
using namespace CorvaneTest;
using namespace CorvaneTest::Partner;
using namespace std::chrono_literals;

namespace {

const std::string kKeyHex = "00112233445566778899aabbccddeeff";
const std::string kIvHex = "0f0e0d0c0b0a09080706050403020100";

std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

struct ServiceSettings
{
    explicit ServiceSettings(const std::string& host)
    {
        Z4DDNS::SetService({host, Bytes(kKeyHex), Bytes(kIvHex)});
    }
    ~ServiceSettings()
    {
        Z4DDNS::SetService({});
        Z4DDNS::SetExchangeTimeout(10s);
    }
};

std::unique_ptr<ChildProcess> PartnerPeer(const std::string& bind, int port, const std::string& server,
                                          const TempDir& dir, std::vector<std::string> extra = {})
{
    std::vector<std::string> argv{"python3", PeerScript("z4_ddns_peer.py"), "--bind", bind, "--port",
                                  std::to_string(port), "--key", kKeyHex, "--iv", kIvHex, "--server", server,
                                  "--record", dir.file("requests-" + bind + ".txt")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto peer = std::make_unique<ChildProcess>(argv, dir.file("peer-" + bind + ".log"));
    if (!WaitForPort(bind, port, 15s))
        return nullptr;
    return peer;
}

struct Answer
{
    bool found = false;
    std::string address = "unset";
    uint16_t http = 1, https = 1, rtsp = 1;
};

Answer Ask(const std::string& server, uint16_t port)
{
    boost::asio::io_context io;
    Z4DDNS ddns(io);
    Answer a;
    a.found = ddns.Query("00166C0A0B0C", a.address, a.http, a.https, a.rtsp, server, port);
    return a;
}

#define RUN_IN_PRIVATE_NETWORK()                                                                       \
    do {                                                                                               \
        if (!InPrivateNetwork()) {                                                                     \
            std::string output;                                                                        \
            const int rc = RunCurrentTestInPrivateNetwork({}, output);                                 \
            if (rc < 0)                                                                                \
                GTEST_SKIP() << output;                                                                \
            EXPECT_EQ(rc, 0) << output;                                                                \
            return;                                                                                    \
        }                                                                                              \
        /* Brings the namespace's loopback interface up. */                                           \
        PeerNetwork loopbackUp;                                                                        \
        (void)loopbackUp;                                                                              \
    } while (0)

} // namespace

TEST(Z4DDNS, Crc16X25CheckValue)
{
    const std::string digits = "123456789";
    EXPECT_EQ(Z4DDNS::Crc16X25(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0x906E);
    EXPECT_EQ(Z4DDNS::Crc16X25(nullptr, 0), 0x0000);
}

TEST(Z4DDNS, MacTextTable)
{
    struct Case
    {
        const char* text;
        std::array<uint8_t, 6> bytes;
        bool throws;
    };
    const Case cases[] = {
        {"00166C0A0B0C", {0x00, 0x16, 0x6C, 0x0A, 0x0B, 0x0C}, false},
        {"00166c0a0b0c", {0x00, 0x16, 0x6C, 0x0A, 0x0B, 0x0C}, false},
        {"A1B2", {0xA1, 0xB2, 0, 0, 0, 0}, false},
        {"A1B", {0xA1, 0, 0, 0, 0, 0}, false},
        {"", {0, 0, 0, 0, 0, 0}, false},
        {"00:16:6C:0A:0B:0C", {}, true},
        {"00166C0A0B0G", {}, true},
    };
    for (const auto& c : cases) {
        std::array<uint8_t, 6> bytes{};
        if (c.throws) {
            EXPECT_THROW(MacTextToBytes(c.text, bytes), std::invalid_argument) << c.text;
            continue;
        }
        MacTextToBytes(c.text, bytes);
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

TEST(Z4DDNS, RequestPacketLayout)
{
    const auto packet = Z4DDNS::BuildRequest("000000000000", Bytes(kKeyHex), Bytes(kIvHex));
    ASSERT_EQ(packet.size(), 25u);
    EXPECT_EQ(packet[0], 0);
    EXPECT_EQ(packet[1], 18);
    EXPECT_EQ(packet[2], 0x01);
    EXPECT_EQ(packet[3], 0x00);
    EXPECT_EQ(packet[4], 0x01);
    const uint16_t headerCrc = Z4DDNS::Crc16X25(packet.data(), 5);
    EXPECT_EQ(packet[5], headerCrc >> 8);
    EXPECT_EQ(packet[6], headerCrc & 0xFF);
    std::vector<uint8_t> plain;
    ASSERT_TRUE(Z4DDNS::SeedCbc(false, Bytes(kKeyHex), Bytes(kIvHex), packet.data() + 7, 16, plain));
    EXPECT_EQ(plain, std::vector<uint8_t>({0x41, 0, 0, 0, 0, 0, 0}));
    // Without a usable key the body is empty and the packet still goes.
    EXPECT_EQ(Z4DDNS::BuildRequest("000000000000", {}, {}).size(), 9u);
}

TEST(Z4DDNS, ParseReplyRejectsWhatDoesNotFit)
{
    const auto key = Bytes(kKeyHex);
    const auto iv = Bytes(kIvHex);
    std::vector<uint8_t> body;
    std::vector<uint8_t> plain(80, 0);
    plain[44] = 10;
    plain[47] = 7;
    plain[54] = 0x1F;
    plain[55] = 0x90;
    ASSERT_TRUE(Z4DDNS::SeedCbc(true, key, iv, plain.data(), plain.size(), body));
    const auto packet = Z4DDNS::Frame(body);
    Z4DDNSReply reply;
    ASSERT_TRUE(Z4DDNS::ParseReply(packet.data(), packet.size(), key, iv, reply));
    EXPECT_EQ(reply.result, 0);
    EXPECT_EQ(reply.deviceAddress, "10.0.0.7");
    EXPECT_EQ(reply.http, 8080);
    // Cut inside the body, a length of 0 or 1, nothing at all.
    EXPECT_FALSE(Z4DDNS::ParseReply(packet.data(), 50, key, iv, reply));
    const std::vector<uint8_t> tiny{0, 1, 1, 0, 1, 0, 0};
    EXPECT_FALSE(Z4DDNS::ParseReply(tiny.data(), tiny.size(), key, iv, reply));
    EXPECT_FALSE(Z4DDNS::ParseReply(nullptr, 0, key, iv, reply));
    // 64 plain bytes.
    ASSERT_TRUE(Z4DDNS::SeedCbc(true, key, iv, plain.data(), 64, body));
    const auto shortPacket = Z4DDNS::Frame(body);
    EXPECT_FALSE(Z4DDNS::ParseReply(shortPacket.data(), shortPacket.size(), key, iv, reply));
}

TEST(Z4DDNS, AnswersThroughOneRedirection)
{
    RUN_IN_PRIVATE_NETWORK();
    ServiceSettings settings("127.0.0.1");
    TempDir dir;
    auto first = PartnerPeer("127.0.0.1", 11002, "127.0.0.2:11002", dir);
    auto second = PartnerPeer("127.0.0.2", 11002, "127.0.0.2:11002", dir,
                              {"--device", "10.20.30.40", "--http", "8080", "--https", "8443", "--rtsp", "8554"});
    ASSERT_TRUE(first && second);
    LogCapture log;
    boost::asio::io_context io;
    Z4DDNS ddns(io);
    Answer a;
    ASSERT_TRUE(ddns.Query("00166C0A0B0C", a.address, a.http, a.https, a.rtsp, {}, 0));
    EXPECT_EQ(a.address, "10.20.30.40");
    EXPECT_EQ(a.http, 8080);
    EXPECT_EQ(a.https, 8443);
    EXPECT_EQ(a.rtsp, 8554);
    const std::string text = log.text();
    EXPECT_NE(text.find("DDNS Server address: 127.0.0.1:11002"), std::string::npos);
    EXPECT_NE(text.find("DDNS Server redirection"), std::string::npos);
    // Each server got one request of 25 bytes.
    EXPECT_EQ(ReadFile(dir.file("requests-127.0.0.1.txt")).size(), 51u);
    EXPECT_EQ(ReadFile(dir.file("requests-127.0.0.2.txt")).size(), 51u);
}

TEST(Z4DDNS, BadAnswersFailWithTheirLine)
{
    RUN_IN_PRIVATE_NETWORK();
    ServiceSettings settings("");
    Z4DDNS::SetExchangeTimeout(300ms);
    struct Case
    {
        std::vector<std::string> args;
        const char* server;
        const char* line;
    };
    const Case cases[] = {
        {{"--mode", "short"}, "127.0.0.1:11002", "Received data decrypt length error"},
        {{"--mode", "overlong"}, "127.0.0.1:11002", "Received data decrypt length error"},
        {{"--result", "1"}, "127.0.0.1:11002", nullptr},
        {{"--mode", "silent"}, "127.0.0.1:11002", "DDNS server read failed("},
        // Names the server just asked on 11002: the answer, no redirection.
        {{}, "127.0.0.1:11002", nullptr},
    };
    for (const auto& c : cases) {
        TempDir dir;
        auto peer = PartnerPeer("127.0.0.1", 11002, c.server, dir, c.args);
        ASSERT_TRUE(peer);
        LogCapture log;
        const Answer a = Ask("127.0.0.1", 11002);
        if (c.line) {
            EXPECT_FALSE(a.found) << c.line;
            EXPECT_NE(log.text().find(c.line), std::string::npos) << log.text();
        } else if (c.args.empty()) {
            EXPECT_TRUE(a.found);
        } else {
            EXPECT_FALSE(a.found);
            EXPECT_EQ(log.text().find("error"), std::string::npos) << log.text();
        }
        EXPECT_EQ(a.found ? "10.20.30.40" : "unset", a.address);
    }
}

TEST(Z4DDNS, RedirectionLoopEndsAfterTheLimit)
{
    RUN_IN_PRIVATE_NETWORK();
    ServiceSettings settings("");
    TempDir dir;
    // Names itself on another port: always a redirection, to itself.
    std::vector<std::string> argv{"python3", PeerScript("z4_ddns_peer.py"), "--port", "11003", "--key", kKeyHex,
                                  "--iv", kIvHex, "--server", "127.0.0.1:11003", "--record",
                                  dir.file("requests.txt")};
    ChildProcess peer(argv, dir.file("peer.log"));
    ASSERT_TRUE(WaitForPort("127.0.0.1", 11003, 15s));
    LogCapture log;
    const Answer a = Ask("127.0.0.1", 11003);
    EXPECT_FALSE(a.found);
    EXPECT_NE(log.text().find("DDNS Server redirection limit (5) reached"), std::string::npos);
    // The first question and five redirections.
    const std::string requests = ReadFile(dir.file("requests.txt"));
    EXPECT_EQ(std::count(requests.begin(), requests.end(), '\n'), 6);
}

TEST(Z4DDNS, InvalidMacRaisesBeforeAnyNetwork)
{
    ServiceSettings settings("127.0.0.1");
    boost::asio::io_context io;
    Z4DDNS ddns(io);
    Answer a;
    EXPECT_THROW(ddns.Query("00:16:6C:0A:0B:0C", a.address, a.http, a.https, a.rtsp, {}, 0), std::invalid_argument);
}
