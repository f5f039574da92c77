/*
 * Turns SDP text into a list of media descriptions, one line at a time. Parse drives it: an "m="
 * line opens a section through ParseMediaLine, the lines after it go to ParseAttribute, and a
 * blank line, the next "m=" or the end of the text moves the section into m_mediaList. Order
 * matters, because rtpmap and fmtp lines are matched against the payload type that the "m=" line
 * stored. The number helpers write their output only on success, so a malformed value leaves the
 * earlier one in place.
 */
#include "Sdp/SdpParser.h"

#include "Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace Corvane::Rtsp {

namespace {
constexpr const char* kSdpParserTag = "[RTSP-SESS] ";

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

bool StartsWith(const std::string& text, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && text.compare(0, n, prefix) == 0;
}

std::string Upper(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Decimal integer within [min, max]; false leaves the field untouched.
template <typename T>
bool ToInt(const std::string& text, T& out, long long min = std::numeric_limits<T>::min(),
           long long max = std::numeric_limits<T>::max())
{
    const std::string value = Trim(text);
    if (value.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    const long long parsed = std::strtoll(value.c_str(), &end, 10);
    // The whole text must be one number: "90000x" stops at the x and fails, and so does 300 with a
    // max of 255. The range is tested on the long long, before the cast could cut anything off.
    if (end == value.c_str() || *end != '\0' || errno == ERANGE || parsed < min || parsed > max)
        return false;
    out = static_cast<T>(parsed);
    return true;
}

bool ToFloat(const std::string& text, float& out)
{
    const std::string value = Trim(text);
    if (value.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(value.c_str(), &end);
    // The negated comparison also rejects NaN, which strtof can read from text; the upper bound
    // rejects infinity.
    if (end == value.c_str() || *end != '\0' || errno == ERANGE || !(parsed >= 0.0f) || parsed > 1000000.0f)
        return false;
    out = parsed;
    return true;
}

// Keeps empty pieces: "a;;b" gives three parts and an empty text gives one. The result has at
// least one element, which is why callers read [0] without checking.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Unlike Split, a run of white space is one separator and a blank text gives no words, so callers
// check the size before indexing.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// Width and height of a picture: positive and representable.
void SetSize(SdpMedia& media, const std::string& width, const std::string& height)
{
    int16_t w = 0, h = 0;
    // Both numbers must convert before either is stored, so a size is never half updated. 40000
    // does not fit int16_t and leaves the old pair.
    if (ToInt(width, w, 0) && ToInt(height, h, 0)) {
        media.width = w;
        media.height = h;
    }
}

bool ParseMediaLine(const std::string& line, SdpMedia& media)
{
    // Split on single spaces, so a doubled space adds an empty word and the line is refused.
    const std::vector<std::string> words = Split(line.substr(2), ' ');
    if (words.size() != 4) {
        CLOG_DEBUG(kSdpParserTag, "Invalid media stream info : {}", line);
        return false;
    }
    // Clears what the previous section left; the caller may also have just moved from this object.
    media = SdpMedia{};
    media.mediaType = words[0];
    // Drops a port count: "49170/2" stores 49170.
    ToInt(Split(words[1], '/')[0], media.port);
    media.protocol = words[2];
    ToInt(words[3], media.payloadType);
    return true;
}

// "c=IN IP4 239.1.2.3/16" (the ttl follows the address for IPv4 only;
// after an IPv6 address the number is a count of addresses).
void ParseConnection(const std::string& line, std::string& address, int& ttl)
{
    const auto words = Words(line.substr(2));
    if (words.size() < 3)
        return;
    const auto parts = Split(words[2], '/');
    address = parts[0];
    // Reset first, so that a media address without a ttl does not keep the one inherited from the
    // session.
    ttl = 0;
    if (words[1] == "IP4" && parts.size() > 1)
        ToInt(parts[1], ttl, 0, 255);
}

void ParseAttribute(const std::string& line, SdpMedia& media)
{
    if (StartsWith(line, "c=")) {
        ParseConnection(line, media.connectionAddress, media.connectionTtl);
    } else if (StartsWith(line, "b=AS:")) {
        ToInt(line.substr(5), media.bandwidth, 0);
    } else if (StartsWith(line, "a=rtpmap:")) {
        const auto words = Words(line.substr(9));
        int payloadType = -1;
        // Only the mapping of the section's own payload type counts. After "m=audio 0 RTP/AVP 97",
        // the line "a=rtpmap:97 mpeg4-generic/48000/2" gives MPEG4-GENERIC, 48000 and 2, while a
        // mapping for 96 is ignored.
        if (words.size() >= 2 && ToInt(words[0], payloadType) && payloadType == media.payloadType) {
            const auto parts = Split(words[1], '/');
            media.codecName = Upper(Trim(parts[0]));
            // A clock rate that is not a positive number stays 0, so that
            // the depacketiser uses its codec's default instead of dividing by it.
            if (parts.size() > 1)
                ToInt(parts[1], media.clockRate, 1);
            if (parts.size() > 2)
                ToInt(parts[2], media.channels, 1, 255);
        }
    } else if (StartsWith(line, "a=rtcp-mux")) {
        media.rtcpMux = true;
    } else if (StartsWith(line, "a=sendonly")) {
        media.sendOnly = true;
    } else if (StartsWith(line, "a=fmtp:")) {
        const std::string rest = line.substr(7);
        const size_t space = rest.find_first_of(" \t");
        int payloadType = -1;
        if (!ToInt(rest.substr(0, space), payloadType) || payloadType != media.payloadType)
            return;
        if (space == std::string::npos)
            return;
        for (const std::string& parameter : Split(rest.substr(space + 1), ';')) {
            if (Trim(parameter).empty())
                continue;
            // Splits at the first "=" only, so base64 padding at the end of a value survives.
            // Names are lowercased for lookup, values keep their case, and a repeated name
            // overwrites the earlier value.
            const size_t equals = parameter.find('=');
            if (equals == std::string::npos)
                media.fmtp[Lower(Trim(parameter))] = std::string();
            else
                media.fmtp[Lower(Trim(parameter.substr(0, equals)))] = Trim(parameter.substr(equals + 1));
        }
    } else if (StartsWith(line, "a=control:")) {
        media.control = line.substr(10);
    } else if (StartsWith(line, "a=range:npt=")) {
        // Both range forms share one field with the prefix removed, so "a=range:npt=0-" stores
        // "0-" and a later range line replaces it.
        media.range = line.substr(12);
    } else if (StartsWith(line, "a=range:clock=")) {
        media.range = line.substr(14);
    } else if (StartsWith(line, "a=framerate:")) {
        ToFloat(line.substr(12), media.frameRate);
    } else if (StartsWith(line, "a=x-framerate:")) {
        ToFloat(line.substr(14), media.frameRate);
    } else if (StartsWith(line, "a=framesize:")) {
        // The first word is the payload type, which is not compared here: "a=framesize:96
        // 1920-1080" sets 1920 by 1080.
        const auto words = Words(line.substr(12));
        if (words.size() >= 2) {
            const auto size = Split(words[1], '-');
            if (size.size() >= 2)
                SetSize(media, size[0], size[1]);
        }
    } else if (StartsWith(line, "a=transport:")) {
        media.hasInterleaved = true;
        for (const std::string& part : Split(line.substr(12), ';')) {
            const std::string value = Trim(part);
            if (!StartsWith(value, "interleaved="))
                continue;
            // "interleaved=2-3" gives RTP channel 2 and RTCP channel 3. The limit of 255 matches
            // the single channel byte of an RTSP interleaved frame.
            const auto channels = Split(value.substr(12), '-');
            ToInt(channels[0], media.interleavedRtp, 0, 255);
            if (channels.size() > 1)
                ToInt(channels[1], media.interleavedRtcp, 0, 255);
        }
        CLOG_DEBUG(kSdpParserTag, "QUICKPLAY media={}, control={}, interleaved={}, RTP/{}-RTCP/{}", media.mediaType,
                   media.control, media.hasInterleaved, media.interleavedRtp, media.interleavedRtcp);
    } else if (StartsWith(line, "a=x-dimensions:")) {
        const auto size = Split(line.substr(15), ',');
        if (size.size() >= 2)
            SetSize(media, size[0], size[1]);
    } else if (StartsWith(line, "i=MetaImageSession")) {
        media.metaImage = true;
    }
}

} // namespace

bool SdpParser::Parse(const std::string& text)
{
    m_mediaList.clear();
    bool inMedia = false;
    SdpMedia media;
    std::string sessionAddress; // "c=" before the first "m=" holds for media without their own
    int sessionTtl = 0;
    for (const std::string& rawLine : Split(text, '\n')) {
        // A blank line (CR alone, or nothing) ends the media section.
        const bool blank = rawLine == "\r" || rawLine.empty();
        // The blank test looks at the untrimmed line, so a line of spaces does not end the
        // section; it becomes empty here and matches no prefix.
        const std::string line = Trim(rawLine);
        if (blank) {
            if (inMedia) {
                m_mediaList.push_back(std::move(media));
                inMedia = false;
            }
            continue;
        }
        if (StartsWith(line, "m=")) {
            // Stored before the new line is parsed, since ParseMediaLine overwrites media.
            if (inMedia)
                m_mediaList.push_back(std::move(media));
            inMedia = false;
            if (!ParseMediaLine(line, media))
                return false;
            // Must follow ParseMediaLine, which resets these fields. A "c=" inside the section
            // then replaces them.
            media.connectionAddress = sessionAddress;
            media.connectionTtl = sessionTtl;
            inMedia = true;
            continue;
        }
        if (inMedia)
            ParseAttribute(line, media);
        else if (StartsWith(line, "c="))
            ParseConnection(line, sessionAddress, sessionTtl);
    }
    // Catches a text whose last line belongs to a section and has no newline after it; a final
    // newline yields an empty piece that already closed the section.
    if (inMedia)
        m_mediaList.push_back(std::move(media));
    return true;
}

} // namespace Corvane::Rtsp
