#include "cgis/RecordingTimelineCgi.h"

#include "cgis/CgiUri.h"
#include "cgis/NameValueText.h"
#include "cgis/RecordingTime.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>

namespace Corvane::Device {

namespace {

// Keys are cut at every '.', empty parts kept; at most kMaxParts are kept
// and `count` tells how many there were.
constexpr std::size_t kMaxParts = 6;
struct KeyParts {
    std::array<std::string_view, kMaxParts> part;
    std::size_t count = 0;
};

KeyParts SplitParts(std::string_view key)
{
    KeyParts parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t dot = key.find('.', begin);
        const std::size_t end = dot == std::string_view::npos ? key.size() : dot;
        if (parts.count < kMaxParts)
            parts.part[parts.count] = key.substr(begin, end - begin);
        ++parts.count;
        if (dot == std::string_view::npos)
            break;
        begin = dot + 1;
    }
    return parts;
}

// Decimal integer at the start of the text as stoi reads it (blanks, sign,
// digits, anything after ignored); false without digits or past int range.
bool ReadInt(std::string_view text, int& value)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    std::int64_t number = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
        number = number * 10 + (text[at] - '0');
        if (number > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (digits == 0)
        return false;
    number = negative ? -number : number;
    if (number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min())
        return false;
    value = static_cast<int>(number);
    return true;
}

// Channel id of a reply's channel number: n + 1 as decimal text.
std::string ChannelIdOf(int number)
{
    return std::to_string(static_cast<std::int64_t>(number) + 1);
}

// Character i of the text set to '1' marks day i + 1; past the 31st ignored.
DayRecordFlags DayFlags(const std::string& text)
{
    DayRecordFlags days{};
    for (std::size_t i = 0; i < text.size() && i < days.size(); ++i)
        days[i] = text[i] == '1';
    return days;
}

void AppendIntList(const std::string& text, std::vector<int>& out)
{
    std::string_view rest(text);
    while (true) {
        const std::size_t comma = rest.find(',');
        int value = 0;
        if (ReadInt(rest.substr(0, comma), value))
            out.push_back(value);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
}

bool Contains(std::string_view key, std::string_view word)
{
    return key.find(word) != std::string_view::npos;
}

std::shared_ptr<ResponseBase> Succeed(const std::shared_ptr<ResponseBase>& response)
{
    response->errorCode = ErrorCode::Success;
    return response;
}

const char* const kRecordingUri = "/vlk-cgi/recording.cgi?msubmenu=";

} // namespace

std::string ChannelListValue(const std::vector<std::string>& channelIDList)
{
    std::string out;
    for (const auto& id : channelIDList) {
        if (!out.empty())
            out += ',';
        out += std::to_string(CgiUri::ChannelIndex(id));
    }
    return out;
}

// ---- calendarsearch ---------------------------------------------------------

RecordingCalendarsearchView::RecordingCalendarsearchView(std::string logPrefix,
                                                         std::shared_ptr<DeviceCalendarSearchRequest> request)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceCalendarSearchResponse>())
    , m_request(std::move(request))
{
}
RecordingCalendarsearchView::~RecordingCalendarsearchView() = default;

std::string RecordingCalendarsearchView::RequestUri()
{
    const auto& r = *m_request;
    std::ostringstream uri;
    uri << kRecordingUri << "calendarsearch&action=view";
    if (r.month != 0)
        AppendUriParameter(uri, "Month", ToIsoUtcString(r.month).substr(0, 7));
    if (!r.primaryDeviceIPAddress.empty())
        AppendUriParameter(uri, "PrimaryDeviceIPAddress", r.primaryDeviceIPAddress);
    if (r.ignoreChannelBasedResults)
        AppendUriParameter(uri, "IgnoreChannelBasedResults", "True");
    else if (!r.channelIDList.empty())
        AppendUriParameter(uri, "ChannelIDList", ChannelListValue(r.channelIDList));
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingCalendarsearchView::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingCalendarsearchView::parseIni(const NameValueText& table)
{
    auto& response = static_cast<DeviceCalendarSearchResponse&>(*m_response);
    response.dayRecordExist = DayFlags(table.getString("Result"));
    for (const auto& [key, value] : table.m_valueList) {
        if (!Contains(key, "Channel"))
            continue;
        const KeyParts parts = SplitParts(key);
        int number = 0;
        if (parts.count != 3 || parts.part[2] != "Result" || !ReadInt(parts.part[1], number))
            continue;
        response.channelDayRecordExist[ChannelIdOf(number)] = DayFlags(value);
    }
    return true;
}

// ---- overlapped -------------------------------------------------------------

RecordingOverlappedView::RecordingOverlappedView(std::string logPrefix,
                                                 std::shared_ptr<DeviceGetOverlappedIdRequest> request)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceGetOverlappedIdResponse>())
    , m_request(std::move(request))
{
}
RecordingOverlappedView::~RecordingOverlappedView() = default;

