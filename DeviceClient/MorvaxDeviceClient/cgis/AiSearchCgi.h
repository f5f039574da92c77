#pragma once

// ai.cgi long searches: metaattributesearch (best shots of people, faces and
// vehicles with their attributes) and ocrsearch (licence plates). Control
// Mode=Start gives a token and the announced count; the view polls the
// status and fetches pages of results. The device is never asked to release
// the token. Replies are JSON.

#include "cgis/BaseCommand.h"
#include "cgis/JsonParser.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <memory>
#include <string>

namespace Corvane::Device {

// The searches' control: AiMetaAttributeSearchControl or AiOcrSearchControl.
class AiSearchControl : public BaseCommand, public JsonParser
{
public:
    AiSearchControl(std::string logPrefix, std::shared_ptr<DeviceMetaAttributeSearchRequest> request, bool ocr);
    ~AiSearchControl() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;
    const std::string& searchToken() const { return m_searchToken; }
    int totalCount() const { return m_totalCount; }

private:
    std::shared_ptr<DeviceMetaAttributeSearchRequest> m_request;
    bool m_ocr = false;
    std::string m_searchToken;
    int m_totalCount = 0;
};

class AiMetaAttributeSearchControl : public AiSearchControl
{
public:
    AiMetaAttributeSearchControl(std::string logPrefix, std::shared_ptr<DeviceMetaAttributeSearchRequest> request)
        : AiSearchControl(std::move(logPrefix), std::move(request), false)
    {
    }
};

class AiOcrSearchControl : public AiSearchControl
{
public:
    AiOcrSearchControl(std::string logPrefix, std::shared_ptr<DeviceMetaAttributeSearchRequest> request)
        : AiSearchControl(std::move(logPrefix), std::move(request), true)
    {
    }
};

// The searches' view: AiMetaAttributeSearchView or AiOcrSearchView. A
// results view appends the page's records to `response`.
class AiSearchView : public BaseCommand, public JsonParser
{
public:
    AiSearchView(std::string logPrefix, std::shared_ptr<DeviceMetaAttributeSearchResponse> response,
                 std::string searchToken, bool isResult, int resultFromIndex, int maxResults, std::string deviceId,
                 bool ocr);
    ~AiSearchView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;
    bool isComplete() const { return m_isComplete; }
    // The results the device sent on the page, those left out included:
    // the next page starts after all of them.
    int pageCount() const { return m_pageCount; }

    // "1920x1080" -> 1920, 1080. False (the result is left out) when a part
    // is not a number; `fatal` when the width stands alone (the whole reply
    // fails).
    static bool ReadResolution(const std::string& text, int& width, int& height, bool& fatal);
    // A random version-4 UUID, 36 lower-case characters with hyphens.
    static std::string NewEventLogId();

private:
    std::shared_ptr<DeviceMetaAttributeSearchResponse> m_pageResponse;
    bool m_isComplete = false;
    int m_pageCount = 0;
    std::string m_searchToken;
    bool m_isResult = false;
    int m_resultFromIndex = 1;
    int m_maxResults = 100;
    std::string m_deviceId;
    bool m_ocr = false;
};

class AiMetaAttributeSearchView : public AiSearchView
{
public:
    AiMetaAttributeSearchView(std::string logPrefix, std::shared_ptr<DeviceMetaAttributeSearchResponse> response,
                              std::string searchToken, bool isResult, int resultFromIndex, int maxResults,
                              std::string deviceId)
        : AiSearchView(std::move(logPrefix), std::move(response), std::move(searchToken), isResult, resultFromIndex,
                       maxResults, std::move(deviceId), false)
    {
    }
};

class AiOcrSearchView : public AiSearchView
{
public:
    AiOcrSearchView(std::string logPrefix, std::shared_ptr<DeviceMetaAttributeSearchResponse> response,
                    std::string searchToken, bool isResult, int resultFromIndex, int maxResults, std::string deviceId)
        : AiSearchView(std::move(logPrefix), std::move(response), std::move(searchToken), isResult, resultFromIndex,
                       maxResults, std::move(deviceId), true)
    {
    }
};

} // namespace Corvane::Device
