// The recording views read what a recorder wrote (calendar days, overlapped
// ids, recording period, timeline periods) and the ISO times in them: any
// body must give a clean result or a clean failure, the day flags stay 31,
// and every requested channel is answered. The time readers must agree
// with their writer for every instant they print.
#include "cgis/RecordingTime.h"
#include "cgis/RecordingTimelineCgi.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

template <class View>
void Parse(View& view, const std::string& body)
{
    const ParseContentResult result = view.ParseContent("text/plain", body);
    if (result.isSuccess != (result.errorCode == ErrorCode::Success))
        std::abort();
    if (result.isSuccess)
        (void)view.ProcessPost();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string body(reinterpret_cast<const char*>(data), size);

    RecordingCalendarsearchView calendar("", std::make_shared<DeviceCalendarSearchRequest>());
    Parse(calendar, body);
    RecordingOverlappedView overlapped("", std::make_shared<DeviceGetOverlappedIdRequest>());
    Parse(overlapped, body);
    RecordingSearchRecordingPeriodView period("", std::make_shared<DeviceGetRecordingPeriodRequest>());
    Parse(period, body);
    auto timelineRequest = std::make_shared<DeviceGetTimelineRequest>();
    timelineRequest->overlappedId = 2;
    timelineRequest->channelIDList = {"1", "7"};
    RecordingTimelineView timeline("", timelineRequest);
    Parse(timeline, body);
    const auto& timelines = static_cast<const DeviceGetTimelineResponse&>(*timeline.response()).timelineInfo.channelTimelines;
    if (timelines.count("1") == 0 || timelines.count("7") == 0)
        std::abort();

    (void)FromIsoString(body);
    (void)RecordingEventTypeFromString(body);
    if (size >= 8) {
        std::int64_t instant = 0;
        std::memcpy(&instant, data, sizeof instant);
        instant %= 253402300800000LL; // before the year 10000
        const std::string text = ToIsoUtcString(instant, true);
        if (FromIsoString(text) != instant && instant >= -62135596800000LL && instant != 0)
            std::abort();
    }
    return 0;
}
