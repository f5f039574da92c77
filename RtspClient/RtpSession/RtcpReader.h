#pragma once

// Reading of what the RTP side needs from RTCP and RTSP headers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Corvane::Rtsp {

struct SenderReportTime {
    int64_t ntpMs = 0;     // the report's NTP time as milliseconds since 1970
    uint32_t rtpTimestamp = 0;
};

// Walks a compound RTCP packet and returns the time of its last sender report.
std::optional<SenderReportTime> ReadSenderReport(const uint8_t* data, std::size_t length, const std::string& url);

// NTP seconds and fraction as milliseconds since 1970.
int64_t NtpToUnixMs(uint32_t seconds, uint32_t fraction);

// The "Date" header of a PLAY reply (RFC 1123, asctime, RFC 850, month-first
// variant) as seconds since 1970; nothing when no format fits.
std::optional<int64_t> ParsePlayDate(const std::string& text);

} // namespace Corvane::Rtsp
