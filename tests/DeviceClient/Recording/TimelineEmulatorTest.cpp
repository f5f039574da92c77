// The recording queries and the all-period timeline through the device
// client against the device emulator's recording fixture.

#include "RecordingRig.h"

#include "DeviceAllPeriodTimeline.h"

#include <Requests/DeviceSearchRequests.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Recording;

namespace {

// One day in milliseconds, the unit of the request dates.
constexpr std::int64_t kDay = 86400000;

// Writes one character per flag, so a failed comparison shows the whole month at once. Position 0
// is day 1, and the string has 31 characters whatever the month's length.
std::string Days(const DayRecordFlags& flags)
{
    std::string out;
    for (const bool f : flags)
        out += f ? '1' : '0';
    return out;
}

std::size_t CountContaining(const std::vector<std::string>& targets, const std::string& part)
{
    return static_cast<std::size_t>(
        std::count_if(targets.begin(), targets.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

} // namespace

// Runs the four recording queries one after the other on one rig. Each sends a single request,
// which is why the timeline request can be found at index 3 of the log.
TEST(TimelineEmulator, CalendarOverlappedPeriodAndTimeline)
{
    RecordingFixture fixture;
    // The ids have a gap on purpose: id 3 is at position 1, so mixing up an id with its position
    // would show.
    fixture.ids = {0, 3};
    RecordingRig f(fixture);

    auto calendar = std::make_shared<DeviceCalendarSearchRequest>();
    // An instant inside the month is enough; here it is 11 May.
    calendar->month = kMay1 + 10 * kDay;
    calendar->channelIDList = {"1", "2"};
    auto month = Maintenance::Await([&](auto h) { f.rig.impl->DeviceCalendarSearch(calendar, h); });
    ASSERT_EQ(Maintenance::Code(month), 0);
    const auto& days = static_cast<const DeviceCalendarSearchResponse&>(*month);
    // The fixture's recordings cover 1 and 2 May, which are the first two characters.
    EXPECT_EQ(Days(days.dayRecordExist), "1100000000000000000000000000000");
    ASSERT_EQ(days.channelDayRecordExist.size(), 2u);
    EXPECT_EQ(Days(days.channelDayRecordExist.at("2")), "1100000000000000000000000000000");

    auto ids = std::make_shared<DeviceGetOverlappedIdRequest>();
    ids->channelIDList = {"1"};
    ids->fromDate = kMay1;
    // The last millisecond of 1 May, so the range doesn't touch the next day.
    ids->toDate = kMay1 + kDay - 1;
    auto overlapped = Maintenance::Await([&](auto h) { f.rig.impl->DeviceGetOverlappedId(ids, h); });
    ASSERT_EQ(Maintenance::Code(overlapped), 0);
    const auto& info = static_cast<const DeviceGetOverlappedIdResponse&>(*overlapped).overlappedIdInfo;
    EXPECT_EQ(info.overlappedIdList, (std::vector<int>{0, 3}));
    EXPECT_EQ(info.channelOverlappedIdList.at("1"), (std::vector<int>{0, 3}));

    auto period = Maintenance::Await([&](auto h) {
        f.rig.impl->DeviceGetRecordingPeriod(std::make_shared<DeviceGetRecordingPeriodRequest>(), h);
    });
    ASSERT_EQ(Maintenance::Code(period), 0);
    EXPECT_EQ(static_cast<const DeviceGetRecordingPeriodResponse&>(*period).startTime, kMay1);
    EXPECT_EQ(static_cast<const DeviceGetRecordingPeriodResponse&>(*period).endTime, fixture.lastEnd());

    auto timeline = std::make_shared<DeviceGetTimelineRequest>();
    timeline->fromDate = kMay1;
    timeline->toDate = kMay1 + 3600000;
    timeline->overlappedId = 3;
    timeline->channelIDList = {"2"};
    auto periods = Maintenance::Await([&](auto h) { f.rig.impl->DeviceGetTimeline(timeline, h); });
    ASSERT_EQ(Maintenance::Code(periods), 0);
    const auto& got = static_cast<const DeviceGetTimelineResponse&>(*periods).timelineInfo.channelTimelines;
    // The fixture is asked by position and the answer by id: channel "2" is position 1, and
    // overlapped id 3 is position 1 in {0, 3}.
    EXPECT_EQ(got.at("2").at(3), fixture.periods(1, 1, timeline->fromDate, timeline->toDate));
    // Pins the number as well, since two empty lists would also compare equal.
    EXPECT_EQ(got.at("2").at(3).size(), 7u);

    const auto targets = f.targets("/vlk-cgi/recording.cgi");
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[3], "/vlk-cgi/recording.cgi?msubmenu=timeline&action=view&FromDate=2024-05-01T00:00:00Z"
                          "&ToDate=2024-05-01T01:00:00Z&Type=All&OverlappedID=3&ChannelIDList=1");
}

// With overlappedId -1 the handler is called once for each overlapped id found in the range, so a
// caller must be ready for several answers to one request.
TEST(TimelineEmulator, EveryOverlappedIdAnswersOncePerId)
{
    RecordingFixture fixture;
    fixture.ids = {0, 1};
    RecordingRig f(fixture);
    auto request = std::make_shared<DeviceGetTimelineRequest>();
    request->fromDate = kMay1;
    request->toDate = kMay1 + 1800000;
    request->overlappedId = -1;
    request->channelIDList = {"1"};
    AnswerList answers;
    f.rig.impl->DeviceGetTimeline(request, answers.handler());
    ASSERT_TRUE(answers.waitCount(2));
    std::vector<int> seen;
    for (const auto& answer : answers.all()) {
        ASSERT_EQ(Maintenance::Code(answer), 0);
        const auto& timelines = static_cast<const DeviceGetTimelineResponse&>(*answer).timelineInfo.channelTimelines;
        // Each answer holds a single id. The next line relies on this when it reads the id from
        // the first entry.
        ASSERT_EQ(timelines.at("1").size(), 1u);
        const int id = timelines.at("1").begin()->first;
        seen.push_back(id);
        // The ids here are 0 and 1, equal to their positions, so the id can be passed to the
        // fixture directly.
        EXPECT_EQ(timelines.at("1").at(id), fixture.periods(0, id, request->fromDate, request->toDate));
    }
    // The answers are compared as a set; the order of their arrival is not part of the check.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));

    // No ids in the range: one answer, an empty list under -1.
    request->fromDate = kMay1 + 40 * kDay;
    request->toDate = kMay1 + 41 * kDay;
    AnswerList none;
    f.rig.impl->DeviceGetTimeline(request, none.handler());
    ASSERT_TRUE(none.waitCount(1));
    // Leaves time for a surplus answer before the count is checked, as waitCount returns once the
    // first is there.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(none.size(), 1u);
    const auto& empty = static_cast<const DeviceGetTimelineResponse&>(*none.all()[0]).timelineInfo.channelTimelines;
    // at() throws on a missing key, so the channel and the -1 entry must both exist, even with
    // nothing in them.
    EXPECT_TRUE(empty.at("1").at(-1).empty());
}

// With the searchPeriod attribute set, the chain asks for the recording period, then the
// overlapped ids, then the timeline of one channel after the other, page by page.
TEST(TimelineEmulator, AllPeriodTimelinePagesInTheFewestRequests)
{
    RecordingFixture fixture;
    fixture.channels = 2;
    fixture.days = 30; // 8640 periods a channel: two pages each
    RecordingRig f(fixture, {"--rec-search-period"});
    // The attributes are changed through onStrand, not from the test's own thread, since the
    // client works with them there.
    f.rig.onStrand([&] { f.rig.impl->attributes().searchPeriod = true; });
    auto request = std::make_shared<DeviceGetAllPeriodTimelineRequest>();
    request->channelIDList = {"1", "2"};
    auto answer = Maintenance::Await([&](auto h) { f.rig.impl->DeviceGetAllPeriodTimeline(request, h); });
    ASSERT_EQ(Maintenance::Code(answer), 0);
    const auto& all = static_cast<const DeviceGetAllPeriodTimelineResponse&>(*answer);
    EXPECT_EQ(all.startTime, kMay1);
    EXPECT_EQ(all.endTime, fixture.lastEnd());
    EXPECT_EQ(all.overlappedIdInfo.overlappedIdList, (std::vector<int>{0}));
    for (int channel = 0; channel < 2; ++channel) {
        const std::string id = std::to_string(channel + 1);
        // Equality with the fixture's full list shows that the pages were joined without a gap or
        // a repeated period at the seam.
        EXPECT_EQ(all.timelineInfo.channelTimelines.at(id).at(0), fixture.periods(channel, 0)) << id;
        EXPECT_EQ(all.timelineOverlappedIdList.at(id), (std::vector<int>{0}));
    }
    const auto targets = f.targets("/vlk-cgi/recording.cgi");
    // One request for the period, one for the overlapped ids and two pages for each of the two
    // channels.
    EXPECT_EQ(targets.size(), 1u + 1u + 2u * 2u);
    // A full page holds 5000 periods, so 8640 split into 5000 and 3640. With 288 periods a day,
    // one starts every five minutes: the 5000th starts 24995 minutes after 1 May 00:00, on 18 May
    // at 08:35, and ends at 08:39, where the second page begins. The short second page ends the
    // channel.
    EXPECT_EQ(CountContaining(targets, "msubmenu=timeline"), 4u);
    // The second page of channel 1 starts at the latest end of the first.
    EXPECT_EQ(targets[3], "/vlk-cgi/recording.cgi?msubmenu=timeline&action=view&FromDate=2024-05-18T08:39:00Z"
                          "&ToDate=2024-05-30T23:59:00Z&Type=All&OverlappedID=0&ChannelIDList=0");
}

// Without the searchPeriod attribute the chain works out the range from the calendar, going back
// month by month, and then continues with the overlapped ids and the timeline.
TEST(TimelineEmulator, AllPeriodTimelineFromTheCalendar)
{
    RecordingFixture fixture;
    fixture.channels = 1;
    RecordingRig f(fixture);
    auto request = std::make_shared<DeviceGetAllPeriodTimelineRequest>();
    request->channelIDList = {"1"};
    // The last day of a 31-day month is the hard case: April has no 31st, so a plain step back by
    // one month could land in May again and leave April out.
    request->currentTime = kMay1 + 30 * kDay + 5000; // 31 May
    // Gives three calendar requests, newest month first: May, April and March.
    request->monthCount = 3;
    auto answer = Maintenance::Await([&](auto h) { f.rig.impl->DeviceGetAllPeriodTimeline(request, h); });
    ASSERT_EQ(Maintenance::Code(answer), 0);
    const auto& all = static_cast<const DeviceGetAllPeriodTimelineResponse&>(*answer);
    EXPECT_EQ(all.startTime, kMay1);
    // The range ends with the last millisecond of the last recorded day. The wire has whole
    // seconds, so it goes out as 23:59:59.
    EXPECT_EQ(all.endTime, kMay1 + 2 * kDay - 1);
    EXPECT_EQ(all.timelineInfo.channelTimelines.at("1").at(0), fixture.periods(0, 0));
    const auto targets = f.targets("/vlk-cgi/recording.cgi");
    // Three months, one overlapped view and one timeline.
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_EQ(targets[0], "/vlk-cgi/recording.cgi?msubmenu=calendarsearch&action=view&Month=2024-05&ChannelIDList=0");
    EXPECT_EQ(targets[1], "/vlk-cgi/recording.cgi?msubmenu=calendarsearch&action=view&Month=2024-04&ChannelIDList=0");
    EXPECT_EQ(targets[2], "/vlk-cgi/recording.cgi?msubmenu=calendarsearch&action=view&Month=2024-03&ChannelIDList=0");
    EXPECT_EQ(targets[3], "/vlk-cgi/recording.cgi?msubmenu=overlapped&action=view&ChannelIDList=0"
                          "&FromDate=2024-05-01T00:00:00Z&ToDate=2024-05-02T23:59:59Z");

    // Without a reference instant nothing is asked.
    request->currentTime = 0;
    auto refused = Maintenance::Await([&](auto h) { f.rig.impl->DeviceGetAllPeriodTimeline(request, h); });
    EXPECT_EQ(Maintenance::Code(refused), 2);
    // The log still has the five requests of the first search, so the refused one sent nothing.
    EXPECT_EQ(f.targets("/vlk-cgi/recording.cgi").size(), 5u);
}

// Shows which failures end the chain and which it passes over, and that paging stops on a device
// that repeats itself.
TEST(TimelineEmulator, AllPeriodTimelineFailures)
{
    RecordingFixture fixture;
    fixture.channels = 2;
    RecordingRig f(fixture);
    // Makes the chain start with the recording period, a single request, which the count at the
    // end depends on.
    f.rig.onStrand([&] { f.rig.impl->attributes().searchPeriod = true; });
    auto request = std::make_shared<DeviceGetAllPeriodTimelineRequest>();
    request->channelIDList = {"1", "2"};

    // A failing overlapped view ends the chain with its code and the period.
    f.emulator.setFaults(R"({"views": {"recording.overlapped": {"status": 500}}})");
    auto failed = Maintenance::Await([&](auto h) { f.rig.impl->DeviceGetAllPeriodTimeline(request, h); });
    // The HTTP status 500 reaches the caller as code 5.
    EXPECT_EQ(Maintenance::Code(failed), 5);
    EXPECT_EQ(static_cast<const DeviceGetAllPeriodTimelineResponse&>(*failed).startTime, kMay1);

    // Failing timelines are skipped: success, no periods, no answered ids.
    f.emulator.setFaults(R"({"views": {"recording.timeline": {"status": 500}}})");
    auto skipped = Maintenance::Await([&](auto h) { f.rig.impl->DeviceGetAllPeriodTimeline(request, h); });
    // Success also shows that the new faults replaced the earlier ones; otherwise the overlapped
    // view would still end the chain.
    ASSERT_EQ(Maintenance::Code(skipped), 0);
    const auto& none = static_cast<const DeviceGetAllPeriodTimelineResponse&>(*skipped);
    // A channel whose timeline failed has no entry at all, so callers must look it up before they
    // use at().
    EXPECT_TRUE(none.timelineInfo.channelTimelines.empty());
    EXPECT_TRUE(none.timelineOverlappedIdList.empty());

    // A full page that does not move past its range's start is not asked
    // again: one timeline request.
    request->channelIDList = {"1"};
    // Every period in this page ends at 2024-05-01T00:00:00Z, which is the start of the range. The
    // next page would start at the latest end, the same instant, and would bring the same page
    // again without end.
    std::string page;
    // 5000 results make the page full. A shorter one would end the paging anyway and the test
    // would prove nothing.
    for (int i = 0; i < 5000; ++i) {
        const std::string key = "Channel.0.Result." + std::to_string(i) + ".";
        page += key + "StartTime=2024-04-30T23:00:00Z\r\n" + key + "EndTime=2024-05-01T00:00:00Z\r\n";
    }
    // The page becomes a JSON string, which may not hold raw line breaks, so CR and LF are written
    // as escapes. The text has no quotes or backslashes, so nothing else needs escaping.
    f.emulator.setFaults(R"({"views": {"recording.timeline": {"body": ")" + [&] {
        std::string escaped;
        for (const char c : page)
            escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        return escaped;
    }() + R"("}}})");
    const auto before = f.targets("/vlk-cgi/recording.cgi").size();
    auto stuck = Maintenance::Await([&](auto h) { f.rig.impl->DeviceGetAllPeriodTimeline(request, h); });
    ASSERT_EQ(Maintenance::Code(stuck), 0);
    // Period, overlapped ids and one timeline page.
    EXPECT_EQ(f.targets("/vlk-cgi/recording.cgi").size() - before, 1u + 1u + 1u);
    // The periods of the repeated page are kept, not thrown away with the stopped paging.
    EXPECT_EQ(static_cast<const DeviceGetAllPeriodTimelineResponse&>(*stuck).timelineInfo.channelTimelines.at("1").at(0).size(),
              5000u);
}