std::string RecordingOverlappedView::RequestUri()
{
    const auto& r = *m_request;
    std::ostringstream uri;
    uri << kRecordingUri << "overlapped&action=view";
    if (!r.channelIDList.empty())
        AppendUriParameter(uri, "ChannelIDList", ChannelListValue(r.channelIDList));
    AppendUriParameter(uri, "FromDate", ToIsoUtcString(r.fromDate));
    AppendUriParameter(uri, "ToDate", ToIsoUtcString(r.toDate));
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingOverlappedView::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingOverlappedView::parseIni(const NameValueText& table)
{
    auto& info = static_cast<DeviceGetOverlappedIdResponse&>(*m_response).overlappedIdInfo;
    AppendIntList(table.getString("OverlappedIDList"), info.overlappedIdList);
    for (const auto& [key, value] : table.m_valueList) {
        if (!Contains(key, "Channel"))
            continue;
        const KeyParts parts = SplitParts(key);
        int number = 0;
        if (parts.count != 3 || !ReadInt(parts.part[1], number))
            continue;
        AppendIntList(value, info.channelOverlappedIdList[ChannelIdOf(number)]);
    }
    return true;
}

// ---- searchrecordingperiod ----------------------------------------------------

RecordingSearchRecordingPeriodView::RecordingSearchRecordingPeriodView(
    std::string logPrefix, std::shared_ptr<DeviceGetRecordingPeriodRequest> request)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceGetRecordingPeriodResponse>())
    , m_request(std::move(request))
{
}
RecordingSearchRecordingPeriodView::~RecordingSearchRecordingPeriodView() = default;

std::string RecordingSearchRecordingPeriodView::RequestUri()
{
    std::ostringstream uri;
    uri << kRecordingUri << "searchrecordingperiod&action=view";
    AppendUriParameter(uri, "ResultsInUTC", "True");
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingSearchRecordingPeriodView::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingSearchRecordingPeriodView::parseIni(const NameValueText& table)
{
    auto& response = static_cast<DeviceGetRecordingPeriodResponse&>(*m_response);
    response.startTime = FromIsoString(table.getString("StartTime"));
    response.endTime = FromIsoString(table.getString("EndTime"));
    return true;
}

// ---- timeline -----------------------------------------------------------------

RecordingTimelineView::RecordingTimelineView(std::string logPrefix,
                                             std::shared_ptr<DeviceGetTimelineRequest> request)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceGetTimelineResponse>())
    , m_request(std::move(request))
{
}
RecordingTimelineView::~RecordingTimelineView() = default;

std::string RecordingTimelineView::RequestUri()
{
    const auto& r = *m_request;
    std::ostringstream uri;
    uri << kRecordingUri << "timeline&action=view";
    AppendUriParameter(uri, "FromDate", ToIsoUtcString(r.fromDate));
    AppendUriParameter(uri, "ToDate", ToIsoUtcString(r.toDate));
    AppendUriParameter(uri, "Type", "All");
    if (r.overlappedId != -1)
        AppendUriParameter(uri, "OverlappedID", std::to_string(r.overlappedId));
    if (!r.channelIDList.empty())
        AppendUriParameter(uri, "ChannelIDList", ChannelListValue(r.channelIDList));
    if (!r.primaryDeviceIPAddress.empty())
        AppendUriParameter(uri, "PrimaryDeviceIPAddress", r.primaryDeviceIPAddress);
    return uri.str();
}

std::shared_ptr<ResponseBase> RecordingTimelineView::ProcessPost()
{
    return Succeed(m_response);
}

bool RecordingTimelineView::parseIni(const NameValueText& table)
{
    auto& timelines = static_cast<DeviceGetTimelineResponse&>(*m_response).timelineInfo.channelTimelines;
    const int overlappedId = m_request->overlappedId;
    // Every requested channel is answered, with an empty list at least.
    for (const auto& id : m_request->channelIDList)
        timelines[id].try_emplace(overlappedId);

    // channel number -> result index -> period; read in one pass, ordered by
    // index at the end.
    std::map<int, std::map<int, ChannelTimeline>> periods;
    for (const auto& [key, value] : table.m_valueList) {
        if (!Contains(key, "Channel") || !Contains(key, "Result"))
            continue;
        const KeyParts parts = SplitParts(key);
        int channel = 0;
        int index = 0;
        if (parts.count != 5 || !ReadInt(parts.part[1], channel) || !ReadInt(parts.part[3], index) || channel == -1
            || index == -1)
            continue;
        ChannelTimeline& period = periods[channel][index];
        const std::string_view field = parts.part[4];
        if (field == "StartTime")
            period.startTime = FromIsoString(value);
        else if (field == "EndTime")
            period.endTime = FromIsoString(value);
        else if (field == "Type")
            period.type = RecordingEventTypeFromString(value);
    }
    for (auto& [channel, byIndex] : periods) {
        auto& list = timelines[ChannelIdOf(channel)][overlappedId];
        list.reserve(list.size() + byIndex.size());
        for (auto& [index, period] : byIndex)
            list.push_back(period);
    }
    return true;
}

} // namespace Corvane::Device
