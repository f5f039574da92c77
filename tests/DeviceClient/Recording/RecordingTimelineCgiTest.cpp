// Request targets and reply parsing of the recording queries (calendar,
// overlapped ids, recording period, timeline).

#include "cgis/NameValueText.h"
#include "cgis/RecordingTimelineCgi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

// Builds requests by hand, turns them into command objects and checks the two halves of each
// exchange without a device: the target produced by RequestUri and the response filled from a
// reply body. Parsed runs the same two steps for each successful reply, ParseContent and then
// ProcessPost, after which the response can be read from the command. Throughout, device channel N
// becomes the key N+1 in the response.
constexpr std::int64_t kMay1 = 1714521600000; // 2024-05-01T00:00:00Z

// Given an existing request as its argument, this makes a copy, so a variant can be changed
// without touching the request it came from.
template <class Request, class... Args>
std::shared_ptr<Request> Make(Args&&... args)
{
    return std::make_shared<Request>(std::forward<Args>(args)...);
}

// Feeds a body to a new command and returns the command, which keeps the response alive for the
// caller's references.
template <class Command, class Request>
std::shared_ptr<Command> Parsed(std::shared_ptr<Request> request, const std::string& body)
{
    auto command = std::make_shared<Command>("[test] ", request);
    const auto result = command->ParseContent("text/plain", body);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(result.isSuccess);
    command->ProcessPost();
    return command;
}

// Writes the day flags as text, the first day of the month on the left, so that a failed
// comparison shows which day differs.
std::string Days(const DayRecordFlags& flags)
{
    std::string out;
    for (const bool f : flags)
        out += f ? '1' : '0';
    return out;
}

} // namespace

