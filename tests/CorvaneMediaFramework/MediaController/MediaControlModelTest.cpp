/*
 * Drives a MediaControlModel by hand through the fake core link and checks what it emits, asks for
 * and reports. A test typically selects a channel, answers the request that the selection queued,
 * and then reads the model's getters or the signal spies. Replies run inside answer(), so their
 * effects can be checked on the next line without an event loop. The request list belongs to the
 * fixture and keeps answered entries too, so tests that count requests after a set-up step, or
 * that build several models in a loop, call forget() in between.
 */
#include "FakeTimelineLink.h"

#include <MediaController/MediaControlModel.h>

#include <Events/DeviceStatusEvent.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Corvane::Device::ChannelTimeline;
using Corvane::Device::DeviceCalendarSearchRequest;
using Corvane::Device::DeviceCalendarSearchResponse;
using Corvane::Device::DeviceGetAllPeriodTimelineRequest;
using Corvane::Device::DeviceGetAllPeriodTimelineResponse;
using Corvane::Device::DeviceGetRecordingPeriodRequest;
using Corvane::Device::DeviceGetRecordingPeriodResponse;
using Corvane::Device::DeviceGetTimelineRequest;
using Corvane::Device::DeviceGetTimelineResponse;
using Corvane::Media::MediaControlModel;
using Corvane::Media::OverlappedIdList;
using Corvane::Media::SelectedTimeline;

