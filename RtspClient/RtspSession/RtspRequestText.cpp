/*
 * Builds the request text of an RTSP client and takes apart URLs and the values of reply headers.
 * FormatRtspRequest wraps header lines that other functions compose for the stream mode; these
 * lines bring their own line ends, and the closing blank line is added only there. In the other
 * direction, values are cut at their separators by the local helpers, converted to numbers and
 * checked against their ranges. ResolveMulticastTarget then combines a parsed Transport value with
 * the SDP. No state is kept between calls.
 */
#include "RtspRequestText.h"

#include "Log.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <sstream>
#include <vector>

namespace Corvane::Rtsp {

namespace {

constexpr const char* kRtspRequestTextTag = "[RTSP-SOCK] ";

std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// `prefix` must already be lower case, as only `s` is converted.
bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

// Split at any of `seps`; empty pieces dropped.
std::vector<std::string> SplitDropEmpty(const std::string& s, const std::string& seps)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (seps.find(c) != std::string::npos) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece has no separator behind it to trigger the push in the loop.
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Split at "/", a run of "/" counting as one separator; a leading empty
// piece (text starting with "/") is kept so that the first piece is the host
// part or the port part.
std::vector<std::string> SplitPath(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    std::string cur;
    bool any = false;
    while (i < s.size()) {
        if (s[i] == '/') {
            out.push_back(cur);
            cur.clear();
            while (i < s.size() && s[i] == '/')
                ++i;
            any = true;
            continue;
        }
        cur += s[i++];
    }
    if (!cur.empty() || !any)
        out.push_back(cur);
    // "host//a/" becomes "host", "a" and "/a" becomes "", "a", while "" and "/" give no pieces at
    // all.
    if (out.size() == 1 && out[0].empty())
        out.clear();
    return out;
}

// The result has at least one piece, so callers may read the first without a check; "a;" gives "a"
// and "".
std::vector<std::string> SplitKeepEmpty(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = s.find(sep, start);
        out.push_back(s.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos)
            break;
        start = pos + 1;
    }
    return out;
}

// On failure `port` keeps its value; callers rely on this to leave a default in place.
bool ParsePort(const std::string& text, uint16_t& port)
{
    std::string t = Trim(text);
    // Five digits cannot overflow `unsigned`; 70000 gets past this test and is refused by the
    // range check below.
    if (t.empty() || t.size() > 5)
        return false;
    unsigned v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 65535)
        return false;
    port = static_cast<uint16_t>(v);
    return true;
}

bool ParseInt(const std::string& text, long long& out)
{
    std::string t = Trim(text);
    // At most 18 characters, sign included, so the sum stays within long long.
    if (t.empty() || t.size() > 18)
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    // A sign alone is not a number.
    if (i == t.size())
        return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        v = v * 10 + (t[i] - '0');
    }
    out = negative ? -v : v;
    return true;
}

// Declared ahead of its definition in the second unnamed namespace below, which is the same
// namespace within one source file.
std::string PlayModeLines(int streamMode, const PlayParam& p);

} // namespace

// `extraHeaders` must be empty or end in a line break, because the blank line that closes the
// header is appended straight behind it.
std::string FormatRtspRequest(const std::string& method, const std::string& url, uint8_t cseq,
                              const std::optional<std::string>& authorization, const std::string& userAgent,
                              const std::string& extraHeaders)
{
    std::string out;
    out.reserve(128 + url.size() + extraHeaders.size() + (authorization ? authorization->size() : 0));
    out += method;
    out += ' ';
    out += url;
    out += " RTSP/1.0\r\nCSeq: ";
    out += std::to_string(cseq);
    out += "\r\n";
    // An absent value leaves the line out, whereas an empty string would still write it.
    if (authorization) {
        out += "Authorization: ";
        out += *authorization;
        out += "\r\n";
    }
    out += "User-Agent: ";
    out += userAgent;
    out += "\r\n";
    out += extraHeaders;
    out += "\r\n";
    return out;
}