// The expected texts fix the order of the parameters as well as their values. Optional ones are
// left out when unset: the bare calendar request sends neither month nor channels.
TEST(RecordingTimelineCgi, RequestUriTable)
{
    const std::string base = "/vlk-cgi/recording.cgi?msubmenu=";
    auto bare = Make<DeviceCalendarSearchRequest>();
    auto calendar = Make<DeviceCalendarSearchRequest>();
    calendar->month = kMay1 + 999;
    calendar->channelIDList = {"1", "3"};
    calendar->primaryDeviceIPAddress = "10.0.0.5";
    auto ignoring = Make<DeviceCalendarSearchRequest>();
    // One hour before the month ends in UTC. A month worked out in a zone east of UTC would
    // already say June, so this pins the text to UTC.
    ignoring->month = kMay1 + 30 * 86400000LL + 23 * 3600000LL; // 31 May 23:00 UTC
    ignoring->channelIDList = {"1"};
    // This flag wins over the channel list: channel "1" is set above, yet ChannelIDList is missing
    // from the expected target.
    ignoring->ignoreChannelBasedResults = true;
    auto june = Make<DeviceCalendarSearchRequest>();
    june->month = kMay1 + 31 * 86400000LL; // 1 June 00:00 UTC
    // An id that is no number goes out as channel 0, and "12" as 11.
    june->channelIDList = {"abc", "12"};

    auto overlapped = Make<DeviceGetOverlappedIdRequest>();
    overlapped->fromDate = kMay1;
    // 86399 seconds after midnight, the last full second of the day: 23:59:59.
    overlapped->toDate = kMay1 + 86399000;
    auto overlappedChannels = Make<DeviceGetOverlappedIdRequest>(*overlapped);
    overlappedChannels->channelIDList = {"2"};

    auto timeline = Make<DeviceGetTimelineRequest>();
    timeline->fromDate = kMay1;
    timeline->toDate = kMay1 + 86399000;
    timeline->overlappedId = 0;
    timeline->channelIDList = {"1", "3"};
    auto everyId = Make<DeviceGetTimelineRequest>(*timeline);
    // For the timeline -1 means every overlapped id and drops the parameter, whereas 0 is a real
    // id and is sent.
    everyId->overlappedId = -1;
    everyId->channelIDList.clear();
    everyId->primaryDeviceIPAddress = "10.0.0.5";

    struct Case {
        std::string uri;
        std::string expected;
    };
    const Case cases[] = {
        {RecordingCalendarsearchView("", bare).RequestUri(), base + "calendarsearch&action=view"},
        {RecordingCalendarsearchView("", calendar).RequestUri(),
         base + "calendarsearch&action=view&Month=2024-05&PrimaryDeviceIPAddress=10.0.0.5&ChannelIDList=0,2"},
        {RecordingCalendarsearchView("", ignoring).RequestUri(),
         base + "calendarsearch&action=view&Month=2024-05&IgnoreChannelBasedResults=True"},
        {RecordingCalendarsearchView("", june).RequestUri(),
         base + "calendarsearch&action=view&Month=2024-06&ChannelIDList=0,11"},
        {RecordingOverlappedView("", overlapped).RequestUri(),
         base + "overlapped&action=view&FromDate=2024-05-01T00:00:00Z&ToDate=2024-05-01T23:59:59Z"},
        {RecordingOverlappedView("", overlappedChannels).RequestUri(),
         base + "overlapped&action=view&ChannelIDList=1&FromDate=2024-05-01T00:00:00Z&ToDate=2024-05-01T23:59:59Z"},
        {RecordingSearchRecordingPeriodView("", Make<DeviceGetRecordingPeriodRequest>()).RequestUri(),
         base + "searchrecordingperiod&action=view&ResultsInUTC=True"},
        {RecordingTimelineView("", timeline).RequestUri(),
         base + "timeline&action=view&FromDate=2024-05-01T00:00:00Z&ToDate=2024-05-01T23:59:59Z&Type=All"
                "&OverlappedID=0&ChannelIDList=0,2"},
        {RecordingTimelineView("", everyId).RequestUri(),
         base + "timeline&action=view&FromDate=2024-05-01T00:00:00Z&ToDate=2024-05-01T23:59:59Z&Type=All"
                "&PrimaryDeviceIPAddress=10.0.0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.uri, c.expected);
}

// A line counts only if it has exactly the form Channel, number, Result. The non-numeric channel,
// the other field name, the line with an extra part and the number one past the int range are all
// skipped, which leaves three channels.
TEST(RecordingTimelineCgi, CalendarReply)
{
    auto command = Parsed<RecordingCalendarsearchView>(Make<DeviceCalendarSearchRequest>(),
                                                       "Result=10010\r\n"
                                                       "Channel.2.Result=1\r\n"
                                                       "Channel.0.Result=0000000000000000000000000000001111\r\n"
                                                       "Channel.x.Result=1\r\n"
                                                       "Channel.1.Other=1\r\n"
                                                       "Channel.4.Result.5=1\r\n"
                                                       "Channel.2147483648.Result=1\r\n"
                                                       "Channel.2147483647.Result=01\r\n");
    const auto& r = static_cast<const DeviceCalendarSearchResponse&>(*command->response());
    EXPECT_EQ(r.errorCode, ErrorCode::Success);
    // The line without a channel describes the device as a whole: 10010 marks the first and fourth
    // days, and the days it does not mention stay unset.
    EXPECT_EQ(Days(r.dayRecordExist), "1001000000000000000000000000000");
    ASSERT_EQ(r.channelDayRecordExist.size(), 3u);
    EXPECT_EQ(Days(r.channelDayRecordExist.at("3")), "1000000000000000000000000000000");
    // Characters past the 31st are ignored.
    EXPECT_EQ(Days(r.channelDayRecordExist.at("1")), "0000000000000000000000000000001");
    // The largest int is still accepted as a channel number, and adding 1 for the key must not
    // overflow: 2147483647 becomes "2147483648".
    EXPECT_EQ(Days(r.channelDayRecordExist.at("2147483648")), "0100000000000000000000000000000");
}

// List elements are read one by one, so a bad one costs only itself: "0,x,3," gives 0 and 3.
TEST(RecordingTimelineCgi, OverlappedReply)
{
    auto command = Parsed<RecordingOverlappedView>(Make<DeviceGetOverlappedIdRequest>(),
                                                   "OverlappedIDList=0,x,3,\r\n"
                                                   "Channel.0.OverlappedIDList=5, 6,99999999999\r\n"
                                                   "Channel.0.Anything=7\r\n"
                                                   "Channel.1.OverlappedIDList=\r\n"
                                                   "Channel.y.OverlappedIDList=1\r\n"
                                                   "Channel.1=1\r\n");
    const auto& info = static_cast<const DeviceGetOverlappedIdResponse&>(*command->response()).overlappedIdInfo;
    EXPECT_EQ(info.overlappedIdList, (std::vector<int>{0, 3}));
    // The space before 6 is accepted and the number too large for an int is dropped. The 7 comes
    // from the Anything line: the name after the channel number is not checked, and its values are
    // added to the same channel's list.
    EXPECT_EQ(info.channelOverlappedIdList.at("1"), (std::vector<int>{5, 6, 7}));
    // An empty list still creates the channel's entry. The unreadable channel y and the line with
    // no third part create none, hence the size of 2.
    EXPECT_TRUE(info.channelOverlappedIdList.at("2").empty());
    EXPECT_EQ(info.channelOverlappedIdList.size(), 2u);
}

TEST(RecordingTimelineCgi, RecordingPeriodReply)
{
    auto command = Parsed<RecordingSearchRecordingPeriodView>(
        Make<DeviceGetRecordingPeriodRequest>(), "StartTime=2024-05-01T00:00:00Z\r\nEndTime=2024-05-31T00:00:00.250+00:00\r\n");
    const auto& r = static_cast<const DeviceGetRecordingPeriodResponse&>(*command->response());
    EXPECT_EQ(r.startTime, kMay1);
    EXPECT_EQ(r.endTime, kMay1 + 30 * 86400000LL + 250);
    // An unreadable time does not fail the reply: Parsed still expects success, and the field is
    // 0.
    auto unreadable = Parsed<RecordingSearchRecordingPeriodView>(Make<DeviceGetRecordingPeriodRequest>(),
                                                                 "StartTime=yesterday\r\n");
    EXPECT_EQ(static_cast<const DeviceGetRecordingPeriodResponse&>(*unreadable->response()).startTime, 0);
}

// One body with the good lines first and then a line for each way a name can be malformed. The
// malformed ones must add neither a channel nor a period.
TEST(RecordingTimelineCgi, TimelineReply)
{
    auto request = Make<DeviceGetTimelineRequest>();
    // The reply does not say which overlapped id it belongs to, so the id asked for becomes the
    // inner key of the result.
    request->overlappedId = 4;
    // A channel asked for twice gets one entry: with channel 5 from the reply, the keys are "1",
    // "2" and "5".
    request->channelIDList = {"1", "2", "1"};
    const std::string body = "Channel.0.Result.1.StartTime=2024-05-01T01:00:00Z\r\n"
                                                 "Channel.0.Result.1.EndTime=2024-05-01T02:00:00Z\r\n"
                                                 "Channel.0.Result.1.Type=Manual\r\n"
                                                 "Channel.0.Result.0.StartTime=2024-05-01T00:00:00Z\r\n"
                                                 "Channel.0.Result.0.EndTime=2024-05-01T00:30:00Z\r\n"
                                                 "Channel.0.Result.0.Type=manual\r\n"
                                                 "Channel.0.Result.0.EndTime=2024-05-01T00:40:00Z\r\n"
                                                 "Channel.4.Result.7.Comment=x\r\n"
                                                 "Channel.-1.Result.0.StartTime=2024-05-01T00:00:00Z\r\n"
                                                 "Channel.0.Result.-1.StartTime=2024-05-01T00:00:00Z\r\n"
                                                 "Channel.0.Result.x.StartTime=2024-05-01T00:00:00Z\r\n"
                                                 "Channel.0.Result.9999999999.StartTime=2024-05-01T00:00:00Z\r\n"
                                                 "Channel.0.Result.3.StartTime.More=2024-05-01T00:00:00Z\r\n"
                                                 "Channel.0.Record.3.StartTime=2024-05-01T00:00:00Z\r\n";
    auto command = Parsed<RecordingTimelineView>(request, body);
    const auto& timelines =
        static_cast<const DeviceGetTimelineResponse&>(*command->response()).timelineInfo.channelTimelines;
    // The reply is read from its text; read through the table it means the same.
    RecordingTimelineView throughTable("[test] ", request);
    // Handing the table over directly bypasses ParseContent, so the response has to be created
    // first for parseIni to fill.
    throughTable.CreateResponse();
    NameValueText table;
    table.parse(body);
    ASSERT_TRUE(throughTable.parseIni(table));
    EXPECT_EQ(static_cast<const DeviceGetTimelineResponse&>(*throughTable.response()).timelineInfo.channelTimelines,
              timelines);
    ASSERT_EQ(timelines.size(), 3u);
    const auto& first = timelines.at("1").at(4);
    ASSERT_EQ(first.size(), 2u);
    // Result 1 comes before Result 0 in the body, but periods are ordered by their number, so the
    // one starting at midnight is first.
    EXPECT_EQ(first[0].startTime, kMay1);
    // EndTime was sent twice for this period, 00:30 and then 00:40, and the later line wins.
    EXPECT_EQ(first[0].endTime, kMay1 + 40 * 60000);
    EXPECT_EQ(first[0].type, 0);
    EXPECT_EQ(first[1].startTime, kMay1 + 3600000);
    EXPECT_EQ(first[1].type, 1024);
    // Asked for, not mentioned: present and empty.
    EXPECT_TRUE(timelines.at("2").at(4).empty());
    // Mentioned with another field only: one period of zeros.
    ASSERT_EQ(timelines.at("5").at(4).size(), 1u);
    EXPECT_EQ(timelines.at("5").at(4)[0].startTime, 0);
    EXPECT_EQ(timelines.at("5").at(4)[0].endTime, 0);
}

// An empty body is a valid answer, meaning that nothing was recorded, and the channel asked for is
// still listed. A body that starts with NG is the device's own error.
TEST(RecordingTimelineCgi, EmptyAndDeviceErrorReplies)
{
    auto request = Make<DeviceGetTimelineRequest>();
    request->overlappedId = 0;
    request->channelIDList = {"1"};
    auto empty = Parsed<RecordingTimelineView>(request, "");
    EXPECT_TRUE(static_cast<const DeviceGetTimelineResponse&>(*empty->response())
                    .timelineInfo.channelTimelines.at("1")
                    .at(0)
                    .empty());
    // Built by hand because Parsed expects each body to be accepted.
    auto failed = std::make_shared<RecordingTimelineView>("", request);
    EXPECT_FALSE(failed->ParseContent("text/plain", "NG\r\nError Code : 600\r\nError Details\r\nx\r\n").isSuccess);
}
