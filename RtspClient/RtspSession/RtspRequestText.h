#pragma once

// Text of the requests the RTSP session sends and the reading of reply
// headers: pure functions, so every byte can be checked without a network.

#include "RtspTypes.h"
#include "Sdp/SdpMedia.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Corvane::Rtsp {

inline constexpr const char* kDefaultUserAgent = "Corvane viewer";
// Feature tag of the audio back channel (Require header).
inline constexpr const char* kBackChannelTag = "www.onvif.org/ver20/backchannel";
inline constexpr const char* kReplayTag = "onvif-replay";
inline constexpr const char* kReplayTimezoneTag = "oskarin-replay-timezone";

// Request line, CSeq, optional Authorization, User-Agent, extra lines, blank line.
std::string FormatRtspRequest(const std::string& method, const std::string& url, uint8_t cseq,
                              const std::optional<std::string>& authorization,
                              const std::string& userAgent, const std::string& extraHeaders);

struct ParsedUrl {
    std::string ip; // an IPv6 address keeps its brackets
    uint16_t port = 0;
    std::string path;
};
// Host, port and path of an "rtsp://" URL; false when there is no host part
// or the host has a bracket without its partner ("rtsp://a[b").
bool ParseRtspUrl(const std::string& url, uint16_t defaultPort, ParsedUrl& out);

// The URL with any credentials ("user:password@") removed, for logging.
std::string RedactUrl(const std::string& url);

// Playback times and speeds as requests write them.
std::string FormatClockTime(int64_t secondsSince1970);
std::string FormatScale(float scale);

std::string DescribeHeaders(int streamMode);
std::string TransportUdpLine(bool multicast, int rtpPort, int rtcpPort);
std::string TransportInterleavedLine(int rtpChannel, int rtcpChannel);
std::string SetupHeaders(int streamMode, const std::string& transportLine, const std::string& sessionId);
std::string PlayHeaders(int streamMode, const std::string& sessionId, const std::optional<PlayParam>& param);
std::string QuickPlayHeaders(int streamMode, const std::string& sessionId, const std::optional<PlayParam>& param,
                             const SetupParam& setup);
std::string PauseTeardownHeaders(int streamMode, const std::string& sessionId);
std::string GetParameterHeaders(const std::string& sessionId);

// Reads a Session header value: the id and, with exactly one ";timeout="
// part, a time-out that can only lower `timeoutSec`.
void ReadSessionValue(const std::string& value, std::string& sessionId, unsigned& timeoutSec);

// GET_PARAMETER interval for a session time-out (0: no keep-alive).
unsigned KeepAliveIntervalSec(unsigned timeoutSec);

struct TransportValue {
    bool multicast = false;
    std::optional<std::string> serverPort, port, clientPort, interleaved, destination, ttl;
};
TransportValue ParseTransportValue(const std::string& value);

// Where a multicast media is received and what it is joined with.
struct MulticastTarget {
    std::string group;
    uint16_t rtpPort = 0;
    uint16_t rtcpPort = 0;
    int ttl = 0; // 0: neither the reply nor the SDP named one
};
// The SETUP reply's destination, port pair and ttl decide; the SDP's
// connection address, port and ttl only fill what the reply leaves out (some
// servers announce port 0 in the SDP and give the real pair only in the
// reply). Without any port the ports bound so far stay. No group known at
// all gives nullopt.
std::optional<MulticastTarget> ResolveMulticastTarget(const TransportValue& reply, const SdpMedia& sdp,
                                                      uint16_t boundRtpPort, uint16_t boundRtcpPort);
// "a-b" gives (a, b), "a" gives (a, a); false when no number can be read.
bool ParsePortPair(const std::string& text, uint16_t& first, uint16_t& second);
// "a-b" with both numbers present.
bool ParseChannelPair(const std::string& text, int& first, int& second);

// URL rules of the session.
std::string NormaliseBaseUrl(const std::string& url);
std::string ControlUrl(const std::string& control, const std::string& contentBase, const std::string& baseUrl);
std::string AggregateUrl(const std::string& contentBase, const std::string& baseUrl, int streamMode);
bool IsCameraPlaybackUrl(const std::string& baseUrl);
uint16_t DefaultPortFor(int transportMethod);

} // namespace Corvane::Rtsp
