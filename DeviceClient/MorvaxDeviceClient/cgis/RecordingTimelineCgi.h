#pragma once

// recording.cgi views of what a recorder holds: the days of a month with
// recordings (calendarsearch), the overlapped recording ids of a range
// (overlapped), the first and last recorded instants (searchrecordingperiod)
// and the recorded periods of a range (timeline). Replies are name=value
// text; keys that do not have the expected shape are skipped.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Device {

class NameValueText;

// Channel ids (counted from 1) as the device's channel numbers, "0,2".
std::string ChannelListValue(const std::vector<std::string>& channelIDList);

class RecordingCalendarsearchView : public BaseCommand, public IniParser
{
public:
    RecordingCalendarsearchView(std::string logPrefix, std::shared_ptr<DeviceCalendarSearchRequest> request);
    ~RecordingCalendarsearchView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

private:
    std::shared_ptr<DeviceCalendarSearchRequest> m_request;
};

class RecordingOverlappedView : public BaseCommand, public IniParser
{
public:
    RecordingOverlappedView(std::string logPrefix, std::shared_ptr<DeviceGetOverlappedIdRequest> request);
    ~RecordingOverlappedView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

private:
    std::shared_ptr<DeviceGetOverlappedIdRequest> m_request;
};

class RecordingSearchRecordingPeriodView : public BaseCommand, public IniParser
{
public:
    RecordingSearchRecordingPeriodView(std::string logPrefix,
                                       std::shared_ptr<DeviceGetRecordingPeriodRequest> request);
    ~RecordingSearchRecordingPeriodView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

private:
    std::shared_ptr<DeviceGetRecordingPeriodRequest> m_request;
};

class RecordingTimelineView : public BaseCommand, public IniParser
{
public:
    RecordingTimelineView(std::string logPrefix, std::shared_ptr<DeviceGetTimelineRequest> request);
    ~RecordingTimelineView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
    bool readsIniText() const override { return true; }
    bool parseIniText(std::string_view text) override;

private:
    std::shared_ptr<DeviceGetTimelineRequest> m_request;
};

} // namespace Corvane::Device
