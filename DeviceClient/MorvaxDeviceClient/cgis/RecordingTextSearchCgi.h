#pragma once

// recording.cgi metadata: the device's long search of the text (POS) data it
// records beside the video. Start (control, Mode=Start) gives a token; the
// status view (JSON) is polled until "Completed"; the results view answers
// name=value lines "Result.<n>.<attribute>"; control Mode=Cancel releases
// the token.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"
#include "cgis/JsonParser.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Device {

// Every byte outside the unreserved characters of a URI (letters, digits,
// "-", ".", "_", "~") as %XX: the keyword may hold any text, "&" and "="
// included, and must reach the device as one value.
std::string PercentEncodeKeyword(const std::string& keyword);

class RecordingTextSearchControl : public BaseCommand, public JsonParser
{
public:
    RecordingTextSearchControl(std::string logPrefix, std::shared_ptr<DeviceTextSearchRequest> request);
    ~RecordingTextSearchControl() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;
    const std::string& searchToken() const { return m_searchToken; }

private:
    std::shared_ptr<DeviceTextSearchRequest> m_request;
    std::string m_searchToken;
};

class RecordingTextSearchView : public BaseCommand, public JsonParser
{
public:
    RecordingTextSearchView(std::string logPrefix, std::string deviceID, std::string searchToken);
    ~RecordingTextSearchView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;
    const std::string& searchToken() const { return m_receivedToken; }
    const std::string& status() const { return m_status; }
    std::int32_t totalCount() const { return m_totalCount; }

private:
    std::string m_deviceID;
    std::string m_searchToken;
    std::string m_receivedToken;
    std::string m_status;
    std::int32_t m_totalCount = 0;
};

class RecordingTextSearchResultView : public BaseCommand, public IniParser
{
public:
    RecordingTextSearchResultView(std::string logPrefix, std::string deviceID, std::string searchToken,
                                  std::string maxResults);
    ~RecordingTextSearchResultView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    const std::string& searchTokenExpiryTime() const { return m_expiryTime; }
    const std::string& intervalFrom() const { return m_intervalFrom; }
    const std::string& intervalTo() const { return m_intervalTo; }
    std::int32_t totalResultsFound() const { return m_totalResultsFound; }
    std::int32_t totalCount() const { return m_totalCount; }
    const std::vector<TextSearchResult>& results() const { return m_results; }

private:
    std::string m_deviceID;
    std::string m_searchToken;
    std::string m_maxResults;
    std::string m_expiryTime;
    std::string m_intervalFrom;
    std::string m_intervalTo;
    std::int32_t m_totalResultsFound = 0;
    std::int32_t m_totalCount = 0;
    std::vector<TextSearchResult> m_results;
};

class RecordingTextSearchControlCancel : public BaseCommand, public JsonParser
{
public:
    RecordingTextSearchControlCancel(std::string logPrefix, std::string searchToken);
    ~RecordingTextSearchControlCancel() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::string m_searchToken;
};

} // namespace Corvane::Device
