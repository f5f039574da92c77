/*
 * Asks the device which days, overlapped ids, overall period and timeline periods it has recorded,
 * and turns the name=value replies into response objects. Each view writes its query in RequestUri
 * and fills m_response while parsing; ProcessPost only sets the success code and returns that
 * object. The channel replies share one convention: keys are cut at the dots, and channel number n
 * in a key becomes the id n + 1. Timeline replies run through a reader that collects periods in
 * one pass and files them by channel and overlapped id at the end.
 */
#include "cgis/RecordingTimelineCgi.h"

#include "cgis/CgiUri.h"
#include "cgis/NameValueText.h"
#include "cgis/RecordingTime.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace Corvane::Device {

namespace {

// Keys are cut at every '.', empty parts kept; at most kMaxParts are kept
// and `count` tells how many there were.
constexpr std::size_t kMaxParts = 6;
// The parts are views into the key and are valid only as long as its text. count can exceed
// kMaxParts, so it must be checked before a part is used.
struct KeyParts {
    std::array<std::string_view, kMaxParts> part;
    std::size_t count = 0;
};

// "Channel.0.Result" gives 3 parts, and an empty key gives one empty part. A key of eight parts
// stores six and counts 8, so the callers' exact count checks turn it away.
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
        // Stops before the 64-bit sum can overflow. One more than the int maximum passes here
        // because -2147483648 needs it; the range check after the sign is applied rejects
        // +2147483648.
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
    // Widened first, so that the largest int gives "2147483648" instead of overflowing.
    return std::to_string(static_cast<std::int64_t>(number) + 1);
}

// Character i of the text set to '1' marks day i + 1; past the 31st ignored.
DayRecordFlags DayFlags(const std::string& text)
{
    // Starts all false, so days past the end of a short text stay unset. "0110" marks the 2nd and
    // 3rd.
    DayRecordFlags days{};
    for (std::size_t i = 0; i < text.size() && i < days.size(); ++i)
        days[i] = text[i] == '1';
    return days;
}

// Adds to the list without clearing it. An item that does not read as an int is skipped, so
// "0,x,3" adds 0 and 3, and an empty text adds nothing.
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

// The periods of a timeline reply ("Channel.<n>.Result.<i>.StartTime",
// "...EndTime", "...Type"), read in one pass without a copy of the text.
// The lines of one period come together, so they fill one entry; the
// entries come ordered by channel and index, and are sorted only when a
// device wrote them otherwise. Where a field comes twice the later line
// holds, and any other field of a period's key still makes the period.
class TimelinePageReader
{
public:
    // Only a first guess to save regrowth: 1500000 bytes reserve room for 10001 periods, and more
    // periods still fit.
    void reserve(std::size_t textSize)
    {
        // About 150 bytes of text per period.
        m_entries.reserve(textSize / 150 + 1);
    }

    // Takes a line such as "Channel.0.Result.1.StartTime" and ignores keys of another shape. The
    // substring test turns most unrelated keys away before they are split.
    void add(std::string_view key, std::string_view value)
    {
        if (!Contains(key, "Channel") || !Contains(key, "Result"))
            return;
        const KeyParts parts = SplitParts(key);
        int channel = 0;
        int index = 0;
        if (parts.count != 5 || !ReadInt(parts.part[1], channel) || !ReadInt(parts.part[3], index) || channel == -1
            || index == -1)
            return;
        // Compares with the last entry only, so a period whose lines are scattered gets several
        // entries; finish joins them.
        if (m_entries.empty() || m_entries.back().channel != channel || m_entries.back().index != index)
            m_entries.push_back({channel, index, {}, 0});
        Entry& entry = m_entries.back();
        const std::string_view field = parts.part[4];
        if (field == "StartTime") {
            entry.period.startTime = FromIsoString(value);
            // The bit is set even if the text does not read and the time is 0, so such a line
            // still replaces an earlier one in a merge.
            entry.set |= kStart;
        } else if (field == "EndTime") {
            entry.period.endTime = FromIsoString(value);
            entry.set |= kEnd;
        } else if (field == "Type") {
            entry.period.type = RecordingEventTypeFromString(value);
            entry.set |= kType;
        }
    }

