/*
 * Runs a search for motion, area and line events on one recorder channel and collects the hits.
 * The start command turns the request's areas and lines into query parameters and keeps the
 * returned token; the caller gives that token to the view and cancel commands. A results view
 * writes into a response supplied by the caller, while a status view only updates its completion
 * flag. Channels are counted from 1 in requests and results but from 0 on the wire, so each
 * direction converts.
 */
#include "cgis/RecordingSmartSearchCgi.h"

#include "Log.h"
#include "cgis/NameValueText.h"
#include "cgis/RecordingTime.h"
#include "cgis/SearchJson.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <utility>

namespace Corvane::Device {

namespace {

const char* const kSmartSearchUri = "/vlk-cgi/recording.cgi?msubmenu=smartsearch&action=";

// Sets Success whatever the reply contained, so callers must judge a search by its token,
// completion flag and results.
std::shared_ptr<ResponseBase> Succeed(const std::shared_ptr<ResponseBase>& response)
{
    response->errorCode = ErrorCode::Success;
    return response;
}

// Maps the request's number to the device's word. Any value other than 0 or 1 becomes "Exit", so a
// new event type needs its own case here.
const char* AreaEventName(int type)
{
    switch (type) {
    case 0:
        return "Motion";
    case 1:
        return "Enter";
    default:
        return "Exit";
    }
}

const char* AiTypeName(int type)
{
    switch (type) {
    case 0:
        return "Person";
    case 1:
        return "Vehicle";
    default:
        return "Unknown";
    }
}

// Here 0 is not a direction of its own: it falls to the default, as do all values except 1 and 2,
// and gives "BothDirections".
const char* LineEventName(int type)
{
    switch (type) {
    case 1:
        return "Left";
    case 2:
        return "Right";
    default:
        return "BothDirections";
    }
}

// Joins the names in input order, keeping duplicates: {0, 1} with AreaEventName gives
// "Motion,Enter". An empty output marks the first item, which works because the name functions
// never return an empty string.
template <class Names>
std::string JoinedNames(const std::vector<std::int32_t>& values, Names name)
{
    std::string out;
    for (const std::int32_t value : values) {
        if (!out.empty())
            out += ',';
        out += name(value);
    }
    return out;
}

} // namespace

// Writes the coordinates as one flat comma-separated list in their given order, so {0.5, 0.25}
// gives "0.5,0.25".
std::string SmartSearchCoordinates(const std::vector<float>& coordinates)
{
    std::string out;
    char buffer[64];
    for (const float value : coordinates) {
        if (!out.empty())
            out += ',';
        // Nine significant digits are enough to restore any float exactly, and %g drops trailing
        // zeros. The longest such text is far shorter than the buffer, so nothing is cut off.
        const int length = std::snprintf(buffer, sizeof buffer, "%.*g", 9, static_cast<double>(value));
        if (length > 0)
            out.append(buffer, static_cast<std::size_t>(length));
    }
    return out;
}

// Turns the device's event word back into the result type. The match is case-sensitive, and any
// other word, including the line directions, becomes Pass.
int SmartSearchResultTypeOf(const std::string& name)
{
    if (name == "Motion")
        return static_cast<int>(SmartSearchResultType::Motion);
    if (name == "Enter")
        return static_cast<int>(SmartSearchResultType::Enter);
    if (name == "Exit")
        return static_cast<int>(SmartSearchResultType::Exit);
    return static_cast<int>(SmartSearchResultType::Pass);
}

RecordingSmartSearchControl::RecordingSmartSearchControl(std::string logPrefix,
                                                         std::shared_ptr<DeviceSmartSearchRequest> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceSmartSearchResponse>())
    , m_request(std::move(request))
{
}
RecordingSmartSearchControl::~RecordingSmartSearchControl() = default;

std::string RecordingSmartSearchControl::RequestUri()
{
    const auto& r = *m_request;
    int channel = 1;
    // Channel "3" is sent as 2. The subtraction below is done in 64 bits so that even the smallest
    // int cannot overflow.
    tryStoi(r.channelId, channel, 1); // the device counts channels from 0
    std::ostringstream uri;
    uri << kSmartSearchUri << "control";
    AppendUriParameter(uri, "Mode", "Start");
    AppendUriParameter(uri, "Channel", std::to_string(static_cast<std::int64_t>(channel) - 1));
    AppendUriParameter(uri, "OverlappedID", std::to_string(r.overlappedId));
    AppendUriParameter(uri, "FromDate", ToIsoUtcString(r.fromDate));
    AppendUriParameter(uri, "ToDate", ToIsoUtcString(r.toDate));
    for (const auto& area : r.areas) {
        // Each area has its own parameter group named after area.index, not its position in the
        // list. An area with index 2 sends "Area.2.Type" and so on, so indexes must be unique
        // within a request.
        const std::string prefix = "Area." + std::to_string(area.index) + ".";
        // Only 1 selects the outside of the area; every other value means inside.
        AppendUriParameter(uri, prefix + "Type", area.areaType == 1 ? "Outside" : "Inside");
        // Event types and the object filter are optional and are dropped when empty, while Type
        // and Coordinates are sent for each area.
        if (!area.eventTypes.empty())
            AppendUriParameter(uri, prefix + "EventType", JoinedNames(area.eventTypes, AreaEventName));
        if (!area.aiTypes.empty())
            AppendUriParameter(uri, prefix + "Filter", JoinedNames(area.aiTypes, AiTypeName));
        AppendUriParameter(uri, prefix + "Coordinates", SmartSearchCoordinates(area.coordinates));
    }
    for (const auto& line : r.lines) {
        const std::string prefix = "Line." + std::to_string(line.index) + ".";
        // A line carries a single event type, unlike an area, which can list several.
        AppendUriParameter(uri, prefix + "EventType", LineEventName(line.eventType));
        AppendUriParameter(uri, prefix + "Coordinates", SmartSearchCoordinates(line.coordinates));
    }
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingSmartSearchControl::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingSmartSearchControl::parseJson(const rapidjson::Document& document)
{
    // Keeps the token that the view and cancel commands need; both take it as a constructor
    // argument.
    SearchJson::String(document, "SearchToken", m_searchToken);
    SearchJson::Int(document, "TotalCount", m_totalCount);
    return true;
}

RecordingSmartSearchView::RecordingSmartSearchView(std::string logPrefix, std::string searchToken, bool isResult,
                                                   std::shared_ptr<DeviceSmartSearchResponse> searchResponse)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceSmartSearchResponse>())
    , m_searchResponse(std::move(searchResponse))
    , m_searchToken(std::move(searchToken))
    , m_isResult(isResult)
{
}
RecordingSmartSearchView::~RecordingSmartSearchView() = default;

std::string RecordingSmartSearchView::RequestUri()
{
    std::ostringstream uri;
    uri << kSmartSearchUri << "view";
    AppendUriParameter(uri, "Type", m_isResult ? "Results" : "Status");
    AppendUriParameter(uri, "SearchToken", m_searchToken);
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingSmartSearchView::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingSmartSearchView::parseJson(const rapidjson::Document& document)
{
    std::string status;
    // Evaluated before the mode check, so status and results views both refresh the flag. A reply
    // without Status counts as not complete.
    m_isComplete = SearchJson::String(document, "Status", status) && status == "Completed";
    // A status view stops here and leaves the caller's response untouched.
    if (!m_isResult || !m_searchResponse)
        return true;
    auto& out = *m_searchResponse;
    // Stored with the results so that the response itself tells which search it belongs to.
    out.searchToken = m_searchToken;
    SearchJson::Int(document, "TotalCount", out.totalCount);
    CLOG_DEBUG(m_logPrefix.c_str(), "RecordingSmartSearchView(), m_isResult={} total={}", m_isResult, out.totalCount);
    const rapidjson::Value* entries = SearchJson::Array(document, "SmartSearchResults");
    if (!entries)
        return true;
    // Hits are grouped by channel in the reply; this flattens them into one list, giving each hit
    // the channel of its group.
    for (const auto& entry : entries->GetArray()) {
        int channel = -1; // absent: channel number 0
        SearchJson::Int(entry, "Channel", channel);
        // Device channel 2 becomes "3", matching the numbering used in the request.
        const std::string channelId = std::to_string(static_cast<std::int64_t>(channel) + 1);
        const rapidjson::Value* hits = SearchJson::Array(entry, "Results");
        // A channel without a Results array is skipped, and the channels after it are still read.
        if (!hits)
            continue;
        for (const auto& hit : hits->GetArray()) {
            SmartSearchResult result;
            result.channelId = channelId;
            int index = 0;
            if (SearchJson::Int(hit, "Result", index))
                result.resultIndex = static_cast<std::int32_t>(static_cast<std::int64_t>(index) + 1);
            std::string text;
            if (SearchJson::String(hit, "EventTime", text))
                result.eventTime = FromIsoString(text);
            if (SearchJson::String(hit, "EventType", text))
                result.eventType = SmartSearchResultTypeOf(text);
            // Appends to what the shared response already holds, so parsing a second results reply
            // into the same response adds to the list instead of replacing it.
            out.results.push_back(std::move(result));
        }
    }
    return true;
}

RecordingSmartSearchControlCancel::RecordingSmartSearchControlCancel(std::string logPrefix, std::string searchToken)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceSmartSearchResponse>())
    , m_searchToken(std::move(searchToken))
{
}
RecordingSmartSearchControlCancel::~RecordingSmartSearchControlCancel() = default;

std::string RecordingSmartSearchControlCancel::RequestUri()
{
    std::ostringstream uri;
    uri << kSmartSearchUri << "control";
    AppendUriParameter(uri, "Mode", "Cancel");
    // The token is the only link to the running search; areas, lines and times are not sent again.
    AppendUriParameter(uri, "SearchToken", m_searchToken);
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingSmartSearchControlCancel::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingSmartSearchControlCancel::parseJson(const rapidjson::Document&)
{
    // The reply's content is not examined, so this returns true for any document.
    return true;
}

} // namespace Corvane::Device
