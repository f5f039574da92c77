// What the RTP side reads from the server besides media: compound RTCP
// packets (sender reports give the stream's time base) and the "Date" header
// of a PLAY reply. The first byte picks the reader:
//   even: the bytes after it are one RTCP packet; and, when they hold 12
//         bytes, those are written as a sender report in a compound packet
//         with a receiver report before it and read back.
//   odd:  the bytes after it are a Date text; a date that reads is written
//         again in the RFC 1123 form and must read back to the same second.
#include "RtpSession/RtcpReader.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace Corvane::Rtsp;

namespace {

uint32_t Word(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
           | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void CheckRtcp(const uint8_t* data, size_t size)
{
    // Read from a copy of exactly `size` bytes, so the sanitizer sees any
    // read past the packet.
    const std::vector<uint8_t> packet(data, data + size);
    const auto report = ReadSenderReport(packet.data(), packet.size(), "rtsp://fuzz/");
    // A sender report needs its header, SSRC and 20 bytes of sender info.
    if (report && size < 28)
        std::abort();

    if (size < 12)
        return;
    const uint32_t seconds = Word(data);
    const uint32_t fraction = Word(data + 4);
    const uint32_t rtp = Word(data + 8);
    std::vector<uint8_t> compound;
    PutWord(compound, 0x80C90001u); // receiver report, no blocks
    PutWord(compound, 0x12345678u);
    PutWord(compound, 0x80C80006u); // sender report, no blocks
    PutWord(compound, 0x12345678u);
    PutWord(compound, seconds);
    PutWord(compound, fraction);
    PutWord(compound, rtp);
    PutWord(compound, 0); // packet count
    PutWord(compound, 0); // octet count
    PutWord(compound, 0x81CA0000u | 1u); // source description, one word
    PutWord(compound, 0);
    const auto read = ReadSenderReport(compound.data(), compound.size(), "rtsp://fuzz/");
    if (!read || read->rtpTimestamp != rtp || read->ntpMs != NtpToUnixMs(seconds, fraction))
        std::abort();
    // The fraction is less than one second.
    const int64_t wholeSeconds = NtpToUnixMs(seconds, 0);
    if (read->ntpMs < wholeSeconds || read->ntpMs > wholeSeconds + 1000)
        std::abort();
}

void CheckPlayDate(const std::string& text)
{
    const auto seconds = ParsePlayDate(text);
    if (!seconds)
        return;
    const std::time_t t = static_cast<std::time_t>(*seconds);
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr)
        std::abort();
    // Only four-digit years can be written in the form the reader takes.
    if (tm.tm_year + 1900 < 1000 || tm.tm_year + 1900 > 9999)
        return;
    char again[64];
    if (std::strftime(again, sizeof again, "%a, %d %b %Y %H:%M:%S GMT", &tm) == 0)
        std::abort();
    const auto reread = ParsePlayDate(again);
    if (!reread || *reread != *seconds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        CheckRtcp(data + 1, size - 1);
    else
        CheckPlayDate(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