bool ParseRtspUrl(const std::string& url, uint16_t defaultPort, ParsedUrl& out)
{
    out.port = defaultPort;
    std::string copy = url;
    {
        std::size_t pos = Lower(copy).find("rtsp://");
        if (pos != std::string::npos)
            copy.erase(pos, 7);
    }
    auto bracketPieces = SplitDropEmpty(copy, "[]");
    // Two pieces around a bracket pair that is really there ("a[b" and
    // "a]b" also split in two) mean a bracketed IPv6 host.
    const std::string bracketed = bracketPieces.size() == 2 ? "[" + bracketPieces[0] + "]" : std::string();
    const std::size_t bracketAt = bracketed.empty() ? std::string::npos : copy.find(bracketed);
    if (bracketAt != std::string::npos) {
        out.ip = bracketed;
        std::string rest = copy;
        rest.erase(bracketAt, out.ip.size());
        // "[fe80::1]:8554/live" leaves ":8554/live", which splits into "8554" and "live". The
        // first piece is a port only if the rest begins with a colon; for "/live" it would be part
        // of the path.
        auto ports = SplitDropEmpty(rest, ":/");
        CLOG_DEBUG(kRtspRequestTextTag, "ports size : {}", ports.size());
        if (!rest.empty() && rest[0] == ':' && !ports.empty()) {
            bool hasDigit = std::any_of(ports[0].begin(), ports[0].end(),
                                        [](unsigned char c) { return std::isdigit(c); });
            uint16_t port = defaultPort;
            if (hasDigit && ParsePort(ports[0], port))
                out.port = port;
            else if (!hasDigit)
                CLOG_ERROR(kRtspRequestTextTag, "Invalid retPort {}", ports[0]);
        }
        // The first piece is the port part or empty, so the path starts at index 1. Runs of
        // slashes shrink to one.
        auto pieces = SplitPath(rest);
        for (std::size_t i = 1; i < pieces.size(); ++i)
            out.path += "/" + pieces[i];
        CLOG_DEBUG(kRtspRequestTextTag, "retPort {}", out.port);
    } else {
        auto pieces = SplitPath(copy);
        if (pieces.empty() || pieces[0].empty())
            return false;
        if (pieces[0].find_first_of("[]") != std::string::npos) {
            // Not an address a connection could be made to: refused here
            // with a clear error rather than failing later at connect.
            CLOG_ERROR(kRtspRequestTextTag, "Unmatched bracket in the host of RTSP URL {}", RedactUrl(url));
            return false;
        }
        for (std::size_t i = 1; i < pieces.size(); ++i)
            out.path += "/" + pieces[i];
        auto hostPort = SplitKeepEmpty(pieces[0], ':');
        out.ip = hostPort[0];
        if (hostPort.size() >= 2) {
            uint16_t port = defaultPort;
            // An unreadable port such as "abc" or "70000" does not fail the URL; the default
            // stays.
            if (ParsePort(hostPort[1], port))
                out.port = port;
        }
        // Catches text such as ":554/live", which has a port but no host.
        if (out.ip.empty())
            return false;
    }
    CLOG_DEBUG(kRtspRequestTextTag, "Source Url : {}  retIp : {}", RedactUrl(url), out.ip);
    return true;
}

std::string RedactUrl(const std::string& url)
{
    std::size_t scheme = url.find("://");
    std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t hostEnd = url.find('/', hostStart);
    std::size_t at = url.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return url;
    return url.substr(0, hostStart) + url.substr(at + 1);
}

std::string FormatClockTime(int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // time_t may be narrower than 64 bits, gmtime_r may fail, and a year outside 0 to 9999 would
    // not suit the four-digit field.
    if (static_cast<int64_t>(t) != seconds || gmtime_r(&t, &tm) == nullptr || tm.tm_year + 1900 > 9999
        || tm.tm_year + 1900 < 0) {
        CLOG_ERROR("[RTSP-SESS] ", "BAD TIME_T VALUE, USE 1970 TIME");
        return "1970-01-01T12:00:00Z";
    }
    char text[32];
    // UTC without separators: 86400 becomes "19700102T000000Z".
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string FormatScale(float scale)
{
    // The largest float has 39 digits before the point, so sign, three decimals and terminator
    // fit. 0.5 is written as "0.500".
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(scale));
    return text;
}

std::string DescribeHeaders(int streamMode)
{
    std::string out;
    // Under ONVIF a server describes the back channel only to a client that sends this tag, so it
    // is needed before any SETUP.
    if (streamMode == StreamBackChannel)
        out += std::string("Require: ") + kBackChannelTag + "\r\n";
    out += "Accept: application/sdp\r\n";
    return out;
}

// Ports 5000 and 5001 give "Transport: RTP/AVP;unicast;client_port=5000-5001".
std::string TransportUdpLine(bool multicast, int rtpPort, int rtcpPort)
{
    return std::string("Transport: RTP/AVP;") + (multicast ? "multicast;" : "unicast;") + "client_port="
           + std::to_string(rtpPort) + "-" + std::to_string(rtcpPort) + "\r\n";
}

