#pragma once

// recording.cgi smartsearch: the device's long search for motion, entering
// and exiting inside drawn areas and for crossings of drawn lines. Start
// (control, Mode=Start) gives a token; the view polls the status
// (Type=Status) and fetches every hit in one reply (Type=Results); control
// Mode=Cancel releases the token. Replies are JSON.

#include "cgis/BaseCommand.h"
#include "cgis/JsonParser.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <memory>
#include <string>
#include <vector>

namespace Corvane::Device {

// The value of a "Coordinates" key: every float as "%.9g" writes it,
// joined by ",".
std::string SmartSearchCoordinates(const std::vector<float>& coordinates);
// "Motion" 0, "Enter" 1, "Exit" 2, any other name 3 (a pass).
int SmartSearchResultTypeOf(const std::string& name);

class RecordingSmartSearchControl : public BaseCommand, public JsonParser
{
public:
    RecordingSmartSearchControl(std::string logPrefix, std::shared_ptr<DeviceSmartSearchRequest> request);
    ~RecordingSmartSearchControl() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;
    const std::string& searchToken() const { return m_searchToken; }
    int totalCount() const { return m_totalCount; }

private:
    std::shared_ptr<DeviceSmartSearchRequest> m_request;
    std::string m_searchToken;
    int m_totalCount = 0;
};

class RecordingSmartSearchView : public BaseCommand, public JsonParser
{
public:
    // Status view when isResult is false; otherwise the results view, whose
    // hits, total and token go into `searchResponse`.
    RecordingSmartSearchView(std::string logPrefix, std::string searchToken, bool isResult,
                             std::shared_ptr<DeviceSmartSearchResponse> searchResponse);
    ~RecordingSmartSearchView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;
    bool isResult() const { return m_isResult; }
    bool isComplete() const { return m_isComplete; }

private:
    std::shared_ptr<DeviceSmartSearchResponse> m_searchResponse;
    std::string m_searchToken;
    bool m_isResult = false;
    bool m_isComplete = false;
};

class RecordingSmartSearchControlCancel : public BaseCommand, public JsonParser
{
public:
    RecordingSmartSearchControlCancel(std::string logPrefix, std::string searchToken);
    ~RecordingSmartSearchControlCancel() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::string m_searchToken;
};

} // namespace Corvane::Device
