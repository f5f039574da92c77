/*
 * Builds the ai.cgi search requests and turns their JSON replies into a token, a status or result
 * records. A control starts the search and keeps the token and the announced total; that token
 * must then be handed to a view, which asks either for the status or for one page of results. Both
 * searches share these two classes, and m_ocr selects the submenu, the parameters sent and the
 * fields read. Records go into the response given to the view's constructor, while ProcessPost
 * returns the command's own response, which carries just the success code.
 */
#include "cgis/AiSearchCgi.h"

#include "Log.h"
#include "cgis/NameValueText.h"
#include "cgis/RecordingTime.h"
#include "cgis/RecordingTimelineCgi.h"
#include "cgis/SearchJson.h"

#include <QUuid>

#include <cstdint>

#include <sstream>
#include <utility>
#include <vector>

namespace Corvane::Device {

namespace {

std::shared_ptr<ResponseBase> Succeed(const std::shared_ptr<ResponseBase>& response)
{
    response->errorCode = ErrorCode::Success;
    return response;
}

const char* Submenu(bool ocr)
{
    return ocr ? "ocrsearch" : "metaattributesearch";
}

const char* ClassTypeName(int classType)
{
    // The cast accepts whatever integer the request holds; a value outside the three cases,
    // AiClassType::Ocr included, gives an empty name instead of failing.
    switch (static_cast<AiClassType>(classType)) {
    case AiClassType::Person:
        return "Person";
    case AiClassType::Vehicle:
        return "Vehicle";
    case AiClassType::Face:
        return "Face";
    default:
        return "";
    }
}

// Appends every string of the array at the end of `path` (objects below
// `object`); anything else there is absent.
void Strings(const rapidjson::Value& object, std::initializer_list<const char*> path, std::vector<std::string>& out)
{
    // Walks one level per name, so {"Clothing", "Tops", "ColorString"} ends at
    // object.Clothing.Tops.ColorString. A missing step leaves `out` as it was.
    const rapidjson::Value* at = &object;
    for (const char* name : path) {
        at = SearchJson::Member(*at, name);
        if (!at)
            return;
    }
    if (!at->IsArray())
        return;
    // Elements that are not strings are skipped one by one; the others keep their order. Passing
    // the length keeps text with an embedded NUL whole.
    for (const auto& element : at->GetArray())
        if (element.IsString())
            out.emplace_back(element.GetString(), element.GetStringLength());
}

} // namespace

// The JsonParser base is constructed after BaseCommand, so BaseCommand may keep the pointer it
// gets here but must not call through it during construction.
AiSearchControl::AiSearchControl(std::string logPrefix, std::shared_ptr<DeviceMetaAttributeSearchRequest> request,
                                 bool ocr)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceMetaAttributeSearchResponse>())
    , m_request(std::move(request))
    , m_ocr(ocr)
{
}
AiSearchControl::~AiSearchControl() = default;

std::string AiSearchControl::RequestUri()
{
    // The request is dereferenced without a check, so the control must be created with a non-null
    // one. It is read here, not in the constructor, so later changes to the shared request still
    // show up in the URI.
    const auto& r = *m_request;
    std::ostringstream uri;
    uri << "/vlk-cgi/ai.cgi?msubmenu=" << Submenu(m_ocr) << "&action=control";
    AppendUriParameter(uri, "Mode", "Start");
    AppendUriParameter(uri, "FromDate", ToIsoUtcString(r.fromDate));
    AppendUriParameter(uri, "ToDate", ToIsoUtcString(r.toDate));
    // An empty channel list leaves the parameter out altogether instead of sending it without a
    // value.
    if (!r.channelIDList.empty())
        AppendUriParameter(uri, "ChannelIDList", ChannelListValue(r.channelIDList));
    // The attribute search sends a class type every time; the OCR search has no class and sends
    // its text only when there is some.
    if (!m_ocr)
        AppendUriParameter(uri, "ClassType", ClassTypeName(r.classType));
    else if (!r.searchText.empty())
        AppendUriParameter(uri, "SearchText", r.searchText);
    return uri.str();
}

std::shared_ptr<ResponseBase> AiSearchControl::ProcessPost()
{
    // The token and the count are not copied into the response; they are read from the control
    // through searchToken() and totalCount().
    return Succeed(m_response);
}

bool AiSearchControl::parseJson(const rapidjson::Document& document)
{
    // Neither result is checked, so a reply without a token or count still counts as parsed; the
    // caller has to look at searchToken() itself.
    SearchJson::String(document, "SearchToken", m_searchToken);
    SearchJson::Int(document, "TotalCount", m_totalCount);
    return true;
}

AiSearchView::AiSearchView(std::string logPrefix, std::shared_ptr<DeviceMetaAttributeSearchResponse> response,
                           std::string searchToken, bool isResult, int resultFromIndex, int maxResults,
                           std::string deviceId, bool ocr)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceMetaAttributeSearchResponse>())
    , m_pageResponse(std::move(response))
    , m_searchToken(std::move(searchToken))
    , m_isResult(isResult)
    , m_resultFromIndex(resultFromIndex)
    , m_maxResults(maxResults)
    , m_deviceId(std::move(deviceId))
    , m_ocr(ocr)
{
}
AiSearchView::~AiSearchView() = default;

std::string AiSearchView::RequestUri()
{
    std::ostringstream uri;
    uri << "/vlk-cgi/ai.cgi?msubmenu=" << Submenu(m_ocr) << "&action=view";
    AppendUriParameter(uri, "Mode", "Start");
    AppendUriParameter(uri, "Type", m_isResult ? "Results" : "Status");
    AppendUriParameter(uri, "SearchToken", m_searchToken);
    // Only a results request is paged. With index 101 and a maximum of 100 it asks for the page
    // that starts at result 101.
    if (m_isResult) {
        AppendUriParameter(uri, "ResultFromIndex", std::to_string(m_resultFromIndex));
        AppendUriParameter(uri, "MaxResults", std::to_string(m_maxResults));
    }
    return uri.str();
}