namespace {

constexpr qint64 kHour = 3600000;

// Built in local time, like the midnights the model rounds its timeline to, so expectations such
// as At(2024, 5, 10, 0) hold in whatever time zone the tests run.
qint64 At(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// The id list is passed apart from the timeline, not derived from its keys, so that a test can let
// the two disagree, for example by listing an id that has no periods.
std::shared_ptr<DeviceGetAllPeriodTimelineResponse> AllPeriod(qint64 start, qint64 end, const std::string& channel,
                                                              const SelectedTimeline& timeline,
                                                              const std::vector<int>& ids)
{
    auto reply = std::make_shared<DeviceGetAllPeriodTimelineResponse>();
    reply->startTime = start;
    reply->endTime = end;
    reply->timelineInfo.channelTimelines[channel] = timeline;
    reply->overlappedIdInfo.channelOverlappedIdList[channel] = ids;
    return reply;
}

// Gives every test one known device, dev-1, whose timeline can be requested without a play time.
class MediaControlModelTest : public TimelineTest::LinkFixture
{
protected:
    void SetUp() override
    {
        Corvane::Core::Device device;
        device.deviceID = "dev-1";
        // Needed by selectWithTimeline, which selects with play time 0: for a known device without
        // this capability such a selection queues no request, and there would be nothing to
        // answer.
        device.capability.supportSearchPeriod = true;
        link->devices["dev-1"] = device;
    }

    // Selects dev-1 channel 1 and answers its all-period request.
    void selectWithTimeline(MediaControlModel& model, const SelectedTimeline& timeline, const std::vector<int>& ids,
                            qint64 start = At(2024, 5, 10, 8), qint64 end = At(2024, 5, 11, 20))
    {
        model.setSelectedChannel("dev-1", "1", -1, 0);
        // A failed ASSERT here leaves only this helper, and the calling test runs on. The default
        // span, 10 May 08:00 to 11 May 20:00, gives a timeline of two whole days, 10 May 00:00 to
        // 12 May 00:00.
        ASSERT_TRUE(link->answer<DeviceGetAllPeriodTimelineRequest>(AllPeriod(start, end, "1", timeline, ids)));
    }
};

// Selecting nothing must undo a real selection: empty names and an empty timeline go out, the
// visible window becomes the current day, and the reload timer started by the first selection is
// gone.
TEST_F(MediaControlModelTest, EmptySelectionResetsToTodayWithoutTimer)
{
    MediaControlModel model;
    QSignalSpy channel(&model, &MediaControlModel::selectedChannelChanged);
    QSignalSpy timeline(&model, &MediaControlModel::selectedTimelineUpdated);
    QSignalSpy range(&model, &MediaControlModel::visibleTimeRangeChanged);
    model.setSelectedChannel("dev-1", "1", -1, 0);
    EXPECT_TRUE(model.hasReloadTimer());
    model.setSelectedChannel("", "", -1, 0);

    // One emission for each of the two selections, as the spy was set before both.
    ASSERT_EQ(channel.count(), 2);
    EXPECT_EQ(channel.last().at(0).toString(), QString());
    EXPECT_TRUE(timeline.last().at(0).value<SelectedTimeline>().empty());
    const qint64 today = QDate::currentDate().startOfDay().toMSecsSinceEpoch();
    EXPECT_EQ(model.visibleStartTime(), qulonglong(today));
    // The end is the next day's midnight, not the start plus 24 hours, because a day on which the
    // clocks change is 23 or 25 hours long.
    EXPECT_EQ(model.visibleEndTime(), qulonglong(QDate::currentDate().addDays(1).startOfDay().toMSecsSinceEpoch()));
    // The signal carries the window's length, not its two ends.
    EXPECT_EQ(range.last().at(0).toULongLong(), model.visibleEndTime() - model.visibleStartTime());
    EXPECT_FALSE(model.hasReloadTimer());
}

// The selection is made with a real play time, 11 May 12:00, to show that it is left out of the
// request for a device of this kind.
TEST_F(MediaControlModelTest, UncachedChannelEmitsEmptyThenTheReplyAndChoosesTheId)
{
    MediaControlModel model;
    QSignalSpy timeline(&model, &MediaControlModel::selectedTimelineUpdated);
    model.setSelectedChannel("dev-1", "1", -1, At(2024, 5, 11, 12));
    // A device that reports its period by itself is asked without a time.
    const auto sent = link->requests<DeviceGetAllPeriodTimelineRequest>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->currentTime, 0);
    EXPECT_EQ(sent[0]->channelIDList, std::vector<std::string>{"1"});
    // This first emission comes from the selection itself, before any reply, so listeners are not
    // left with the periods of another channel while the request is pending.
    ASSERT_EQ(timeline.count(), 1);
    EXPECT_TRUE(timeline.last().at(0).value<SelectedTimeline>().empty());

    // Id 5 stands first in the reply's list but has no periods, so the choice falls on 3. The
    // reply's bounds are widened to whole days: 10 May 08:00 goes back to 00:00, and 11 May 20:00
    // goes on to 12 May 00:00.
    const SelectedTimeline periods{{3, {{At(2024, 5, 10, 8), At(2024, 5, 10, 9), 1}}},
                                   {7, {{At(2024, 5, 11, 8), At(2024, 5, 11, 9), 2}}}};
    ASSERT_TRUE(link->answer<DeviceGetAllPeriodTimelineRequest>(
        AllPeriod(At(2024, 5, 10, 8), At(2024, 5, 11, 20), "1", periods, {5, 3})));
    ASSERT_EQ(timeline.count(), 2);
    EXPECT_EQ(timeline.last().at(0).value<SelectedTimeline>().size(), 2u);
    EXPECT_EQ(model.selectedOverlappedID(), 3);
    EXPECT_EQ(model.timelineStartTime(), qulonglong(At(2024, 5, 10, 0)));
    EXPECT_EQ(model.timelineEndTime(), qulonglong(At(2024, 5, 12, 0)));
}

// The first listed id that has periods is chosen, in list order and not by number: {7, 3} gives 7,
// {5, 3} gives 3. When no listed id has periods, as with {9} or an empty list, the lowest id of
// the timeline is taken, here 3.
TEST_F(MediaControlModelTest, OverlappedIdChoice)
{
    struct Case
    {
        std::vector<int> list;
        int expected;
    };
    const SelectedTimeline periods{{3, {{At(2024, 5, 10, 8), At(2024, 5, 10, 9), 1}}},
                                   {7, {{At(2024, 5, 10, 8), At(2024, 5, 10, 9), 1}}}};
    for (const Case& c : {Case{{5, 3}, 3}, Case{{9}, 3}, Case{{7, 3}, 7}, Case{{}, 3}}) {
        MediaControlModel model;
        selectWithTimeline(model, periods, c.list);
        EXPECT_EQ(model.selectedOverlappedID(), c.expected);
        // answer() takes the oldest unanswered request of a type, so one left behind by this model
        // would be used up in place of the next model's.
        link->forget();
    }
    // With no periods at all there is no id to choose, and -1 stands for that.
    MediaControlModel empty;
    selectWithTimeline(empty, {}, {});
    EXPECT_EQ(empty.selectedOverlappedID(), -1);
}

// A known device without its own period search is asked only with a play time, and then for 3
// months. One with period search is asked only when the time is 0. An unknown device is asked in
// both cases, but without time or month count.
TEST_F(MediaControlModelTest, AllPeriodRequestRules)
{
    struct Case
    {
        bool known;
        bool searchPeriod;
        qint64 currentTime;
        bool sent;
        unsigned monthCount;
    };
    for (const Case& c : {Case{true, false, 0, false, 0}, Case{true, false, 1000, true, 3},
                          Case{true, true, 1000, false, 0}, Case{true, true, 0, true, 0},
                          Case{false, false, 1000, true, 0}, Case{false, false, 0, true, 0}}) {
        link->forget();
        // Also removes the dev-1 entry from SetUp, so the unknown-device cases start from an empty
        // cache.
        link->devices.clear();
        if (c.known) {
            Corvane::Core::Device device;
            device.capability.supportSearchPeriod = c.searchPeriod;
            link->devices["d"] = device;
        }
        MediaControlModel model;
        model.getAllPeriodTimeline("d", {"1", "2"}, c.currentTime);
        const auto sent = link->requests<DeviceGetAllPeriodTimelineRequest>();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.known << c.searchPeriod << c.currentTime;
        if (c.sent) {
            EXPECT_EQ(sent[0]->monthCount, c.monthCount);
            // The time goes out only together with a month count: for the unknown device the 1000
            // passed in must arrive as 0.
            EXPECT_EQ(sent[0]->currentTime, c.monthCount ? c.currentTime : 0);
        }
    }
}

// A tile may take focus before its first frame: a recorder that reports no
// recording period is asked once the player knows its channel and play time.
TEST_F(MediaControlModelTest, FocusBeforeTheFirstFrameAsksOnceThePlayTimeIsKnown)
{
    // Reverses the capability set in SetUp, which makes the play time a condition for asking.
    link->devices["dev-1"].capability.supportSearchPeriod = false;
    const qint64 playTime = At(2024, 5, 11, 12);
    struct Case
    {
        const char* name;
        QString selectedDevice; // the selection made at focus time
        QString selectedChannel;
    };
    // The two cases differ in what focus could select: the channel without a time, or nothing at
    // all. In the second the refresh has to make the selection as well.
    for (const Case& c : {Case{"no play time yet", "dev-1", "1"}, Case{"no channel yet", "", ""}}) {
        link->forget();
        MediaControlModel model;
        model.setSelectedChannel(c.selectedDevice, c.selectedChannel, -1, 0);
        EXPECT_TRUE(link->requests<DeviceGetAllPeriodTimelineRequest>().empty()) << c.name;
        // Without a play time there is still nothing to ask.
        model.refreshSelectedChannel("dev-1", "1", -1, 0);
        EXPECT_TRUE(link->requests<DeviceGetAllPeriodTimelineRequest>().empty()) << c.name;

        model.refreshSelectedChannel("dev-1", "1", -1, playTime);
        // The player's time moves on while the first request is still unanswered. This call must
        // not ask again, and the one request keeps the earlier time.
        model.refreshSelectedChannel("dev-1", "1", -1, playTime + 1000);
        const auto sent = link->requests<DeviceGetAllPeriodTimelineRequest>();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0]->currentTime, playTime) << c.name;
        EXPECT_EQ(sent[0]->monthCount, 3u) << c.name;
        EXPECT_EQ(model.selectedDeviceID(), QString("dev-1")) << c.name;
        const SelectedTimeline periods{{3, {{At(2024, 5, 10, 8), At(2024, 5, 10, 9), 1}}}};
        ASSERT_TRUE(link->answer<DeviceGetAllPeriodTimelineRequest>(
            AllPeriod(At(2024, 5, 10, 8), At(2024, 5, 11, 20), "1", periods, {3})))
            << c.name;
        // The recording start is the reply's exact 08:00, while the timeline start is the midnight
        // before it.
        EXPECT_EQ(model.recordingStartTime(), qulonglong(At(2024, 5, 10, 8))) << c.name;
        EXPECT_EQ(model.timelineStartTime(), qulonglong(At(2024, 5, 10, 0))) << c.name;
        EXPECT_EQ(model.selectedOverlappedID(), 3) << c.name;
    }
}

