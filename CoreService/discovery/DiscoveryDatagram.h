#pragma once

// The maker's UDP discovery protocol: fixed-size datagrams, byte 0 the
// message type, texts in fixed fields ended by a zero byte, 16-bit values
// little-endian. Builders fill a zero-filled frame; parsers read only within
// the bytes actually received, so a short or hostile datagram can neither
// crash the reader nor leak bytes of an earlier datagram into a record.

#include <Records/DiscoveryDeviceInfo.h>
#include <Records/IpSettingResult.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Core::Discovery {

using Frame = std::vector<std::uint8_t>;

inline constexpr std::size_t kFrameSize = 334;
inline constexpr std::size_t kIpv6FrameSize = 374;
inline constexpr std::size_t kPasswordFrameSize = 562;
inline constexpr std::size_t kReceiveBufferSize = 4096;

enum MessageType : std::uint8_t {
    DiscoveryRequest = 6,
    IpSettingRequest = 7,
    RsaKeyRequest = 8,
    PasswordRequest = 9,
    DiscoveryReply = 12,
    RsaKeyReply = 13,
    IpSettingReport = 22,
    IpSettingReportAlt = 23,
    PasswordRefused = 24,
    PasswordApplied = 25,
    IpSettingAuthFailed = 33,
    IpSettingInvalid = 77,
};

// Devices that predate the acceptance bits answer with this model name.
inline constexpr const char* kLegacyModelName = "MVX-N04";
inline constexpr const char* kManufacturer = "Taldor Radovo";

// The text of a field: from its first byte to the first zero byte, never
// past the field's end nor past the received length.
std::string ReadText(const std::uint8_t* data, std::size_t length, std::size_t offset, std::size_t width);
int ReadUint16(const std::uint8_t* data, std::size_t length, std::size_t offset);

Frame MakeDiscoveryRequest();
Frame MakeIpv6DiscoveryRequest();

enum class ReplyRejection { None, Length, Type, Acceptance, Marker, NetworkMode };

// A discovery reply of exactly 334 (IPv6: 374) bytes turned into a record,
// or nothing; `why` says which check refused it.
std::optional<DiscoveryDeviceInfo> ParseDiscoveryReply(const std::uint8_t* data, std::size_t length,
                                                       ReplyRejection* why = nullptr);
std::optional<DiscoveryDeviceInfo> ParseIpv6DiscoveryReply(const std::uint8_t* data, std::size_t length,
                                                           ReplyRejection* why = nullptr);

// The IP-setting request, or nothing when a text does not fit its field
// (refused rather than cut: a cut address or password would set the device
// to something the operator never typed).
std::optional<Frame> MakeIpSettingRequest(const IpSettingResult& setting);

// What an IP-setting reply says. Kind None: not an IP-setting reply.
struct IpSettingReply {
    enum class Kind { None, Report, AuthFailed, Invalid } kind = Kind::None;
    std::string macAddress; // as the datagram carries it (may be empty on refusals)
    IpSettingResult result; // filled for reports
};
IpSettingReply ParseIpSettingReply(const std::uint8_t* data, std::size_t length);

Frame MakeRsaKeyRequest();

// RSA-key reply (type 13, at least 98 bytes) or password-setting reply
// (24/25, at least 20 bytes). Kind None for anything else.
struct PasswordReply {
    enum class Kind { None, Key, Refused, Applied } kind = Kind::None;
    std::string macAddress;
    int keyTag = 0;          // the 16-bit value at 96 of a key reply; carried, not used
    std::string publicKey;   // PEM text of a key reply
};
PasswordReply ParsePasswordReply(const std::uint8_t* data, std::size_t length);

// The 562-byte password-setting request carrying the base64 of the cipher
// bytes, or nothing when the MAC text or the base64 text does not fit.
std::optional<Frame> MakePasswordRequest(const std::string& macAddress, const std::string& cipherBase64);

} // namespace Corvane::Core::Discovery