std::shared_ptr<ResponseBase> AiSearchView::ProcessPost()
{
    // This is the view's own response, not m_pageResponse, whose error code is left alone here.
    return Succeed(m_response);
}

bool AiSearchView::ReadResolution(const std::string& text, int& width, int& height, bool& fatal)
{
    fatal = false;
    const auto x = text.find('x');
    // Without an 'x' the position is npos and substr takes the whole text, so "1920" still yields
    // a width before the missing height is noticed below.
    const std::string first = text.substr(0, x);
    if (!tryStoi(first, width, 0))
        return false;
    // Reached only when the width was a number: "1920" is fatal, whereas "abc" has already
    // returned as a plain failure.
    if (x == std::string::npos) {
        fatal = true;
        return false;
    }
    // A second 'x' ends the height: in "1920x1080x2" the separators are at 4 and 9, so four
    // characters from position 5 are read, giving 1080.
    const auto next = text.find('x', x + 1);
    return tryStoi(text.substr(x + 1, next == std::string::npos ? std::string::npos : next - x - 1), height, 0);
}

std::string AiSearchView::NewEventLogId()
{
    // The id is made here and does not come from the device, so fetching the same result twice
    // gives two different ids.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

bool AiSearchView::parseJson(const rapidjson::Document& document)
{
    CLOG_DEBUG(m_logPrefix.c_str(), m_ocr ? "AiOcrSearchView(), m_isResult={} " : "AiMetaAttributeSearchView(), m_isResult={} ",
               m_isResult);
    std::string status;
    // Set for status and results requests alike; a reply without a Status counts as not complete.
    m_isComplete = SearchJson::String(document, "Status", status) && status == "Completed";
    if (!m_isResult || !m_pageResponse)
        return true;
    // A reply without a Results array is still a success, with a page count of 0.
    const rapidjson::Value* results = SearchJson::Array(document, "Results");
    if (!results)
        return true;
    for (const auto& element : results->GetArray()) {
        // The record is built locally and appended only at the end of the loop body, so a result
        // that is left out leaves nothing behind in the shared response.
        MetaAttribute record;
        record.deviceId = m_deviceId;
        record.eventLogId = NewEventLogId();
        // The device's own index: a result left out below keeps its place.
        record.resultIndex = m_resultFromIndex + m_pageCount;
        // Raised before anything can skip the result. Starting at 101 with the second result left
        // out, the third still gets index 103 and the page count is 3.
        ++m_pageCount;
        if (m_ocr)
            record.attributeType = static_cast<int>(AiClassType::Ocr);
        std::string text;
        if (SearchJson::String(element, "DateTime", text))
            record.deviceTime = FromIsoString(text);
        int number = 0;
        // Channels are moved from counting at 0 to counting at 1, so 0 becomes 1. The upper bound
        // keeps the addition from overflowing.
        if (SearchJson::Int(element, "Channel", number) && number < INT32_MAX)
            record.channelId = number + 1;
        if (m_ocr) {
            SearchJson::String(element, "Text", record.ocrNumber);
        } else if (const rapidjson::Value* attributes = SearchJson::Member(element, "Attributes");
                   attributes && attributes->IsObject()) {
            // The three blocks are not exclusive: if several objects are present all their lists
            // are filled, and the last one found sets the type, vehicle over face over person.
            if (const rapidjson::Value* person = SearchJson::Member(*attributes, "Person")) {
                record.attributeType = static_cast<int>(AiClassType::Person);
                Strings(*person, {"Gender"}, record.personGender);
                Strings(*person, {"Clothing", "Tops", "ColorString"}, record.personClothingTopColor);
                Strings(*person, {"Clothing", "Bottoms", "ColorString"}, record.personClothingBottomColor);
                Strings(*person, {"Belonging", "Bag"}, record.personBag);
            }
            if (const rapidjson::Value* face = SearchJson::Member(*attributes, "Face")) {
                record.attributeType = static_cast<int>(AiClassType::Face);
                Strings(*face, {"Gender"}, record.faceGender);
                Strings(*face, {"AgeType"}, record.faceAge);
                Strings(*face, {"Hat"}, record.faceHat);
                Strings(*face, {"Opticals"}, record.faceGlasses);
                Strings(*face, {"Mask"}, record.faceMask);
            }
            if (const rapidjson::Value* vehicle = SearchJson::Member(*attributes, "Vehicle")) {
                record.attributeType = static_cast<int>(AiClassType::Vehicle);
                Strings(*vehicle, {"Type"}, record.vehicleType);
                Strings(*vehicle, {"ColorString"}, record.vehicleColor);
            }
        }
        SearchJson::String(element, "ImageURL", record.imageUrl);
        // A result without a Resolution is kept; only one that is present and unreadable drops the
        // record or fails the reply.
        if (SearchJson::String(element, "Resolution", text)) {
            bool fatal = false;
            if (!ReadResolution(text, record.imageWidth, record.imageHeight, fatal)) {
                // Records already appended from this page stay in the shared response when the
                // parse fails here.
                if (fatal)
                    return false; // a width alone: the device's reply cannot be read further
                continue;         // this result is left out
            }
        }
        SearchJson::Int(element, "ObjectID", record.objectId);
        SearchJson::String(element, "BkID", record.bookmarkId);
        CLOG_DEBUG(m_logPrefix.c_str(), "AiMetaAttributeSearchView(), url={}", record.imageUrl);
        m_pageResponse->results.push_back(std::move(record));
    }
    return true;
}

} // namespace Corvane::Device