// Playback entered from live starts five minutes back. If that moment falls in a gap, it starts
// five minutes before the end of the last period that ended earlier.
TEST_F(MediaControlModelTest, LiveToPlaybackTime)
{
    struct Case
    {
        std::vector<ChannelTimeline> periods;
        qint64 expected;
    };
    const qint64 now = At(2024, 5, 10, 12, 10);
    // With now at 12:10 the target is 12:05. In the first case the 12:00-12:20 period covers it.
    // In the second it lies between 11:00 and 12:06, so the answer is 11:00 less five minutes,
    // 10:55. In the third nothing was recorded before it, so 12:05 stands although no period
    // covers it.
    const std::vector<Case> cases = {
        {{{At(2024, 5, 10, 10), At(2024, 5, 10, 11), 1}, {At(2024, 5, 10, 12), At(2024, 5, 10, 12, 20), 1}},
         At(2024, 5, 10, 12, 5)},
        {{{At(2024, 5, 10, 10), At(2024, 5, 10, 11), 1}, {At(2024, 5, 10, 12, 6), At(2024, 5, 10, 12, 20), 1}},
         At(2024, 5, 10, 10, 55)},
        {{{At(2024, 5, 10, 12, 6), At(2024, 5, 10, 12, 20), 1}}, At(2024, 5, 10, 12, 5)},
    };
    for (const Case& c : cases) {
        MediaControlModel model;
        selectWithTimeline(model, {{0, c.periods}}, {0});
        EXPECT_EQ(model.getLiveToPlaybackTime("dev-1", "1", 0, now), c.expected);
        // Channel 9 has no timeline at all, and the plain five-minute step back is the answer.
        EXPECT_EQ(model.getLiveToPlaybackTime("dev-1", "9", 0, now), now - 300000);
        link->forget();
    }
}

