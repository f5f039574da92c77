// The long searches and the bookmarks read JSON a device wrote: event
// search pages, AI attribute and OCR pages, smart search results, bookmark
// replies; and the text search's name=value results. Any body must
// give a clean result or a clean failure; records only ever accumulate in
// the page they belong to and carry a 36-character event log id.
#include "cgis/AiSearchCgi.h"
#include "cgis/RecordingBookmarkCgi.h"
#include "cgis/RecordingEventSearchCgi.h"
#include "cgis/RecordingSmartSearchCgi.h"
#include "cgis/RecordingTextSearchCgi.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

template <class Command>
void Parse(Command& command, const std::string& body)
{
    const ParseContentResult result = command.ParseContent("application/json", body);
    if (result.isSuccess != (result.errorCode == ErrorCode::Success))
        std::abort();
    if (result.isSuccess)
        (void)command.ProcessPost();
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

    auto hits = std::make_shared<DeviceEventSearchResponse>();
    RecordingEventSearchView events("", "t", true, 1, 100, hits);
    Parse(events, body);
    if (hits->results.size() != events.added())
        std::abort();
    RecordingEventSearchControl start("", std::make_shared<DeviceEventSearchRequest>(), 3);
    Parse(start, body);

    for (const bool ocr : {false, true}) {
        auto page = std::make_shared<DeviceMetaAttributeSearchResponse>();
        AiSearchView view("", page, "t", true, 41, 40, "dev", ocr);
        Parse(view, body);
        int index = 41;
        for (const auto& record : page->results) {
            if (record.resultIndex != index++ || record.eventLogId.size() != 36 || record.deviceId != "dev")
                std::abort();
            if (ocr && record.attributeType != 3)
                std::abort();
        }
        AiSearchControl control("", std::make_shared<DeviceMetaAttributeSearchRequest>(), ocr);
        Parse(control, body);
    }

    auto smart = std::make_shared<DeviceSmartSearchResponse>();
    RecordingSmartSearchView smartView("", "t", true, smart);
    Parse(smartView, body);
    for (const auto& hit : smart->results)
        if (hit.eventType < 0 || hit.eventType > 3)
            std::abort();

    // The text results: as many hits as announced, never more than the
    // reply's lines, each filled only from its own keys.
    RecordingTextSearchResultView text("", "dev", "t", "");
    const ParseContentResult textResult = text.ParseContent("text/plain", body);
    if (textResult.isSuccess) {
        if (text.results().size() != static_cast<std::size_t>(text.totalResultsFound()) || text.totalResultsFound() < 0)
            std::abort();
        for (const auto& hit : text.results())
            if (!hit.deviceID.empty() && hit.deviceID != "dev")
                std::abort();
    }

    RecordingBookmarkAdd add("", std::make_shared<DeviceAddBookmarkRequest>());
    Parse(add, body);
    RecordingBookmarkUpdate update("", std::make_shared<DeviceUpdateBookmarkRequest>());
    Parse(update, body);
    RecordingBookmarkRemove remove("", std::make_shared<DeviceRemoveBookmarkRequest>());
    Parse(remove, body);
    RecordingBookmarkView view("", std::make_shared<DeviceGetAllBookmarkRequest>());
    Parse(view, body);
    return 0;
}
