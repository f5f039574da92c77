#pragma once

// recording.cgi eventsearch: the device's long search of the events it
// logged with its recordings. Start (control, Mode=Start) gives a token;
// the view polls the status (Type=Status) and fetches pages of hits
// (Type=Results); control Mode=Cancel releases the token. Replies are JSON.

#include "cgis/BaseCommand.h"
#include "cgis/JsonParser.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <cstddef>
#include <memory>
#include <string>

namespace Corvane::Device {

class RecordingEventSearchControl : public BaseCommand, public JsonParser
{
public:
    RecordingEventSearchControl(std::string logPrefix, std::shared_ptr<DeviceEventSearchRequest> request,
                                int overlappedId);
    ~RecordingEventSearchControl() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;
    const std::string& searchToken() const { return m_searchToken; }

private:
    std::shared_ptr<DeviceEventSearchRequest> m_request;
    int m_overlappedId = -1;
    std::string m_searchToken;
};

class RecordingEventSearchView : public BaseCommand, public JsonParser
{
public:
    // Status view when isResult is false; otherwise one results page, whose
    // hits are appended to `idResponse`.
    RecordingEventSearchView(std::string logPrefix, std::string searchToken, bool isResult, int resultFromIndex,
                             int maxResults, std::shared_ptr<DeviceEventSearchResponse> idResponse);
    ~RecordingEventSearchView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;
    bool isResult() const { return m_isResult; }
    bool isComplete() const { return m_isComplete; }
    int totalCount() const { return m_totalCount; }
    // Hits this page added.
    std::size_t added() const { return m_added; }

private:
    std::string m_searchToken;
    bool m_isResult = false;
    int m_resultFromIndex = 1;
    int m_maxResults = 0;
    std::shared_ptr<DeviceEventSearchResponse> m_idResponse;
    bool m_isComplete = false;
    int m_totalCount = 0;
    std::size_t m_added = 0;
};

class RecordingEventSearchControlCancel : public BaseCommand, public JsonParser
{
public:
    RecordingEventSearchControlCancel(std::string logPrefix, std::string searchToken);
    ~RecordingEventSearchControlCancel() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::string m_searchToken;
};

} // namespace Corvane::Device
