// The time range of a PTZ or media audit entry is read back from the detail
// text stored in the log database, which is a file on disk. The first byte
// picks the input:
//   even: the rest is a detail text; any text reads, to zeros when it holds
//         no range.
//   odd:  the rest gives a start, an end and a track id; the details we
//         write for them must read back to the same range.
#include "LogManagerAuditRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Corvane::Core;

namespace {

void CheckRoundTrip(const uint8_t* data, size_t size)
{
    uint8_t bytes[20] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    std::int64_t start = 0, end = 0;
    std::uint32_t track = 0;
    std::memcpy(&start, bytes, 8);
    std::memcpy(&end, bytes + 8, 8);
    std::memcpy(&track, bytes + 16, 4);
    for (const std::string& detail : {AuditPeriodDetail(start, end), AuditPeriodDetail(start, end, track)}) {
        const UtcTimeRange range = ReadUtcTimeRange(detail);
        if (range.startUtcTimeMsec != start || range.endUtcTimeMsec != end)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0) {
        const UtcTimeRange range = ReadUtcTimeRange(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
        (void)range;
    } else {
        CheckRoundTrip(data + 1, size - 1);
    }
    return 0;
}
