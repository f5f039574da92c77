/*
 * Builds the recorder's bookmark queries and turns the JSON replies into response objects. Each
 * command takes the same path: the constructor creates the response, RequestUri builds the query
 * from the request, parseJson records the outcome in that response, and ProcessPost hands it back.
 * parseJson returns true even for a refused or incomplete reply; the failure travels in errorCode
 * instead. The request is shared with the caller and must not be null, since it is read when the
 * URI is built.
 */
#include "cgis/RecordingBookmarkCgi.h"

#include "Log.h"
#include "cgis/CgiUri.h"
#include "cgis/NameValueText.h"
#include "cgis/RecordingTime.h"
#include "cgis/RecordingTimelineCgi.h"
#include "cgis/SearchJson.h"

#include <cstdint>
#include <sstream>
#include <utility>

namespace Corvane::Device {

namespace {

const char* const kBookmarkUri = "/vlk-cgi/recording.cgi?msubmenu=bookmark&action=";

// A reply accepted only when "Response" is exactly "Success".
bool Accepted(const rapidjson::Document& document)
{
    std::string text;
    return SearchJson::String(document, "Response", text) && text == "Success";
}

} // namespace

// BaseCommand is the first base, so it is constructed before JsonParser. The parser pointer passed
// here can be stored by that constructor, but must not be called through until construction has
// finished.
RecordingBookmarkAdd::RecordingBookmarkAdd(std::string logPrefix, std::shared_ptr<DeviceAddBookmarkRequest> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceAddBookmarkResponse>())
    , m_request(std::move(request))
{
}
RecordingBookmarkAdd::~RecordingBookmarkAdd() = default;

std::string RecordingBookmarkAdd::RequestUri()
{
    const auto& b = m_request->bookmark;
    std::ostringstream uri;
    uri << kBookmarkUri << "add";
    AppendUriParameter(uri, "FromDate", ToIsoUtcString(b.startTime));
    AppendUriParameter(uri, "ToDate", ToIsoUtcString(b.endTime));
    // The user's name, percent-encoded once as an RFC 3986 query value.
    uri << "&Name=" << CgiUri::EncodeQueryComponent(b.name);
    AppendUriParameter(uri, "Category", b.category);
    // SubCategory and ChannelIDList are sent only when they hold something, while Category above
    // is sent even when empty.
    if (!b.subCategory.empty())
        AppendUriParameter(uri, "SubCategory", b.subCategory);
    AppendUriParameter(uri, "OverlappedID", std::to_string(b.overlappedID));
    AppendUriParameter(uri, "ObjectID", std::to_string(b.objectID));
    if (!b.channelIDs.empty())
        AppendUriParameter(uri, "ChannelIDList", ChannelListValue(b.channelIDs));
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingBookmarkAdd::ProcessPost()
{
    return m_response;
}

bool RecordingBookmarkAdd::parseJson(const rapidjson::Document& document)
{
    // The downcast is valid because the constructor created m_response as a
    // DeviceAddBookmarkResponse; change the two together.
    auto& response = static_cast<DeviceAddBookmarkResponse&>(*m_response);
    if (SearchJson::String(document, "BkID", response.bookmarkID)) {
        CLOG_DEBUG(m_logPrefix.c_str(), "RecordingBookmarkAdd.parseJason() BkID={}", response.bookmarkID);
    } else {
        CLOG_DEBUG(m_logPrefix.c_str(), "RecordingBookmarkAdd.parseJason() BkID not found");
        // A reply without BkID counts as a failed add, because update and remove can address a
        // bookmark only by that identifier.
        response.errorCode = ErrorCode::InvalidRequest;
    }
    return true;
}

RecordingBookmarkUpdate::RecordingBookmarkUpdate(std::string logPrefix,
                                                 std::shared_ptr<DeviceUpdateBookmarkRequest> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<ResponseBase>())
    , m_request(std::move(request))
{
}
RecordingBookmarkUpdate::~RecordingBookmarkUpdate() = default;

std::string RecordingBookmarkUpdate::RequestUri()
{
    std::ostringstream uri;
    uri << kBookmarkUri << "update";
    AppendUriParameter(uri, "BkID", m_request->bookmarkID);
    // Free text needs encoding here: a raw "&" in a name would end the value and start a new
    // parameter. "Gate & yard" goes out as "Gate%20%26%20yard".
    uri << "&Name=" << CgiUri::EncodeQueryComponent(m_request->name);
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingBookmarkUpdate::ProcessPost()
{
    return m_response;
}

bool RecordingBookmarkUpdate::parseJson(const rapidjson::Document& document)
{
    // The reply is read only for its verdict. errorCode is left alone on acceptance, so a value
    // set earlier on the response survives.
    if (!Accepted(document))
        m_response->errorCode = ErrorCode::InvalidRequest;
    return true;
}

RecordingBookmarkRemove::RecordingBookmarkRemove(std::string logPrefix,
                                                 std::shared_ptr<DeviceRemoveBookmarkRequest> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<ResponseBase>())
    , m_request(std::move(request))
{
}
RecordingBookmarkRemove::~RecordingBookmarkRemove() = default;

std::string RecordingBookmarkRemove::RequestUri()
{
    std::ostringstream uri;
    uri << kBookmarkUri << "remove";
    // The identifier alone selects the bookmark; it is the BkID obtained from an add or view
    // reply.
    AppendUriParameter(uri, "BkID", m_request->bookmarkID);
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingBookmarkRemove::ProcessPost()
{
    return m_response;
}

bool RecordingBookmarkRemove::parseJson(const rapidjson::Document& document)
{
    if (!Accepted(document))
        m_response->errorCode = ErrorCode::InvalidRequest;
    return true;
}

RecordingBookmarkView::RecordingBookmarkView(std::string logPrefix, std::shared_ptr<DeviceGetAllBookmarkRequest> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceGetAllBookmarkResponse>())
    , m_request(std::move(request))
{
}
RecordingBookmarkView::~RecordingBookmarkView() = default;

std::string RecordingBookmarkView::RequestUri()
{
    std::ostringstream uri;
    uri << kBookmarkUri << "view";
    // With no channels in the request the filter is omitted altogether, so the query names no
    // channel.
    if (!m_request->channelIDs.empty())
        AppendUriParameter(uri, "ChannelIDList", ChannelListValue(m_request->channelIDs));
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingBookmarkView::ProcessPost()
{
    return m_response;
}

// Converts each element of BookmarkResults into one DeviceBookmark, in the order of the reply. A
// missing array is an error, whereas an empty array is a valid answer that adds no bookmarks.
bool RecordingBookmarkView::parseJson(const rapidjson::Document& document)
{
    auto& response = static_cast<DeviceGetAllBookmarkResponse&>(*m_response);
    const rapidjson::Value* results = SearchJson::Array(document, "BookmarkResults");
    if (!results) {
        response.errorCode = ErrorCode::InvalidRequest;
        return true;
    }
    for (const auto& element : results->GetArray()) {
        DeviceBookmark bookmark;
        // The device identifier comes from the request, not from the reply, so that each bookmark
        // can be traced to its recorder.
        bookmark.deviceID = m_request->deviceID;
        std::string text;
        // The text and number buffers are reused between fields, so a value is copied only when
        // its own read succeeds. Otherwise an absent ToDate could pick up the FromDate text.
        if (SearchJson::String(element, "FromDate", text))
            bookmark.startTime = FromIsoString(text);
        if (SearchJson::String(element, "ToDate", text))
            bookmark.endTime = FromIsoString(text);
        SearchJson::String(element, "Name", bookmark.name);
        SearchJson::String(element, "Category", bookmark.category);
        SearchJson::String(element, "SubCategory", bookmark.subCategory);
        SearchJson::String(element, "BkID", bookmark.bookmarkID);
        int number = 0;
        if (SearchJson::Int(element, "OverlappedID", number))
            bookmark.overlappedID = number;
        if (SearchJson::Int(element, "ObjectID", number))
            bookmark.objectID = number;
        if (const rapidjson::Value* channels = SearchJson::Array(element, "ChannelIDList")) {
            for (const auto& channel : channels->GetArray()) {
                // Channel numbers are expected as JSON strings; an element of another type is
                // skipped and the rest of the list is still read.
                if (!channel.IsString())
                    continue;
                int value = 0;
                tryStoi(std::string(channel.GetString(), channel.GetStringLength()), value, 0);
                // The device counts channels from 0 and the bookmark from 1, so "0" becomes "1".
                // The sum is done in 64 bits because adding 1 to the largest int would overflow.
                bookmark.channelIDs.push_back(std::to_string(static_cast<std::int64_t>(value) + 1));
            }
        }
        response.bookmarks.push_back(std::move(bookmark));
    }
    return true;
}

} // namespace Corvane::Device