// The two arguments of setVisibleTimeRange are changes to the window's start and end, not new
// times. Whatever they are, the window stays within the timeline and keeps its least length.
TEST_F(MediaControlModelTest, VisibleWindowAndTimelineWriters)
{
    MediaControlModel model;
    selectWithTimeline(model, {{0, {{At(2024, 5, 10, 8), At(2024, 5, 11, 20), 1}}}}, {0});
    // Two days of timeline: the window shrinks to at least 10 s ...
    model.setVisibleTimeRange(0, -qlonglong(model.visibleTimeRange()));
    EXPECT_EQ(model.visibleTimeRange(), 10000u);
    // ... and grows to at most the timeline, also with absurd deltas.
    model.setVisibleTimeRange(0, 400LL * 86400000);
    EXPECT_EQ(model.visibleTimeRange(), qulonglong(2 * 86400000LL));
    // The end time plus the largest delta does not fit a signed 64-bit value, so the deltas have
    // to be bounded before such an addition, not after it.
    model.setVisibleTimeRange(std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max());
    EXPECT_EQ(model.visibleStartTime(), model.timelineStartTime());
    EXPECT_EQ(model.visibleEndTime(), model.timelineEndTime());

    // However far the requested time lies, the bound moves by one day here: 1 May gives 9 May, the
    // day before the old start, and 1 June gives 13 May, the day after the old end.
    model.setTimelineStartTime(At(2024, 5, 1, 0));
    EXPECT_EQ(model.timelineStartTime(), qulonglong(At(2024, 5, 9, 0)));
    model.setTimelineEndTime(At(2024, 6, 1, 0));
    EXPECT_EQ(model.timelineEndTime(), qulonglong(At(2024, 5, 13, 0)));
}