// Channels 0 and 1 give "interleaved=0-1". RtspMessageReader reads the channel of a frame from a
// single byte, so larger numbers than 255 could not come back.
std::string TransportInterleavedLine(int rtpChannel, int rtcpChannel)
{
    return "Transport: RTP/AVP/TCP;unicast;interleaved=" + std::to_string(rtpChannel) + "-"
           + std::to_string(rtcpChannel) + "\r\n";
}

// Without an id there is no Session line, so callers may pass an empty string before the server
// has assigned one.
static std::string SessionLine(const std::string& sessionId)
{
    return sessionId.empty() ? std::string() : "Session: " + sessionId + "\r\n";
}

// `transportLine` has to bring its own line end, as the two Transport functions above provide.
// Camera playback names kReplayTimezoneTag here but kReplayTag in PlayModeLines, so its tag
// differs between the two requests.
std::string SetupHeaders(int streamMode, const std::string& transportLine, const std::string& sessionId)
{
    std::string out = transportLine;
    if (streamMode == StreamBackChannel)
        out += std::string("Require: ") + kBackChannelTag + "\r\n";
    else if (streamMode == StreamCameraPlayback)
        out += std::string("Require: ") + kReplayTimezoneTag + "\r\n";
    else if (streamMode == StreamRecorderPlayback)
        out += std::string("Require: ") + kReplayTag + "\r\n";
    out += SessionLine(sessionId);
    return out;
}

namespace {

// A start of 0 means that none was given: the range then runs from npt 0 and endTime is not used.
// Start 86400 with end 0 gives "Range: clock=19700102T000000Z-", which leaves the end open.
std::string RangeLine(const PlayParam& p)
{
    if (p.startTime != 0) {
        std::string out = "Range: clock=" + FormatClockTime(p.startTime) + "-";
        if (p.endTime != 0)
            out += FormatClockTime(p.endTime);
        return out + "\r\n";
    }
    return "Range: npt=0.000-\r\n";
}

std::string RateControlLines(int streamMode, const PlayParam& p)
{
    std::string out;
    if (p.rateControl) {
        out += "Rate-Control: yes\r\n";
        // Floats of this size lie about 0.008 apart, so the tolerance amounts to an exact match.
        // Plus and minus 100000 are markers for a signed zero in recorder playback only; in
        // another mode the number itself is written, as "100000.000".
        if (streamMode == StreamRecorderPlayback && std::fabs(p.scale - 100000.0f) < 1e-5f)
            out += "Scale: +0.0\r\n";
        else if (streamMode == StreamRecorderPlayback && std::fabs(p.scale + 100000.0f) < 1e-5f)
            out += "Scale: -0.0\r\n";
        else
            out += "Scale: " + FormatScale(p.scale) + "\r\n";
    } else {
        out += "Rate-Control: no\r\n";
        // Without rate control only the direction counts: 4 gives 1.0, -4 gives -1.0, and 0 writes
        // no Scale line.
        if (p.scale > 0)
            out += "Scale: 1.0\r\n";
        else if (p.scale < 0)
            out += "Scale: -1.0\r\n";
    }
    return out;
}

// `p` matters only to the two playback modes. Live has a fixed range, and an unknown mode adds
// nothing.
std::string PlayModeLines(int streamMode, const PlayParam& p)
{
    std::string out;
    switch (streamMode) {
    case StreamLive:
        out += "Range: npt=0.000-\r\n";
        break;
    case StreamBackChannel:
        out += std::string("Require: ") + kBackChannelTag + "\r\n";
        break;
    case StreamCameraPlayback:
        out += std::string("Require: ") + kReplayTag + "\r\n";
        out += RangeLine(p);
        out += "Scale: " + FormatScale(p.scale) + "\r\n";
        out += RateControlLines(streamMode, p);
        if (p.immediate)
            out += "Immediate: yes\r\n";
        break;
    case StreamRecorderPlayback:
        out += std::string("Require: ") + kReplayTag + "\r\n";
        out += RangeLine(p);
        out += RateControlLines(streamMode, p);
        if (p.immediate)
            out += "Immediate: yes\r\n";
        break;
    default:
        break;
    }
    return out;
}

} // namespace

// Without `param` a default-constructed PlayParam stands in, so the playback modes still get their
// range and rate lines.
std::string PlayHeaders(int streamMode, const std::string& sessionId, const std::optional<PlayParam>& param)
{
    return SessionLine(sessionId) + PlayModeLines(streamMode, param.value_or(PlayParam{}));
}