// Calls the chain's two date helpers directly, so it needs no emulator.
TEST(TimelineEmulator, MonthArithmetic)
{
    // 31 March back one month is the last of February; the time of day is
    // kept, the milliseconds dropped.
    const std::int64_t march31 = 1711843200000 + 3723456; // 2024-03-31T01:02:03.456Z
    // 3723456 ms are 1 h 2 min 3.456 s. The fraction is dropped even when no month is taken off.
    EXPECT_EQ(AllPeriodTimelineChain::MonthsBack(march31, 0), 1711843200000 + 3723000);
    // 2024 is a leap year, so the day is cut from 31 to 29.
    EXPECT_EQ(AllPeriodTimelineChain::MonthsBack(march31, 1), 1709164800000 + 3723000); // 2024-02-29
    // December has 31 days, so the day stays, and the step crosses into the year before.
    EXPECT_EQ(AllPeriodTimelineChain::MonthsBack(march31, 3), 1703980800000 + 3723000); // 2023-12-31

    DeviceCalendarSearchResponse reply;
    // The index is the day less one: 19 is the 20th, 4 the 5th and 24 the 25th.
    reply.channelDayRecordExist["1"][19] = true;
    reply.channelDayRecordExist["2"][4] = true;
    reply.channelDayRecordExist["2"][24] = true;
    // Zero means that no day has been found yet. A plain minimum would keep the 0 and not move to
    // the first recorded day.
    std::int64_t start = 0;
    std::int64_t end = 0;
    // The second argument names the month by an instant in it; its day, here the 4th, has no
    // effect on the result.
    AllPeriodTimelineChain::MergeMonth(reply, kMay1 + 3 * kDay, start, end);
    // The earliest and the latest day over both channels count: the range runs from the start of 5
    // May to the last millisecond of 25 May.
    EXPECT_EQ(start, kMay1 + 4 * kDay);
    EXPECT_EQ(end, kMay1 + 25 * kDay - 1);
    // Day 31 of April is no date: ignored.
    DeviceCalendarSearchResponse april;
    april.channelDayRecordExist["1"][30] = true;
    // The instant is 26 April. Counted on past the month's end, index 30 would be 1 May, earlier
    // than the start found so far, so an unchanged start proves that the day was dropped.
    AllPeriodTimelineChain::MergeMonth(april, kMay1 - 5 * kDay, start, end);
    EXPECT_EQ(start, kMay1 + 4 * kDay);
}
