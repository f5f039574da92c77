/*
 * Turns the time information of RTCP sender reports and of textual date headers into Unix time.
 * ReadSenderReport walks the packets of one datagram by their length fields and converts the NTP
 * time it finds with NtpToUnixMs. ParsePlayDate works on its own and tries a list of date formats.
 */
#include "RtcpReader.h"

#include "Log.h"

#include <ctime>

namespace Corvane::Rtsp {

namespace {
constexpr const char* kRtcpReaderTag = "[RTP-SESS] ";

// Reads four bytes in network order; the caller makes sure they exist.
uint32_t Word(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
           | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
} // namespace

int64_t NtpToUnixMs(uint32_t seconds, uint32_t fraction)
{
    // The seconds from 1900 to 1970. The unsigned subtraction wraps, so NTP seconds that restarted
    // at 0 in 2036 give 2085978496, which is the right Unix time.
    const uint32_t unixSeconds = seconds - 2208988800u;
    // Fraction to microseconds, rounded half up, then whole milliseconds.
    const uint64_t micros = (static_cast<uint64_t>(fraction) * 1000000u + (1ull << 31)) >> 32;
    // A fraction of 0x80000000 is 500000 microseconds, so 500 ms. The highest fraction rounds up
    // to 1000 ms and carries into the next second.
    return static_cast<int64_t>(unixSeconds) * 1000 + static_cast<int64_t>(micros / 1000);
}

std::optional<SenderReportTime> ReadSenderReport(const uint8_t* data, std::size_t length, const std::string& url)
{
    if (length < 4)
        return std::nullopt;
    const uint32_t first = Word(data);
    const unsigned type = (first >> 16) & 0xFF;
    // Only logs; the loop below decides what is accepted.
    if ((first >> 30) != 2 || (first & 0x20000000u) || (type != 200 && type != 201 && type != 204))
        CLOG_DEBUG(kRtcpReaderTag, "ReadRawRtcpData() not supported RTCP packet: header {}, url={}", first, url);
    std::optional<SenderReportTime> result;
    std::size_t offset = 0;
    while (offset < length) {
        if (length - offset < 4) {
            CLOG_DEBUG(kRtcpReaderTag, "ReadRawRtcpData() rejected bad RTCP subpacket: header {}, url={}", first, url);
            break;
        }
        const uint32_t header = Word(data + offset);
        if ((header >> 30) != 2) {
            CLOG_DEBUG(kRtcpReaderTag, "ReadRawRtcpData() rejected bad RTCP subpacket: header {}, url={}", header, url);
            break;
        }
        // The length field counts 32-bit words without the header: 6 means 24 bytes.
        const std::size_t bodyLength = static_cast<std::size_t>(header & 0xFFFF) * 4;
        const uint8_t* body = data + offset + 4;
        const std::size_t remaining = length - offset - 4;
        // A bad length ends the walk, since the next header cannot be found, but a report read
        // before it is still returned.
        if (bodyLength > remaining || bodyLength < 4) {
            CLOG_DEBUG(kRtcpReaderTag, "ReadRawRtcpData() rejected bad RTCP subpacket: header {}, url={}", header, url);
            break;
        }
        if (((header >> 16) & 0xFF) == 200) {
            // 4 bytes of sender id and 20 of sender information, which cover the three words read
            // below.
            if (bodyLength < 4 + 20) {
                CLOG_DEBUG(kRtcpReaderTag, "ReadRawRtcpData() rejected bad RTCP subpacket: header {}, url={}", header, url);
                break;
            }
            result = SenderReportTime{NtpToUnixMs(Word(body + 4), Word(body + 8)), Word(body + 12)};
        }
        offset += 4 + bodyLength;
    }
    return result;
}

std::optional<int64_t> ParsePlayDate(const std::string& text)
{
    static const char* const formats[] = {"%a, %d %b %Y %H:%M:%S GMT", "%a %b %d %H:%M:%S %Y",
                                          "%A, %d-%b-%y %H:%M:%S GMT", "%a, %b %d %Y %H:%M:%S GMT"};
    for (const char* format : formats) {
        // Fresh for each format, so a failed attempt leaves no fields behind.
        std::tm tm{};
        const char* end = strptime(text.c_str(), format, &tm);
        if (end == nullptr)
            continue;
        while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
            ++end;
        // strptime stops where its format ends, so text left over means the format did not fit.
        if (*end != '\0')
            continue;
        // timegm reads the fields as UTC, whatever the local time zone is.
        return static_cast<int64_t>(timegm(&tm));
    }
    CLOG_WARN(kRtcpReaderTag, "DATE Parse failed={}", text);
    return std::nullopt;
}

} // namespace Corvane::Rtsp
