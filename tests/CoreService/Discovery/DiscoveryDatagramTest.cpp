// The discovery protocol's datagrams byte by byte: which replies are taken,
// what a record holds, the IP-setting and password requests we send, and
// that no reply is read beyond the bytes received.

#include <discovery/DiscoveryDatagram.h>

#include <Crypto/PasswordDigest.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Core::Discovery;

namespace {

void Put(Frame& f, std::size_t offset, const std::string& text)
{
    std::memcpy(f.data() + offset, text.data(), text.size());
}

// A valid IPv4 discovery reply: type 12, marker 3, any model accepted,
// password encryption with a nonce, HTTP port 8080.
Frame Reply()
{
    Frame f(kFrameSize, 0);
    f[0] = 12;
    Put(f, 19, "00:16:6C:AA:BB:CC");
    Put(f, 37, "192.168.1.20");
    Put(f, 53, "255.255.255.0");
    Put(f, 69, "192.168.1.1");
    Put(f, 85, "abcdef");
    f[105] = 1;
    Put(f, 109, "MVX-N04P");
    f[120] = 0x90;
    f[121] = 0x1F;
    f[122] = 0xA0;
    f[123] = 0x0F;
    f[325] = 3;
    f[326] = 0x08;
    f[328] = 1;
    f[330] = 0xBB;
    f[331] = 0x01;
    f[332] = 0x08;
    f[333] = 1;
    return f;
}

Frame Ipv6Reply()
{
    const Frame v4 = Reply();
    Frame f(kIpv6FrameSize, 0);
    std::copy(v4.begin(), v4.begin() + 85, f.begin());
    std::copy(v4.begin() + 85, v4.end(), f.begin() + 125);
    Put(f, 85, "fe80::1");
    return f;
}

} // namespace

TEST(DiscoveryDatagram, RequestsAreZeroFilledWithTheirMarks)
{
    const Frame v4 = MakeDiscoveryRequest();
    ASSERT_EQ(v4.size(), 334u);
    EXPECT_EQ(v4[0], 6);
    EXPECT_EQ(v4[326], 0x08);
    EXPECT_EQ(std::count(v4.begin(), v4.end(), 0), 332);
    const Frame v6 = MakeIpv6DiscoveryRequest();
    ASSERT_EQ(v6.size(), 374u);
    EXPECT_EQ(v6[0], 6);
    EXPECT_EQ(std::count(v6.begin(), v6.end(), 0), 373);
    const Frame key = MakeRsaKeyRequest();
    EXPECT_EQ(key.size(), 334u);
    EXPECT_EQ(key[0], 8);
}

