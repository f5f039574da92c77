/*
 * Drives an event search on the recorder through separate start, view and cancel commands linked
 * by a search token. The start command keeps the token from its reply, and the caller passes it to
 * the constructors of the other two. A view either asks for status or fetches one page, and a
 * page's hits go into a response shared between pages rather than the view's own. ProcessPost
 * reports Success in all three, so progress and data must be read from the accessors and the
 * shared response.
 */
#include "cgis/RecordingEventSearchCgi.h"

#include "cgis/RecordingTime.h"
#include "cgis/RecordingTimelineCgi.h"
#include "cgis/SearchJson.h"

#include <cstdint>
#include <sstream>
#include <utility>

namespace Corvane::Device {

namespace {

const char* const kEventSearchUri = "/vlk-cgi/recording.cgi?msubmenu=eventsearch&action=";

// Overwrites whatever errorCode the response held and returns the same object, not a copy.
std::shared_ptr<ResponseBase> Succeed(const std::shared_ptr<ResponseBase>& response)
{
    response->errorCode = ErrorCode::Success;
    return response;
}

// Makes a comma-separated list: {"A", "B"} gives "A,B", and an empty vector gives an empty string.
std::string Joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const auto& text : texts) {
        if (!out.empty())
            out += ',';
        out += text;
    }
    return out;
}

// Converts one JSON hit. Times, channel and overlap number are assigned only if their field could
// be read, so a hit with missing fields is still returned, with those members at their defaults.
EventSearchResult ReadHit(const rapidjson::Value& hit)
{
    EventSearchResult result;
    std::string text;
    if (SearchJson::String(hit, "StartDateTime", text))
        result.startTime = FromIsoString(text);
    if (SearchJson::String(hit, "EndDateTime", text))
        result.endTime = FromIsoString(text);
    int number = 0;
    // Device channel 0 becomes "1". Widening to 64 bits first keeps the addition from overflowing
    // at the largest int.
    if (SearchJson::Int(hit, "Channel", number))
        result.channelId = std::to_string(static_cast<std::int64_t>(number) + 1);
    if (SearchJson::Int(hit, "OverlapId", number))
        result.overlappedId = number;
    SearchJson::String(hit, "EventType", result.eventType);
    SearchJson::String(hit, "BkID", result.bookmarkId);
    return result;
}

} // namespace

RecordingEventSearchControl::RecordingEventSearchControl(std::string logPrefix,
                                                         std::shared_ptr<DeviceEventSearchRequest> request,
                                                         int overlappedId)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceEventSearchResponse>())
    , m_request(std::move(request))
    , m_overlappedId(overlappedId)
{
}
RecordingEventSearchControl::~RecordingEventSearchControl() = default;

std::string RecordingEventSearchControl::RequestUri()
{
    const auto& r = *m_request;
    std::ostringstream uri;
    uri << kEventSearchUri << "control";
    AppendUriParameter(uri, "Mode", "Start");
    AppendUriParameter(uri, "FromDate", ToIsoUtcString(r.fromDate));
    AppendUriParameter(uri, "ToDate", ToIsoUtcString(r.toDate));
    AppendUriParameter(uri, "OverlappedID", std::to_string(m_overlappedId));
    AppendUriParameter(uri, "WaitTime", "60");
    // Empty channel and type lists are left out, so the search is sent without that filter.
    if (!r.channelIDList.empty())
        AppendUriParameter(uri, "ChannelIDList", ChannelListValue(r.channelIDList));
    if (!r.typeList.empty())
        AppendUriParameter(uri, "Type", Joined(r.typeList));
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingEventSearchControl::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingEventSearchControl::parseJson(const rapidjson::Document& document)
{
    // The token identifies this search in later view and cancel calls, so read searchToken() only
    // after this reply has been parsed.
    SearchJson::String(document, "SearchToken", m_searchToken);
    return true;
}

RecordingEventSearchView::RecordingEventSearchView(std::string logPrefix, std::string searchToken, bool isResult,
                                                   int resultFromIndex, int maxResults,
                                                   std::shared_ptr<DeviceEventSearchResponse> idResponse)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceEventSearchResponse>())
    , m_searchToken(std::move(searchToken))
    , m_isResult(isResult)
    , m_resultFromIndex(resultFromIndex)
    , m_maxResults(maxResults)
    , m_idResponse(std::move(idResponse))
{
}
RecordingEventSearchView::~RecordingEventSearchView() = default;

std::string RecordingEventSearchView::RequestUri()
{
    std::ostringstream uri;
    uri << kEventSearchUri << "view";
    AppendUriParameter(uri, "SearchToken", m_searchToken);
    AppendUriParameter(uri, "Type", m_isResult ? "Results" : "Status");
    // The paging parameters belong to a results request only; a status request leaves them out
    // even though the constructor was given values.
    if (m_isResult) {
        AppendUriParameter(uri, "ResultFromIndex", std::to_string(m_resultFromIndex));
        AppendUriParameter(uri, "MaxResults", std::to_string(m_maxResults));
    }
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingEventSearchView::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingEventSearchView::parseJson(const rapidjson::Document& document)
{
    std::string status;
    // Recomputed for each reply: a missing Status, or any text other than exactly "Completed",
    // means not complete.
    m_isComplete = SearchJson::String(document, "Status", status) && status == "Completed";
    SearchJson::Int(document, "TotalCount", m_totalCount);
    // The total is read in both modes, but hits are collected only for a results view that was
    // given a response to fill.
    if (!m_isResult || !m_idResponse)
        return true;
    if (const rapidjson::Value* hits = SearchJson::Array(document, "Results")) {
        for (const auto& hit : hits->GetArray()) {
            // Hits are appended without sorting or removing duplicates, so the order in which
            // pages are fetched decides the final order.
            m_idResponse->results.push_back(ReadHit(hit));
            ++m_added;
        }
    }
    return true;
}

RecordingEventSearchControlCancel::RecordingEventSearchControlCancel(std::string logPrefix, std::string searchToken)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceEventSearchResponse>())
    , m_searchToken(std::move(searchToken))
{
}
RecordingEventSearchControlCancel::~RecordingEventSearchControlCancel() = default;

std::string RecordingEventSearchControlCancel::RequestUri()
{
    std::ostringstream uri;
    uri << kEventSearchUri << "control";
    // Uses the same control action as the start command; Mode alone tells the two apart.
    AppendUriParameter(uri, "Mode", "Cancel");
    AppendUriParameter(uri, "SearchToken", m_searchToken);
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingEventSearchControlCancel::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingEventSearchControlCancel::parseJson(const rapidjson::Document&)
{
    // Nothing in the reply is needed, so any JSON document is accepted.
    return true;
}

} // namespace Corvane::Device
