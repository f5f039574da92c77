/*
 * Builds the request URIs and reads the replies of a keyword search in recorded text data: start,
 * status, results and cancel. Each command follows one pattern: RequestUri writes the query, a
 * parse method stores what it needs in the command's own members, and ProcessPost returns a
 * response that gets nothing here but the success code. The token links the steps: the caller
 * takes it from the start command and passes it to the constructors of the others. Results arrive
 * as name=value lines and are gathered in a table of hits; the other replies are JSON.
 */
#include "cgis/RecordingTextSearchCgi.h"

#include "cgis/NameValueText.h"
#include "cgis/RecordingTime.h"
#include "cgis/SearchJson.h"
#include "cgis/ViewText.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <utility>

namespace Corvane::Device {

namespace {

const char* const kMetadataUri = "/vlk-cgi/recording.cgi?msubmenu=metadata&action=";

std::shared_ptr<ResponseBase> Succeed(const std::shared_ptr<ResponseBase>& response)
{
    response->errorCode = ErrorCode::Success;
    return response;
}

// A count is the integer at the start of its text; one that does not read
// as an int32 makes the reply unusable.
bool ReadCount(const std::string& text, std::int32_t& out)
{
    int value = 0;
    if (!tryStoi(text, value, 0))
        return false;
    out = value;
    return true;
}

} // namespace

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. The text "a&b c"
// comes out as "a%26b%20c".
std::string PercentEncodeKeyword(const std::string& keyword)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(keyword.size() * 3);
    for (const char c : keyword) {
        // Where char is signed, a byte above 0x7F would be negative, and the shift below would
        // index outside the hex table.
        const unsigned char u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                                u == '-' || u == '.' || u == '_' || u == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 0x0f]);
        }
    }
    return out;
}

// BaseCommand is constructed before the JsonParser base, so the parser pointer handed to it is
// only an address at this point. The request must not be null, because RequestUri dereferences it
// without a check.
RecordingTextSearchControl::RecordingTextSearchControl(std::string logPrefix,
                                                       std::shared_ptr<DeviceTextSearchRequest> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceTextSearchResultResponse>())
    , m_request(std::move(request))
{
}
RecordingTextSearchControl::~RecordingTextSearchControl() = default;

std::string RecordingTextSearchControl::RequestUri()
{
    const auto& r = *m_request;
    int posDevice = 1;
    tryStoi(r.deviceIDList, posDevice, 1); // the device counts POS devices from 0
    std::ostringstream uri;
    uri << kMetadataUri << "control";
    AppendUriParameter(uri, "Mode", r.mode);
    AppendUriParameter(uri, "MetadataType", r.metadataType);
    // The id counted from 1 is sent counted from 0, so "3" goes out as 2. Widening to 64 bits
    // keeps the subtraction from overflowing for the smallest int.
    AppendUriParameter(uri, "DeviceIDList", std::to_string(static_cast<std::int64_t>(posDevice) - 1));
    AppendUriParameter(uri, "OverlappedID", r.overlappedID);
    uri << "&Keyword=" << PercentEncodeKeyword(r.keyword);
    AppendUriParameter(uri, "IsWholeWord", r.isWholeWord ? "True" : "False");
    AppendUriParameter(uri, "IsCaseSensitive", r.isCaseSensitive ? "True" : "False");
    AppendUriParameter(uri, "FromDate", ToIsoUtcString(r.fromDate));
    AppendUriParameter(uri, "ToDate", ToIsoUtcString(r.toDate));
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingTextSearchControl::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingTextSearchControl::parseJson(const rapidjson::Document& document)
{
    // The outcome of the read is not passed on: true means that the reply was taken, not that it
    // held a token.
    SearchJson::String(document, "SearchToken", m_searchToken);
    return true;
}

// m_receivedToken copies the member, not the moved-from parameter, and relies on m_searchToken
// being declared before it. Until a reply is parsed, searchToken() thus returns the token that was
// asked with.
RecordingTextSearchView::RecordingTextSearchView(std::string logPrefix, std::string deviceID,
                                                 std::string searchToken)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceTextSearchResultResponse>())
    , m_deviceID(std::move(deviceID))
    , m_searchToken(std::move(searchToken))
    , m_receivedToken(m_searchToken)
{
}
RecordingTextSearchView::~RecordingTextSearchView() = default;

std::string RecordingTextSearchView::RequestUri()
{
    std::ostringstream uri;
    uri << kMetadataUri << "view";
    AppendUriParameter(uri, "Type", "Status");
    AppendUriParameter(uri, "SearchToken", m_searchToken);
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingTextSearchView::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingTextSearchView::parseJson(const rapidjson::Document& document)
{
    // Goes to a member of its own, so that RequestUri keeps polling with the token given at
    // construction, whatever the device sends back.
    SearchJson::String(document, "SearchToken", m_receivedToken);
    SearchJson::String(document, "Status", m_status);
    // The local value keeps the last known total when a reply has no readable count.
    int total = 0;
    if (SearchJson::Int(document, "TotalCount", total))
        m_totalCount = total;
    return true;
}

RecordingTextSearchResultView::RecordingTextSearchResultView(std::string logPrefix, std::string deviceID,
                                                             std::string searchToken, std::string maxResults)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceTextSearchResultResponse>())
    , m_deviceID(std::move(deviceID))
    , m_searchToken(std::move(searchToken))
    , m_maxResults(std::move(maxResults))
{
}
RecordingTextSearchResultView::~RecordingTextSearchResultView() = default;