    // Meant to be called once, after the last add. It appends to the lists already in timelines
    // and keeps the entries, so a second call would file the same periods twice.
    void finish(const DeviceGetTimelineRequest& request, decltype(TimelineInfo::channelTimelines)& timelines)
    {
        const int overlappedId = request.overlappedId;
        // Every requested channel is answered, with an empty list at least.
        for (const auto& id : request.channelIDList)
            timelines[id].try_emplace(overlappedId);
        const auto before = [](const Entry& a, const Entry& b) {
            return a.channel != b.channel ? a.channel < b.channel : a.index < b.index;
        };
        // Neighbours never share a key (add joins them), so entries in
        // order need neither sorting nor merging.
        if (!std::is_sorted(m_entries.begin(), m_entries.end(), before))
            mergeOutOfOrder(before);
        std::size_t at = 0;
        // Each round takes the run of entries of one channel, so the target list is looked up and
        // grown once per channel.
        while (at < m_entries.size()) {
            const int channel = m_entries[at].channel;
            std::size_t end = at;
            while (end < m_entries.size() && m_entries[end].channel == channel)
                ++end;
            // Creates the list also for a channel that was not requested but came in the reply.
            auto& list = timelines[ChannelIdOf(channel)][overlappedId];
            list.reserve(list.size() + (end - at));
            for (; at < end; ++at)
                list.push_back(m_entries[at].period);
        }
    }

private:
    // These bits record which lines came. The value alone cannot tell, since a time that does not
    // read is also 0.
    static constexpr unsigned kStart = 1;
    static constexpr unsigned kEnd = 2;
    static constexpr unsigned kType = 4;
    struct Entry {
        int channel;
        int index;
        ChannelTimeline period;
        unsigned set;
    };

    // Sorted by channel and index, keeping text order among equal keys;
    // equal keys become one period, a later field over an earlier one.
    template <class Before>
    void mergeOutOfOrder(const Before& before)
    {
        // The sort must be stable: with equal keys side by side in text order, the loop lets the
        // later field win.
        std::stable_sort(m_entries.begin(), m_entries.end(), before);
        std::vector<Entry> merged;
        merged.reserve(m_entries.size());
        // Entries (0,1) with a start, (0,2), then (0,1) with an end become two: the second (0,1)
        // puts its end into the first, whose start stays because kStart is not set.
        for (const Entry& entry : m_entries) {
            if (merged.empty() || merged.back().channel != entry.channel || merged.back().index != entry.index) {
                merged.push_back(entry);
                continue;
            }
            Entry& into = merged.back();
            if (entry.set & kStart)
                into.period.startTime = entry.period.startTime;
            if (entry.set & kEnd)
                into.period.endTime = entry.period.endTime;
            if (entry.set & kType)
                into.period.type = entry.period.type;
            into.set |= entry.set;
        }
        m_entries.swap(merged);
    }

    // Entries stand in text order until finish sorts them. They hold no views of the reply, so its
    // text may go once the last add has returned.
    std::vector<Entry> m_entries;
};

const char* const kRecordingUri = "/vlk-cgi/recording.cgi?msubmenu=";

} // namespace

// The separator depends on out being non-empty, which holds after the first index. Order and
// duplicates are kept. An empty list gives an empty value, and the callers below leave the
// parameter out in that case.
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
    // The month is an instant in ms, and 0 leaves it out. The first seven characters of the ISO
    // text are year and month: "2024-05-01T00:00:00Z" gives "2024-05".
    if (r.month != 0)
        AppendUriParameter(uri, "Month", ToIsoUtcString(r.month).substr(0, 7));
    if (!r.primaryDeviceIPAddress.empty())
        AppendUriParameter(uri, "PrimaryDeviceIPAddress", r.primaryDeviceIPAddress);
    // The flag wins over a channel list: the two parameters are never sent together.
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
    // "Channel.0.Result" with the value "0110" sets days 2 and 3 of channel "1". The plain
    // "Result" key has no "Channel" in it and is passed over.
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
    // Appends, as do the channel lists below, so parsing two replies into one response would
    // collect the ids of both.
    AppendIntList(table.getString("OverlappedIDList"), info.overlappedIdList);
    for (const auto& [key, value] : table.m_valueList) {
        if (!Contains(key, "Channel"))
            continue;
        const KeyParts parts = SplitParts(key);
        int number = 0;
        if (parts.count != 3 || !ReadInt(parts.part[1], number))
            continue;
        // The lookup creates the channel's list even if no id in the value reads.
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
    // A text that does not read gives 0 and the method still returns true, so a bad reply shows
    // only in the times.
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
    // With -1 the parameter is left out, yet finish still files the periods under the key -1.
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

// Feeds the same reader as parseIniText, but from lines already split into a table, so a change to
// how periods are read belongs in the reader.
bool RecordingTimelineView::parseIni(const NameValueText& table)
{
    TimelinePageReader reader;
    for (const auto& [key, value] : table.m_valueList)
        reader.add(key, value);
    reader.finish(*m_request, static_cast<DeviceGetTimelineResponse&>(*m_response).timelineInfo.channelTimelines);
    return true;
}

// Reads line by line from the raw text without building a table first. key and value are reused
// for each line, so add has to convert what it needs before the next one is read.
bool RecordingTimelineView::parseIniText(std::string_view text)
{
    TimelinePageReader reader;
    reader.reserve(text.size());
    NameValueLines lines(text);
    std::string_view key;
    std::string_view value;
    while (lines.next(key, value))
        reader.add(key, value);
    reader.finish(*m_request, static_cast<DeviceGetTimelineResponse&>(*m_response).timelineInfo.channelTimelines);
    return true;
}

} // namespace Corvane::Device