// Extends the text of PlayHeaders, so a change there also alters this request.
std::string QuickPlayHeaders(int streamMode, const std::string& sessionId, const std::optional<PlayParam>& param,
                             const SetupParam& setup)
{
    std::string out = PlayHeaders(streamMode, sessionId, param);
    std::string media;
    // The slash goes in front of each name but the first, so video and metadata give
    // "video/metadata".
    auto add = [&media](const char* name) {
        if (!media.empty())
            media += "/";
        media += name;
    };
    if (setup.video)
        add("video");
    if (setup.audio)
        add("audio");
    if (setup.metadata)
        add("metadata");
    out += "Media-Type: " + media + "\r\n";
    out += "Accept: application/sdp\r\n";
    return out;
}

// Only the back channel repeats its Require line here; the replay modes send just their session.
std::string PauseTeardownHeaders(int streamMode, const std::string& sessionId)
{
    std::string out = SessionLine(sessionId);
    if (streamMode == StreamBackChannel)
        out += std::string("Require: ") + kBackChannelTag + "\r\n";
    return out;
}

std::string GetParameterHeaders(const std::string& sessionId)
{
    return SessionLine(sessionId);
}

void ReadSessionValue(const std::string& value, std::string& sessionId, unsigned& timeoutSec)
{
    auto parts = SplitKeepEmpty(value, ';');
    // Anything but exactly two parts is taken whole as the id, "abc" as well as "a;b;c", and the
    // time-out stays.
    if (parts.size() != 2) {
        sessionId = value;
        return;
    }
    sessionId = parts[0];
    std::string second = Trim(parts[1]);
    // With some other parameter the id has already been stored and only the time-out is left
    // alone.
    if (second.rfind("timeout=", 0) != 0)
        return;
    std::string rest = Trim(second.substr(8));
    // "timeout=" with nothing behind it counts as 20 seconds.
    long long v = 20;
    if (!rest.empty() && !ParseInt(rest, v))
        return; // not a number: the time-out stays
    // Compared as unsigned, so a negative value never lowers the time-out.
    unsigned server = static_cast<unsigned>(v);
    if (v < 0 || v > 0xFFFFFFFFLL)
        server = v < 0 ? static_cast<unsigned>(static_cast<int>(v)) : 0xFFFFFFFFu;
    // With 60 in force, "8F2;timeout=30" lowers it to 30, while a value of 90 leaves 60.
    timeoutSec = std::min(timeoutSec, server);
}

unsigned KeepAliveIntervalSec(unsigned timeoutSec)
{
    if (timeoutSec == 0)
        return 0;
    // 60 gives 30 and 6 gives 3. From 1 to 5 the interval is one second; halving 1 would round
    // down to 0, which means no keep-alive.
    return timeoutSec > 5 ? timeoutSec / 2 : 1;
}

// Parts that match nothing, such as "RTP/AVP", are passed over. With neither "unicast" nor
// "multicast" present the result is unicast.
TransportValue ParseTransportValue(const std::string& value)
{
    TransportValue t;
    for (const auto& part : SplitKeepEmpty(value, ';')) {
        auto take = [&part](const char* prefix, std::optional<std::string>& field) {
            std::size_t n = std::char_traits<char>::length(prefix);
            // Compared at the start of the part, so "server_port=" is not mistaken for "port=". A
            // part shorter than the prefix simply fails to match.
            if (part.compare(0, n, prefix) == 0) {
                field = part.substr(n);
                return true;
            }
            return false;
        };
        // The calls to take store the value as they test it, and the chain ends at the first
        // match; the last branch therefore has nothing left to do.
        if (part == "unicast")
            t.multicast = false;
        else if (part == "multicast")
            t.multicast = true;
        else if (take("server_port=", t.serverPort) || take("port=", t.port) || take("client_port=", t.clientPort)
                 || take("interleaved=", t.interleaved) || take("destination=", t.destination)
                 || take("ttl=", t.ttl)) {
        }
    }
    return t;
}

// Both numbers go to locals first, so "5000-x" changes neither output. ResolveMulticastTarget
// depends on that.
bool ParsePortPair(const std::string& text, uint16_t& first, uint16_t& second)
{
    auto parts = SplitKeepEmpty(text, '-');
    uint16_t a = 0, b = 0;
    if (!ParsePort(parts[0], a))
        return false;
    if (parts.size() >= 2) {
        if (!ParsePort(parts[1], b))
            return false;
    } else {
        b = a;
    }
    first = a;
    second = b;
    return true;
}

