#include "DiscoveryDatagram.h"

#include <Crypto/PasswordDigest.h>
#include <Log.h>

#include <algorithm>

namespace Corvane::Core::Discovery {

namespace {

// Field offsets of the IPv4 discovery reply; the IPv6 reply inserts a
// 40-byte address at 85, so every field from 85 on lies 40 bytes later.
struct ReplyLayout {
    std::size_t frameSize;
    std::size_t ipv6Address; // 0: none
    std::size_t shift;       // for the fields from 85 on
};
constexpr ReplyLayout kIpv4Layout{kFrameSize, 0, 0};
constexpr ReplyLayout kIpv6Layout{kIpv6FrameSize, 85, 40};

constexpr std::size_t kMac = 19, kMacWidth = 18;
constexpr std::size_t kIpv4 = 37, kIpv4Width = 16;
constexpr std::size_t kMask = 53, kGateway = 69, kAddressWidth = 16;
constexpr std::size_t kNonce = 85, kNonceWidth = 20;
constexpr std::size_t kReplyFlag = 105;
constexpr std::size_t kShortModel = 109, kShortModelWidth = 11;
constexpr std::size_t kHttpPort = 120, kDevicePort = 122, kNetworkMode = 132;
constexpr std::size_t kLongModel = 293, kLongModelWidth = 32;
constexpr std::size_t kMarker = 325, kFlags = 326, kHttps = 328, kHttpsPort = 330, kAcceptance = 332;
constexpr std::size_t kPasswordReset = 333;
constexpr std::uint8_t kFlagLongModel = 0x04, kFlagEncryption = 0x08, kAcceptAnyModel = 0x08;

constexpr std::size_t kAuth = 85, kAuthWidth = 21, kDigestLength = 20;
constexpr std::size_t kIpSettingHttpPortCopy = 106;

constexpr std::size_t kKeyTag = 96, kKey = 98, kMinKeyReply = 98, kMinPasswordReply = 20;
constexpr std::size_t kPasswordMac = 19, kPasswordMacWidth = 29, kCipherLength = 48, kCipher = 50,
                      kCipherWidth = 512;

bool WriteText(Frame& frame, std::size_t offset, std::size_t width, const std::string& text)
{
    // The field keeps room for the ending zero byte, which the zero-filled
    // frame already holds.
    if (text.size() >= width || offset + width > frame.size())
        return false;
    std::copy(text.begin(), text.end(), frame.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

void WriteUint16(Frame& frame, std::size_t offset, int value)
{
    frame[offset] = static_cast<std::uint8_t>(value & 0xFF);
    frame[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::optional<DiscoveryDeviceInfo> ParseReply(const std::uint8_t* data, std::size_t length, const ReplyLayout& layout,
                                              ReplyRejection* why)
{
    auto refuse = [why](ReplyRejection reason) -> std::optional<DiscoveryDeviceInfo> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (why)
        *why = ReplyRejection::None;
    if (!data || length != layout.frameSize)
        return refuse(ReplyRejection::Length);
    if (data[0] != DiscoveryReply)
        return refuse(ReplyRejection::Type);
    const std::size_t s = layout.shift;
    const std::string shortModel = ReadText(data, length, kShortModel + s, kShortModelWidth);
    if (!(data[kAcceptance + s] & kAcceptAnyModel) && shortModel.rfind(kLegacyModelName, 0) != 0)
        return refuse(ReplyRejection::Acceptance);
    if (data[kMarker + s] != 3)
        return refuse(ReplyRejection::Marker);

    DiscoveryDeviceInfo info;
    const std::uint8_t flags = data[kFlags + s];
    info.networkMode = data[kNetworkMode + s];
    if (info.networkMode > 2) {
        CLOG_WARN(LogTag::Service, layout.ipv6Address ? "DeviceDiscovery::asyncRecvFromIPv6 - Unknown NetworkMode"
                                                      : "DeviceDiscovery::asyncRecvFrom - Unknown NetworkMode");
        return refuse(ReplyRejection::NetworkMode);
    }
    info.ipType = layout.ipv6Address ? 1 : 0;
    info.type = 2;
    info.manufacturer = kManufacturer;
    const std::string longModel =
        (flags & kFlagLongModel) ? ReadText(data, length, kLongModel + s, kLongModelWidth) : std::string();
    info.model = longModel.empty() ? shortModel : longModel;
    info.ipAddress = layout.ipv6Address ? ReadText(data, length, layout.ipv6Address, 40)
                                        : ReadText(data, length, kIpv4, kIpv4Width);
    info.subnetMask = ReadText(data, length, kMask, kAddressWidth);
    info.gateway = ReadText(data, length, kGateway, kAddressWidth);
    info.macAddress = ReadText(data, length, kMac, kMacWidth);
    info.devicePort = ReadUint16(data, length, kDevicePort + s);
    info.httpPort = ReadUint16(data, length, kHttpPort + s);
    info.httpsPort = ReadUint16(data, length, kHttpsPort + s);
    info.isHttps = data[kHttps + s] != 0;
    info.discoveryFlag1 = info.discoveryFlag2 = info.discoveryFlag3 = true;
    info.replyFlag = data[kReplyFlag + s] != 0;
    info.supportPasswordEncryption = (flags & kFlagEncryption) != 0;
    info.passwordReset = info.supportPasswordEncryption && data[kPasswordReset + s] == 1;
    if (info.supportPasswordEncryption)
        info.nonce = ReadText(data, length, kNonce + s, kNonceWidth);
    return info;
}

} // namespace

std::string ReadText(const std::uint8_t* data, std::size_t length, std::size_t offset, std::size_t width)
{
    if (!data || offset >= length)
        return {};
    const std::size_t end = std::min(length, offset + width);
    const auto* begin = data + offset;
    const auto* stop = std::find(begin, data + end, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(stop - begin));
}

int ReadUint16(const std::uint8_t* data, std::size_t length, std::size_t offset)
{
    if (!data || offset + 2 > length)
        return 0;
    return data[offset] | (data[offset + 1] << 8);
}

Frame MakeDiscoveryRequest()
{
    Frame frame(kFrameSize, 0);
    frame[0] = DiscoveryRequest;
    WriteUint16(frame, kFlags, kFlagEncryption);
    return frame;
}

Frame MakeIpv6DiscoveryRequest()
{
    Frame frame(kIpv6FrameSize, 0);
    frame[0] = DiscoveryRequest;
    return frame;
}

std::optional<DiscoveryDeviceInfo> ParseDiscoveryReply(const std::uint8_t* data, std::size_t length,
                                                       ReplyRejection* why)
{
    return ParseReply(data, length, kIpv4Layout, why);
}

std::optional<DiscoveryDeviceInfo> ParseIpv6DiscoveryReply(const std::uint8_t* data, std::size_t length,
                                                           ReplyRejection* why)
{
    return ParseReply(data, length, kIpv6Layout, why);
}

std::optional<Frame> MakeIpSettingRequest(const IpSettingResult& setting)
{
    Frame frame(kFrameSize, 0);
    frame[0] = IpSettingRequest;
    bool fits = WriteText(frame, kMac, kMacWidth, setting.macAddress)
                && WriteText(frame, kIpv4, kIpv4Width, setting.ipAddress)
                && WriteText(frame, kMask, kAddressWidth, setting.subnetMask)
                && WriteText(frame, kGateway, kAddressWidth, setting.gateway);
    if (setting.supportPasswordEncryption) {
        const std::string digest =
            Sha256Hex(setting.id + ":" + setting.password + ":" + setting.nonce).substr(0, kDigestLength);
        fits = fits && WriteText(frame, kAuth, kAuthWidth, digest);
        WriteUint16(frame, kFlags, kFlagEncryption);
    } else {
        fits = fits && WriteText(frame, kAuth, kAuthWidth, setting.password);
    }
    if (!fits)
        return std::nullopt;
    WriteUint16(frame, kIpSettingHttpPortCopy, setting.httpPort);
    WriteUint16(frame, kHttpPort, setting.httpPort);
    WriteUint16(frame, kDevicePort, setting.devicePort);
    frame[kNetworkMode] =
        static_cast<std::uint8_t>(setting.networkMode >= 0 && setting.networkMode <= 2 ? setting.networkMode : 0);
    return frame;
}

IpSettingReply ParseIpSettingReply(const std::uint8_t* data, std::size_t length)
{
    IpSettingReply reply;
    if (!data || length != kFrameSize)
        return reply;
    switch (data[0]) {
    case IpSettingAuthFailed:
        reply.kind = IpSettingReply::Kind::AuthFailed;
        break;
    case IpSettingInvalid:
        reply.kind = IpSettingReply::Kind::Invalid;
        break;
    case IpSettingReport:
    case IpSettingReportAlt:
        reply.kind = IpSettingReply::Kind::Report;
        break;
    default:
        return reply;
    }
    reply.macAddress = ReadText(data, length, kMac, kMacWidth);
    if (reply.kind != IpSettingReply::Kind::Report)
        return reply;
    auto& r = reply.result;
    r.macAddress = reply.macAddress;
    r.ipAddress = ReadText(data, length, kIpv4, kIpv4Width);
    r.subnetMask = ReadText(data, length, kMask, kAddressWidth);
    r.gateway = ReadText(data, length, kGateway, kAddressWidth);
    r.devicePort = ReadUint16(data, length, kDevicePort);
    r.httpPort = ReadUint16(data, length, kHttpPort);
    const int mode = data[kNetworkMode];
    r.networkMode = mode <= 2 ? mode : 0;
    if (data[kFlags] & kFlagEncryption) {
        r.supportPasswordEncryption = true;
        r.nonce = ReadText(data, length, kNonce, kNonceWidth);
    }
    return reply;
}

Frame MakeRsaKeyRequest()
{
    Frame frame(kFrameSize, 0);
    frame[0] = RsaKeyRequest;
    return frame;
}

PasswordReply ParsePasswordReply(const std::uint8_t* data, std::size_t length)
{
    PasswordReply reply;
    if (!data || length == 0)
        return reply;
    if (data[0] == RsaKeyReply && length >= kMinKeyReply) {
        reply.kind = PasswordReply::Kind::Key;
        reply.keyTag = ReadUint16(data, length, kKeyTag);
        reply.publicKey = ReadText(data, length, kKey, length - kKey);
    } else if ((data[0] == PasswordRefused || data[0] == PasswordApplied) && length >= kMinPasswordReply) {
        reply.kind = data[0] == PasswordApplied ? PasswordReply::Kind::Applied : PasswordReply::Kind::Refused;
    } else {
        return reply;
    }
    // The MAC text runs to a zero byte; it is bounded by the datagram (and,
    // for a key reply, by the key tag that follows it).
    const std::size_t macEnd = reply.kind == PasswordReply::Kind::Key ? kKeyTag : length;
    reply.macAddress = ReadText(data, std::min(length, macEnd), kPasswordMac, macEnd - kPasswordMac);
    return reply;
}

std::optional<Frame> MakePasswordRequest(const std::string& macAddress, const std::string& cipherBase64)
{
    Frame frame(kPasswordFrameSize, 0);
    frame[0] = PasswordRequest;
    if (!WriteText(frame, kPasswordMac, kPasswordMacWidth, macAddress)
        || !WriteText(frame, kCipher, kCipherWidth, cipherBase64))
        return std::nullopt;
    WriteUint16(frame, kCipherLength, static_cast<int>(cipherBase64.size()));
    return frame;
}

} // namespace Corvane::Core::Discovery