// A reload runs in two steps: the recording period is asked first, and only its reply, with an end
// later than the known one, leads to the request for the missing stretch of timeline.
TEST_F(MediaControlModelTest, ReloadMergesNormalPeriodsAndOnlyGrowsTheirEnd)
{
    MediaControlModel model;
    const qint64 t0 = At(2024, 5, 10, 8);
    // The motion event from 09:00 to 09:01 is last in the list although the Normal period before
    // it ends later, at 10:00. Both the request's start and the merge depend on this order.
    selectWithTimeline(model, {{0, {{t0, t0 + 2 * kHour, 1}, {t0 + kHour, t0 + kHour + 60000, 16}}}}, {0}, t0,
                       t0 + 2 * kHour);
    link->forget();
    QSignalSpy timeline(&model, &MediaControlModel::selectedTimelineUpdated);
    model.additionalTimelineReload(false);
    auto period = std::make_shared<DeviceGetRecordingPeriodResponse>();
    period->startTime = t0;
    period->endTime = t0 + 3 * kHour;
    ASSERT_TRUE(link->answer<DeviceGetRecordingPeriodRequest>(period));
    // The last entry ends at 09:01 and the old end less 60 seconds is 09:59, so the request starts
    // at 09:59. The overlap of one minute picks up a period that was still growing at the last
    // load.
    const auto asked = link->requests<DeviceGetTimelineRequest>();
    ASSERT_EQ(asked.size(), 1u);
    // From the later of (old end - 60 s) and the last period's end.
    EXPECT_EQ(asked[0]->fromDate, t0 + 2 * kHour - 60000);
    EXPECT_EQ(asked[0]->toDate, t0 + 3 * kHour);
    EXPECT_EQ(asked[0]->overlappedId, 0);

    auto reply = std::make_shared<DeviceGetTimelineResponse>();
    // A Normal period inside the last Normal one (must not shorten it), one
    // that continues it, and an event that is appended.
    reply->timelineInfo.channelTimelines["1"][0] = {{t0 + kHour, t0 + kHour + 1000, 1},
                                                     {t0 + 2 * kHour - 1000, t0 + 3 * kHour, 1},
                                                     {t0 + 2 * kHour + 10, t0 + 2 * kHour + 20, 2}};
    ASSERT_TRUE(link->answer<DeviceGetTimelineRequest>(reply));
    ASSERT_EQ(timeline.count(), 1);
    const auto merged = timeline.last().at(0).value<SelectedTimeline>().at(0);
    // The three are the first Normal period, the old event and the new one: both Normal periods of
    // the reply were absorbed. The merge had to look past the old event to find the Normal period,
    // whose end went from 10:00 to 11:00.
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].endTime, t0 + 3 * kHour);
    EXPECT_EQ(merged[2].type, 2);
}

TEST_F(MediaControlModelTest, ReloadRepliesForAFormerSelectionDoNothing)
{
    Corvane::Core::Device other;
    other.capability.supportSearchPeriod = true;
    link->devices["dev-2"] = other;
    MediaControlModel model;
    const qint64 t0 = At(2024, 5, 10, 8);
    selectWithTimeline(model, {{0, {{t0, t0 + kHour, 1}}}}, {0}, t0, t0 + kHour);
    link->forget();
    model.additionalTimelineReload(true);
    // The model is still alive, so the late reply is delivered and the model itself has to notice
    // that dev-1 is no longer selected.
    model.setSelectedChannel("dev-2", "1", -1, 0); // the selection moves on before the reply
    auto period = std::make_shared<DeviceGetRecordingPeriodResponse>();
    period->startTime = t0;
    period->endTime = t0 + 2 * kHour;
    ASSERT_TRUE(link->answer<DeviceGetRecordingPeriodRequest>(period));
    EXPECT_TRUE(link->requests<DeviceGetTimelineRequest>().empty());
    // The cached end stays at 09:00 and does not take the reply's 10:00, so the entry for dev-1
    // keeps matching the periods stored with it.
    EXPECT_EQ(model.cachedTimeline("dev-1")->periodEnd, t0 + kHour);
}