std::string RecordingTextSearchResultView::RequestUri()
{
    std::ostringstream uri;
    uri << kMetadataUri << "view";
    AppendUriParameter(uri, "Type", "Results");
    AppendUriParameter(uri, "SearchToken", m_searchToken);
    AppendUriParameter(uri, "ResultFromIndex", "1");
    AppendUriParameter(uri, "MaxResults", m_maxResults);
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingTextSearchResultView::ProcessPost()
{
    return Succeed(m_response);
}

// Reads the reply in two passes, counts and interval first, because the table of hits can only be
// sized once TotalResultsFound is known. After a false return the hit list is empty, though counts
// read before the failure may be set.
bool RecordingTextSearchResultView::parseIni(const NameValueText& table)
{
    m_expiryTime.clear();
    m_intervalFrom.clear();
    m_intervalTo.clear();
    m_totalResultsFound = 0;
    m_totalCount = 0;
    m_results.clear();
    for (const auto& [key, value] : table.m_valueList) {
        if (key == "SearchTokenExpirytime") {
            m_expiryTime = value;
        } else if (key == "TotalResultsFound") {
            if (!ReadCount(value, m_totalResultsFound))
                return false;
        } else if (key == "TotalCount") {
            if (!ReadCount(value, m_totalCount))
                return false;
        } else if (key == "IntervalFrom") {
            m_intervalFrom = value;
        } else if (key == "IntervalTo") {
            m_intervalTo = value;
        }
    }
    // The table of hits is as long as the device announces; a count that no
    // line of the reply could fill is not believed (it would only cost
    // memory), and neither is a negative one.
    if (m_totalResultsFound < 0 || static_cast<std::size_t>(m_totalResultsFound) > table.m_valueList.size())
        return false;
    // Hit number n lands in slot n - 1. A hit that no line describes keeps its slot with default
    // values, so the list length equals the announced count.
    std::vector<TextSearchResult> hits(static_cast<std::size_t>(m_totalResultsFound));
    for (const auto& [key, value] : table.m_valueMap) {
        std::vector<std::string> parts = ViewText::SplitKey(key);
        if (parts.size() < 3)
            continue;
        // Sorted, the hit number comes first and the attribute second, except
        // for "TextData", which sorts after "Result" and so reads as "Result".
        std::sort(parts.begin(), parts.end());
        // "Result.3.PlayTime" sorts to "3", "PlayTime", "Result": digits come before letters,
        // which puts the number in front.
        int number = 0;
        tryStoi(parts[0], number, 0);
        // An unreadable number stays 0 and is dropped here with those beyond the table; the check
        // also guards the index below.
        if (number < 1 || number > m_totalResultsFound)
            continue;
        TextSearchResult& hit = hits[static_cast<std::size_t>(number - 1)];
        hit.deviceID = m_deviceID;
        const std::string& attribute = parts[1];
        if (attribute == "DeviceID") {
            int posDevice = -1;
            tryStoi(value, posDevice, -1);
            hit.posDeviceID = posDevice;
        } else if (attribute == "Date") {
            hit.date = value;
        } else if (attribute == "PlayTime") {
            hit.playTime = value;
        } else if (attribute == "ChannelIDList") {
            hit.channelIDList = value;
        } else if (attribute == "KeywordsMatched") {
            hit.keywordsMatched = value;
        } else if (attribute == "Result" || attribute == "TextData") {
            hit.textData = value;
        }
    }
    m_results = std::move(hits);
    return true;
}

RecordingTextSearchControlCancel::RecordingTextSearchControlCancel(std::string logPrefix, std::string searchToken)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceTextSearchResultResponse>())
    , m_searchToken(std::move(searchToken))
{
}
RecordingTextSearchControlCancel::~RecordingTextSearchControlCancel() = default;

std::string RecordingTextSearchControlCancel::RequestUri()
{
    std::ostringstream uri;
    uri << kMetadataUri << "control";
    AppendUriParameter(uri, "Mode", "Cancel");
    AppendUriParameter(uri, "SearchToken", m_searchToken);
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingTextSearchControlCancel::ProcessPost()
{
    return Succeed(m_response);
}

// The content of the reply is ignored; a document that parsed as JSON is enough for true.
bool RecordingTextSearchControlCancel::parseJson(const rapidjson::Document&)
{
    return true;
}

} // namespace Corvane::Device
