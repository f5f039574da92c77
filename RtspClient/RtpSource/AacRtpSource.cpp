#include "RtpSource/AacRtpSource.h"

#include "Log.h"

#include <cerrno>
#include <cstdlib>

namespace Corvane::Rtsp {

namespace {

// Signed decimal with an optional sign, trimmed first; false when the text
// is not a number that fits in int.
bool ParseInt(const std::string& text, int& out)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    const auto last = text.find_last_not_of(" \t\r\n");
    const std::string value = text.substr(first, last - first + 1);
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    out = static_cast<int>(parsed);
    return true;
}

} // namespace

void AacRtpSource::Setup(const SdpMedia& media)
{
    RtpAudioSource::Setup(media);
    m_fmtp = media.fmtp;
    auto it = m_fmtp.find("sizelength");
    if (it != m_fmtp.end())
        ParseInt(it->second, m_sizeLength);
    it = m_fmtp.find("bitrate");
    if (it != m_fmtp.end())
        ParseInt(it->second, m_bitrate);
}

bool AacRtpSource::ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip)
{
    m_beginFlag = m_endFlag;
    m_endFlag = m_marker;
    skip = 0;
    if (m_sizeLength == 0)
        return true;
    if (length < 2) {
        CLOG_DEBUG("", "[AAC][{}] Invalid rtp data size={}", m_url, length);
        return false;
    }
    // The whole AU-header section: its length in bits, then the headers.
    const size_t headerBits = (size_t(payload[0]) << 8) | payload[1];
    skip = (headerBits + 7) / 8 + 2;
    return true;
}

} // namespace Corvane::Rtsp