std::optional<MulticastTarget> ResolveMulticastTarget(const TransportValue& reply, const SdpMedia& sdp,
                                                      uint16_t boundRtpPort, uint16_t boundRtcpPort)
{
    MulticastTarget target;
    // A blank destination counts as missing.
    if (reply.destination && !Trim(*reply.destination).empty()) {
        target.group = Trim(*reply.destination);
    } else {
        // The SDP's connection address counts only when it is a group:
        // "0.0.0.0" or the server's own address cannot be joined.
        boost::system::error_code ec;
        // Text that is not an address, such as a host name, is reported through `ec` instead of an
        // exception.
        auto address = boost::asio::ip::make_address(sdp.connectionAddress, ec);
        if (ec || !address.is_multicast())
            return std::nullopt;
        target.group = sdp.connectionAddress;
    }
    target.rtpPort = boundRtpPort;
    target.rtcpPort = boundRtcpPort;
    // The condition itself fills in the pair, hence the empty branch. If the text cannot be read,
    // the bound ports are still in place and the SDP is tried next.
    if (reply.port && ParsePortPair(Trim(*reply.port), target.rtpPort, target.rtcpPort)) {
    } else if (sdp.port != 0) {
        target.rtpPort = sdp.port;
        // RTCP takes the following port, 49171 for 49170, unless both share one port or 65535 + 1
        // would wrap to 0.
        target.rtcpPort = sdp.rtcpMux || sdp.port == 65535 ? sdp.port : static_cast<uint16_t>(sdp.port + 1);
    } else if (reply.clientPort) {
        // The result can be ignored, because a failed parse leaves the bound ports as they are.
        ParsePortPair(Trim(*reply.clientPort), target.rtpPort, target.rtcpPort);
    }
    long long ttl = 0;
    // A TTL that is unreadable or outside 1 to 255 is treated like a missing one, so the SDP's
    // value gets its turn; if that is unusable too, ttl stays 0.
    if (reply.ttl && ParseInt(Trim(*reply.ttl), ttl) && ttl >= 1 && ttl <= 255)
        target.ttl = static_cast<int>(ttl);
    else if (sdp.connectionTtl >= 1 && sdp.connectionTtl <= 255)
        target.ttl = sdp.connectionTtl;
    return target;
}

// A single number is refused here, unlike in ParsePortPair. "0-1" gives 0 and 1, and the outputs
// are written only when both numbers are in range.
bool ParseChannelPair(const std::string& text, int& first, int& second)
{
    auto parts = SplitKeepEmpty(text, '-');
    if (parts.size() < 2)
        return false;
    long long a = 0, b = 0;
    if (!ParseInt(parts[0], a) || !ParseInt(parts[1], b) || a < 0 || b < 0 || a > 255 || b > 255)
        return false;
    first = static_cast<int>(a);
    second = static_cast<int>(b);
    return true;
}

std::string NormaliseBaseUrl(const std::string& url)
{
    std::string base = url;
    if (StartsWithNoCase(base, "http://"))
        base = "rtsp://" + base.substr(7);
    else if (StartsWithNoCase(base, "https://"))
        base = "rtsp://" + base.substr(8);
    if (!StartsWithNoCase(base, "rtsp://"))
        base = "rtsp://" + base;
    return base;
}

std::string ControlUrl(const std::string& control, const std::string& contentBase, const std::string& baseUrl)
{
    // A colon marks `control` as a full URL that needs no base.
    if (control.find(':') != std::string::npos)
        return control;
    const std::string& base = contentBase.empty() ? baseUrl : contentBase;
    if (!base.empty() && base.back() == '/')
        return base + control;
    return base + "/" + control;
}

// Recorder playback passes over contentBase and uses baseUrl unchanged, as does a session without
// a contentBase.
std::string AggregateUrl(const std::string& contentBase, const std::string& baseUrl, int streamMode)
{
    if (!contentBase.empty() && streamMode != StreamRecorderPlayback) {
        if (contentBase.back() == '/')
            return contentBase.substr(0, contentBase.size() - 1);
        return contentBase;
    }
    return baseUrl;
}

// Both parts must occur in this order and letter case, as in "/recording/7/play.qmf". Comparing
// the first "/recording/" with the last "/play.qmf" finds a fitting pair even when either occurs
// more than once.
bool IsCameraPlaybackUrl(const std::string& baseUrl)
{
    std::size_t play = baseUrl.rfind("/play.qmf");
    std::size_t recording = baseUrl.find("/recording/");
    return play != std::string::npos && recording != std::string::npos && recording < play;
}

uint16_t DefaultPortFor(int transportMethod)
{
    if (transportMethod == TransportHttp)
        return 80;
    if (transportMethod == TransportHttps)
        return 443;
    // 554 is the standard RTSP port and serves the transport methods that do not tunnel through
    // HTTP or HTTPS.
    return 554;
}

} // namespace Corvane::Rtsp