TEST(DiscoveryDatagram, ReplyAcceptanceTable)
{
    struct Case {
        const char* name;
        std::function<void(Frame&)> change;
        std::size_t length;
        ReplyRejection why;
    };
    const Case cases[] = {
        {"valid", [](Frame&) {}, 334, ReplyRejection::None},
        {"333 bytes", [](Frame&) {}, 333, ReplyRejection::Length},
        {"335 bytes", [](Frame& f) { f.push_back(0); }, 335, ReplyRejection::Length},
        {"other type", [](Frame& f) { f[0] = 13; }, 334, ReplyRejection::Type},
        {"marker not 3", [](Frame& f) { f[325] = 2; }, 334, ReplyRejection::Marker},
        {"network mode 3", [](Frame& f) { f[132] = 3; }, 334, ReplyRejection::NetworkMode},
        {"network mode 2 carried", [](Frame& f) { f[132] = 2; }, 334, ReplyRejection::None},
        {"no acceptance bit, other model", [](Frame& f) { f[332] = 0; Put(f, 109, "XYZ-1000"); }, 334,
         ReplyRejection::Acceptance},
        {"no acceptance bit, empty model", [](Frame& f) { f[332] = 0; std::fill(f.begin() + 109, f.begin() + 120, 0); },
         334, ReplyRejection::Acceptance},
        {"no acceptance bit, short model", [](Frame& f) { f[332] = 0; std::fill(f.begin() + 109, f.begin() + 120, 0); Put(f, 109, "MVX-N0"); },
         334, ReplyRejection::Acceptance},
        {"no acceptance bit, legacy model", [](Frame& f) { f[332] = 0; Put(f, 109, "MVX-N04-X"); }, 334,
         ReplyRejection::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f = Reply();
        c.change(f);
        ReplyRejection why = ReplyRejection::Type;
        const auto info = ParseDiscoveryReply(f.data(), c.length, &why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(info.has_value(), c.why == ReplyRejection::None);
    }
}

TEST(DiscoveryDatagram, RecordFieldsAndFlags)
{
    const Frame f = Reply();
    const auto info = ParseDiscoveryReply(f.data(), f.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ipType, 0);
    EXPECT_EQ(info->type, 2);
    EXPECT_EQ(info->manufacturer, "Taldor Radovo");
    EXPECT_EQ(info->model, "MVX-N04P");
    EXPECT_EQ(info->macAddress, "00:16:6C:AA:BB:CC");
    EXPECT_EQ(info->ipAddress, "192.168.1.20");
    EXPECT_EQ(info->subnetMask, "255.255.255.0");
    EXPECT_EQ(info->gateway, "192.168.1.1");
    EXPECT_EQ(info->httpPort, 8080); // 0x90 0x1F
    EXPECT_EQ(info->devicePort, 4000);
    EXPECT_EQ(info->httpsPort, 443);
    EXPECT_TRUE(info->isHttps);
    EXPECT_TRUE(info->replyFlag);
    EXPECT_TRUE(info->discoveryFlag1 && info->discoveryFlag2 && info->discoveryFlag3);
    EXPECT_TRUE(info->supportPasswordEncryption);
    EXPECT_TRUE(info->passwordReset);
    EXPECT_EQ(info->nonce, "abcdef");

    struct FlagCase {
        const char* name;
        std::function<void(Frame&)> change;
        std::function<void(const DiscoveryDeviceInfo&)> check;
    };
    const FlagCase flagCases[] = {
        {"no encryption bit: no reset, no nonce", [](Frame& g) { g[326] = 0; },
         [](const DiscoveryDeviceInfo& i) {
             EXPECT_FALSE(i.passwordReset);
             EXPECT_FALSE(i.supportPasswordEncryption);
             EXPECT_EQ(i.nonce, "");
         }},
        {"long model with its bit", [](Frame& g) { g[326] |= 0x04; Put(g, 293, "MVX-N04P-LONGFORM"); },
         [](const DiscoveryDeviceInfo& i) { EXPECT_EQ(i.model, "MVX-N04P-LONGFORM"); }},
        {"long model bit, empty long model", [](Frame& g) { g[326] |= 0x04; },
         [](const DiscoveryDeviceInfo& i) { EXPECT_EQ(i.model, "MVX-N04P"); }},
        {"long model without its bit", [](Frame& g) { Put(g, 293, "IGNORED"); },
         [](const DiscoveryDeviceInfo& i) { EXPECT_EQ(i.model, "MVX-N04P"); }},
        {"20-byte nonce without zero", [](Frame& g) { Put(g, 85, std::string(20, 'n')); g[105] = 0; },
         [](const DiscoveryDeviceInfo& i) {
             EXPECT_EQ(i.nonce, std::string(20, 'n'));
             EXPECT_FALSE(i.replyFlag);
         }},
        {"11-byte short model without zero", [](Frame& g) { Put(g, 109, "ABCDEFGHIJK"); },
         [](const DiscoveryDeviceInfo& i) { EXPECT_EQ(i.model, "ABCDEFGHIJK"); }},
        {"reset byte not 1", [](Frame& g) { g[333] = 2; },
         [](const DiscoveryDeviceInfo& i) { EXPECT_FALSE(i.passwordReset); }},
    };
    for (const auto& c : flagCases) {
        SCOPED_TRACE(c.name);
        Frame g = Reply();
        c.change(g);
        const auto parsed = ParseDiscoveryReply(g.data(), g.size());
        ASSERT_TRUE(parsed);
        c.check(*parsed);
    }
}

TEST(DiscoveryDatagram, Ipv6ReplyLayout)
{
    const Frame f = Ipv6Reply();
    const auto info = ParseIpv6DiscoveryReply(f.data(), f.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ipType, 1);
    EXPECT_EQ(info->ipAddress, "fe80::1");
    EXPECT_EQ(info->httpPort, 8080);
    EXPECT_EQ(info->httpsPort, 443);
    EXPECT_EQ(info->nonce, "abcdef");
    EXPECT_TRUE(info->passwordReset);
    // A 334-byte reply is no IPv6 reply, and a 374-byte one no IPv4 reply.
    const Frame v4 = Reply();
    EXPECT_FALSE(ParseIpv6DiscoveryReply(v4.data(), v4.size()));
    EXPECT_FALSE(ParseDiscoveryReply(f.data(), f.size()));
}

TEST(DiscoveryDatagram, IpSettingRequestBytes)
{
    IpSettingResult plain;
    plain.networkMode = 0;
    plain.macAddress = "00:16:6C:AA:BB:CC";
    plain.ipAddress = "192.168.1.50";
    plain.subnetMask = "255.255.255.0";
    plain.gateway = "192.168.1.1";
    plain.httpPort = 8080;
    plain.devicePort = 4000;
    plain.id = "admin";
    plain.password = "pass1234";
    auto f = MakeIpSettingRequest(plain);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->size(), 334u);
    EXPECT_EQ((*f)[0], 7);
    EXPECT_EQ(ReadText(f->data(), f->size(), 19, 18), "00:16:6C:AA:BB:CC");
    EXPECT_EQ(ReadText(f->data(), f->size(), 37, 16), "192.168.1.50");
    EXPECT_EQ(ReadText(f->data(), f->size(), 85, 21), "pass1234");
    EXPECT_EQ((*f)[85 + 8], 0);
    EXPECT_EQ((*f)[326], 0);
    EXPECT_EQ((*f)[106], 0x90);
    EXPECT_EQ((*f)[107], 0x1F);
    EXPECT_EQ((*f)[120], 0x90);
    EXPECT_EQ((*f)[121], 0x1F);
    EXPECT_EQ((*f)[122], 0xA0);
    EXPECT_EQ((*f)[123], 0x0F);
    EXPECT_EQ((*f)[132], 0);

    IpSettingResult digest = plain;
    digest.supportPasswordEncryption = true;
    digest.nonce = "n0nce";
    f = MakeIpSettingRequest(digest);
    ASSERT_TRUE(f);
    const std::string expected = Sha256Hex("admin:pass1234:n0nce").substr(0, 20);
    EXPECT_EQ(std::string(f->begin() + 85, f->begin() + 105), expected);
    EXPECT_EQ((*f)[105], 0);
    EXPECT_EQ((*f)[326], 0x08);

    IpSettingResult dhcp = plain;
    dhcp.networkMode = 1;
    dhcp.ipAddress = dhcp.subnetMask = dhcp.gateway = "";
    f = MakeIpSettingRequest(dhcp);
    ASSERT_TRUE(f);
    EXPECT_TRUE(std::all_of(f->begin() + 37, f->begin() + 85, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ((*f)[132], 1);

    IpSettingResult oddMode = plain;
    oddMode.networkMode = 7;
    EXPECT_EQ((*MakeIpSettingRequest(oddMode))[132], 0);

    // Texts that do not fit are refused, never cut or written past their field.
    IpSettingResult longPassword = plain;
    longPassword.password = std::string(21, 'p');
    EXPECT_FALSE(MakeIpSettingRequest(longPassword));
    longPassword.password = std::string(20, 'p');
    EXPECT_TRUE(MakeIpSettingRequest(longPassword));
    IpSettingResult longMac = plain;
    longMac.macAddress = std::string(18, 'm');
    EXPECT_FALSE(MakeIpSettingRequest(longMac));
}

TEST(DiscoveryDatagram, IpSettingReplies)
{
    using Kind = IpSettingReply::Kind;
    struct Case {
        std::uint8_t type;
        std::size_t length;
        Kind kind;
    };
    const Case cases[] = {{22, 334, Kind::Report}, {23, 334, Kind::Report}, {33, 334, Kind::AuthFailed},
                          {77, 334, Kind::Invalid}, {22, 333, Kind::None},   {12, 334, Kind::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        Frame f = Reply();
        f[0] = c.type;
        f[132] = 1;
        const auto reply = ParseIpSettingReply(f.data(), c.length);
        EXPECT_EQ(reply.kind, c.kind);
        if (c.kind == Kind::Report) {
            EXPECT_EQ(reply.result.macAddress, "00:16:6C:AA:BB:CC");
            EXPECT_EQ(reply.result.ipAddress, "192.168.1.20");
            EXPECT_EQ(reply.result.httpPort, 8080);
            EXPECT_EQ(reply.result.devicePort, 4000);
            EXPECT_EQ(reply.result.networkMode, 1);
            EXPECT_TRUE(reply.result.supportPasswordEncryption);
            EXPECT_EQ(reply.result.nonce, "abcdef");
        }
    }
}

TEST(DiscoveryDatagram, PasswordRepliesStayWithinTheDatagram)
{
    using Kind = PasswordReply::Kind;
    Frame key(98, 0);
    key[0] = 13;
    Put(key, 19, "00:16:6C:AA:BB:CC");
    key[96] = 7;
    const std::string pem = "-----BEGIN RSA PUBLIC KEY-----\nABC\n-----END RSA PUBLIC KEY-----\n";
    key.insert(key.end(), pem.begin(), pem.end()); // no zero byte at the end
    auto reply = ParsePasswordReply(key.data(), key.size());
    EXPECT_EQ(reply.kind, Kind::Key);
    EXPECT_EQ(reply.macAddress, "00:16:6C:AA:BB:CC");
    EXPECT_EQ(reply.keyTag, 7);
    EXPECT_EQ(reply.publicKey, pem);
    // A key reply shorter than 98 bytes is refused: the key would start past it.
    EXPECT_EQ(ParsePasswordReply(key.data(), 97).kind, Kind::None);

    Frame answer(334, 0);
    answer[0] = 25;
    Put(answer, 19, "00:16:6C:AA:BB:CC");
    EXPECT_EQ(ParsePasswordReply(answer.data(), answer.size()).kind, Kind::Applied);
    answer[0] = 24;
    EXPECT_EQ(ParsePasswordReply(answer.data(), 20).kind, Kind::Refused);
    EXPECT_EQ(ParsePasswordReply(answer.data(), 20).macAddress, "0"); // cut at the datagram's end
    EXPECT_EQ(ParsePasswordReply(answer.data(), 19).kind, Kind::None);
}

TEST(DiscoveryDatagram, PasswordRequestLayout)
{
    const std::string cipher(344, 'Q');
    auto f = MakePasswordRequest("00:16:6C:AA:BB:CC", cipher);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->size(), 562u);
    EXPECT_EQ((*f)[0], 9);
    EXPECT_EQ(ReadText(f->data(), f->size(), 19, 29), "00:16:6C:AA:BB:CC");
    EXPECT_EQ((*f)[48] | ((*f)[49] << 8), 344);
    EXPECT_EQ(ReadText(f->data(), f->size(), 50, 512), cipher);
    EXPECT_FALSE(MakePasswordRequest(std::string(29, 'm'), cipher));
    EXPECT_FALSE(MakePasswordRequest("00:16:6C:AA:BB:CC", std::string(512, 'Q')));
}

// Random bytes of every length near the frame sizes never crash a parser
// (the sanitizers watch the reads).
TEST(DiscoveryDatagram, RandomBytesOfAnyLength)
{
    std::mt19937 random(7);
    for (std::size_t length = 0; length < 600; ++length) {
        Frame f(length);
        for (auto& b : f)
            b = static_cast<std::uint8_t>(random());
        for (std::uint8_t type : {12, 13, 22, 24, 25, 33}) {
            if (length > 0)
                f[0] = type;
            ParseDiscoveryReply(f.data(), f.size());
            ParseIpv6DiscoveryReply(f.data(), f.size());
            ParseIpSettingReply(f.data(), f.size());
            ParsePasswordReply(f.data(), f.size());
        }
    }
    SUCCEED();
}