// Channels are named device_channel and grouped by device, so dev-1_1 and dev-1_2 share one
// request per month. The device with status 1 and the name without a separator lead to no request.
TEST_F(MediaControlModelTest, CalendarAsksThreeMonthsOfConnectedDevicesAndDropsOthersReplies)
{
    Corvane::Core::DeviceStatus connected;
    connected.status = 4;
    link->statuses["dev-1"] = connected;
    Corvane::Core::DeviceStatus offline;
    offline.status = 1;
    link->statuses["dev-3"] = offline;
    MediaControlModel model;
    model.setSelectedChannel("dev-2", "1", -1, 0);
    // Clears what the selection of dev-2 queued, so only the calendar's own requests are counted.
    link->forget();
    QSignalSpy found(&model, &MediaControlModel::calendarSearchFinished);
    model.refreshCalendar({"dev-1_1", "dev-1_2", "dev-3_1", "bad"}, 2024, 3, true);
    const auto months = link->requests<DeviceCalendarSearchRequest>();
    ASSERT_EQ(months.size(), 3u);
    // March brings its neighbours February and April along. Each month is given as its 15th, a day
    // far enough from both ends to stay in the month in any time zone.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(months[0]->month).date(), QDate(2024, 2, 15));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(months[2]->month).date(), QDate(2024, 4, 15));
    EXPECT_EQ(months[1]->channelIDList, (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(link->requests<DeviceGetRecordingPeriodRequest>().empty());
    // dev-1 is not the selected device: single mode drops its replies.
    auto reply = std::make_shared<DeviceCalendarSearchResponse>();
    reply->channelDayRecordExist["1"][4] = true;
    ASSERT_TRUE(link->answer<DeviceCalendarSearchRequest>(reply));
    EXPECT_EQ(found.count(), 0);
    model.setIsMultiTimelineMode(true);
    // The dropped reply used up the February request, so this one answers March, which is why 31
    // flags are expected. Index 4 of the reply comes out as index 4 of the flags.
    ASSERT_TRUE(link->answer<DeviceCalendarSearchRequest>(reply));
    ASSERT_EQ(found.count(), 1);
    const auto flags = found.last().at(1).value<std::vector<bool>>();
    ASSERT_EQ(flags.size(), 31u);
    EXPECT_TRUE(flags[4]);
    EXPECT_FALSE(flags[5]);
}

// The event is handed straight to the model's handler. The spies are set after the selection, so
// the single emissions they count come from the disconnect alone.
TEST_F(MediaControlModelTest, DisconnectDropsTheCacheAndClearsTheSelection)
{
    MediaControlModel model;
    selectWithTimeline(model, {{0, {{At(2024, 5, 10, 8), At(2024, 5, 10, 9), 1}}}}, {0});
    QSignalSpy timeline(&model, &MediaControlModel::selectedTimelineUpdated);
    QSignalSpy refresh(&model, &MediaControlModel::needToRefreshCalendar);
    auto event = std::make_shared<Corvane::Device::DeviceStatusEvent>();
    event->deviceID = "dev-1";
    event->deviceStatus.status = 1;
    model.onCoreServiceEventTriggered(event);
    EXPECT_EQ(model.cachedTimeline("dev-1"), nullptr);
    ASSERT_EQ(timeline.count(), 1);
    EXPECT_TRUE(timeline.last().at(0).value<SelectedTimeline>().empty());
    EXPECT_EQ(refresh.count(), 1);
}

// A file without periods of its own gets a single one under id -1, laid out from today's midnight:
// 90000 ms becomes 00:00:00 to 00:01:30. The visible window shrinks to the same 90 seconds instead
// of the whole day.
TEST_F(MediaControlModelTest, LocalFileWithDurationOnly)
{
    MediaControlModel model;
    QSignalSpy timeline(&model, &MediaControlModel::selectedTimelineUpdated);
    model.applyLocalResourceTimeline(false, {}, true, 90000);
    ASSERT_EQ(timeline.count(), 1);
    const auto periods = timeline.last().at(0).value<SelectedTimeline>().at(-1);
    const qint64 today = QDate::currentDate().startOfDay().toMSecsSinceEpoch();
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_EQ(periods[0].startTime, today);
    EXPECT_EQ(periods[0].endTime, today + 90000);
    EXPECT_EQ(timeline.last().at(1).value<OverlappedIdList>(), OverlappedIdList{-1});
    EXPECT_EQ(model.visibleTimeRange(), 90000u);
}

// Checks the result's length of 64 characters and that the first argument takes part in the hash:
// the same password under another id gives another value.
TEST_F(MediaControlModelTest, PasswordHashIsTheStoredDigest)
{
    MediaControlModel model;
    const QString first = model.getHashPassword("guid-1", "secret");
    EXPECT_EQ(first.size(), 64);
    EXPECT_NE(first, model.getHashPassword("guid-2", "secret"));
}

} // namespace
