// The multi-channel timeline: rows per channel of the wall, the per-device
// day cache and its requests, the row pictures and the seek queries.

#include "FakeTimelineLink.h"

#include <MediaController/MultiGraphAreaModel.h>
#include <ViewModel/MediaLayoutItemViewModel.h>

#include <Events/DeviceStatusEvent.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTime>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using Corvane::Device::ChannelTimeline;
using Corvane::Device::DeviceGetRecordingPeriodRequest;
using Corvane::Device::DeviceGetRecordingPeriodResponse;
using Corvane::Device::DeviceGetTimelineRequest;
using Corvane::Device::DeviceGetTimelineResponse;
using Corvane::Media::MediaLayoutItemViewModel;
using Corvane::Media::MultiGraphAreaModel;
using Corvane::Media::MultiGraphItem;
using Corvane::Media::OverlappedBlock;

namespace {

constexpr qint64 kMinute = 60000;

// Builds a moment on 10 May 2024 in local time, as milliseconds since the epoch. The tests compare
// against local times as well, so the expected values hold in whichever time zone they run.
qint64 At(int hour, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 5, 10), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

// Local midnight of the day used by At(), so it names the same moment as At(0). The cached day is
// looked up under that value, as in channels.at("1").at(At(0)).
const QDateTime kDay(QDate(2024, 5, 10), QTime(0, 0));

using Records = std::vector<ChannelTimeline>;

// Makes a reply for a single channel, with its records grouped by overlapped id. The error code
// keeps its default, and a test that needs a failed reply sets it afterwards.
std::shared_ptr<DeviceGetTimelineResponse> Timeline(
    const std::string& channel, const std::vector<std::pair<int, Records>>& byId)
{
    auto reply = std::make_shared<DeviceGetTimelineResponse>();
    // operator[] creates the channel's entry here, so the channel is present in the reply even
    // when byId is empty.
    auto& channelEntry = reply->timelineInfo.channelTimelines[channel];
    for (const auto& [id, records] : byId)
        channelEntry[id] = records;
    return reply;
}

std::shared_ptr<DeviceGetRecordingPeriodResponse> Period(qint64 start, qint64 end)
{
    auto reply = std::make_shared<DeviceGetRecordingPeriodResponse>();
    reply->startTime = start;
    reply->endTime = end;
    return reply;
}

// The device id goes into both the event and the status nested in it, so the two agree whichever
// one a handler reads.
std::shared_ptr<Corvane::Device::DeviceStatusEvent> Status(const std::string& device, int status)
{
    auto event = std::make_shared<Corvane::Device::DeviceStatusEvent>();
    event->deviceID = device;
    event->deviceStatus.deviceID = device;
    event->deviceStatus.status = status;
    return event;
}

// Fixture with two devices and three named channels behind the fake link. A test hands tiles to
// the model, feeds it replies through link->answer and then reads the rows, the cache or the
// pictures.
class MultiGraphAreaModelTest : public TimelineTest::LinkFixture
{
protected:
    // The names mix upper and lower case on purpose. Ordinal sorting gives Zeta, alpha, beta,
    // while sorting without regard to case would give alpha, beta, Zeta.
    MultiGraphAreaModelTest()
    {
        addChannel("d1", "1", "beta");
        addChannel("d1", "2", "Zeta");
        addChannel("d2", "1", "alpha");
    }

    void addChannel(const std::string& device, const std::string& channel, const std::string& name)
    {
        // The device's record is created on its first channel and reused after that, so d1 ends up
        // with channels 1 and 2.
        auto& record = link->devices[device];
        record.channels[channel].deviceID = device;
        record.channels[channel].channelID = channel;
        record.channels[channel].name = name;
    }

    // Returns a plain pointer while the fixture keeps ownership in tiles. When the vector grows it
    // moves the unique_ptrs and not the tiles themselves, so pointers returned earlier stay valid.
    MediaLayoutItemViewModel* tile(const QString& itemId, const QString& device, const QString& channel,
                                   MediaLayoutItemViewModel::ItemType type = MediaLayoutItemViewModel::Camera)
    {
        tiles.push_back(std::make_unique<MediaLayoutItemViewModel>());
        MediaLayoutItemViewModel* item = tiles.back().get();
        item->setItemId(itemId);
        item->setDeviceId(device);
        item->setChannelId(channel);
        item->setItemType(type);
        return item;
    }

    // Wraps the objects as QObject pointers in variants. This also lets a test slip in an object
    // that is no tile at all.
    static QVariantList List(const std::vector<QObject*>& objects)
    {
        QVariantList list;
        for (QObject* object : objects)
            list.append(QVariant::fromValue(object));
        return list;
    }

    // Reads the names through data() and the role, the way a view does, so row order and role
    // handling are checked together.
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row), MultiGraphAreaModel::ChannelNameRole).toString();
        return names;
    }

    // One row of d1/1 with its day cached (records per overlapped id).
    void showOneChannel(const std::vector<std::pair<int, Records>>& byId)
    {
        // The date is set while there are no rows, so it asks for nothing. The layout refresh then
        // sends the single day request that the answer below fills.
        model.selectedDateChanged(kDay);
        model.refreshLayoutItems(List({tile("a", "d1", "1")}), kDay);
        // A failing ASSERT here leaves just this helper, and the calling test carries on with an
        // empty cache.
        ASSERT_TRUE(link->answer<DeviceGetTimelineRequest>(Timeline("1", byId)));
    }

    // Declared before the model, so it is destroyed after it. The model is given plain pointers to
    // these tiles, which must not die first.
    std::vector<std::unique_ptr<MediaLayoutItemViewModel>> tiles;
    MultiGraphAreaModel model;
    // Checks the model's signals and indexes during each test. In Fatal mode an inconsistency ends
    // the whole test program instead of marking one test as failed.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(MultiGraphAreaModelTest, RowsFollowTheWallOneRowPerChannelSortedByName)
{
    // Seven objects go in: two tiles of one channel, two more cameras, a camera of an unknown
    // device, a web page and a plain QObject. Three rows must come out.
    QObject notATile;
    auto* a = tile("a", "d1", "1");
    auto* b = tile("b", "d1", "2");
    auto* c = tile("c", "d2", "1");
    auto* twin = tile("twin", "d1", "1");
    // The link knows no device d9, so this camera gets no row.
    auto* unknown = tile("u", "d9", "1");
    auto* web = tile("w", "d1", "1", MediaLayoutItemViewModel::Webpage);
    model.refreshLayoutItems(List({a, b, c, twin, unknown, web, &notATile}), kDay);

    // Ordinal order: an upper-case Z before a lower-case a.
    EXPECT_EQ(rowNames(), (QStringList{"Zeta", "alpha", "beta"}));
    // Four items against three rows: both tiles of d1/1 stay in the item list although they share
    // a row.
    EXPECT_EQ(model.items().size(), 4u);
    const auto requests = link->requests<DeviceGetTimelineRequest>();
    ASSERT_EQ(requests.size(), 2u); // one per device, all of its channels
    EXPECT_EQ(requests[0]->deviceID, "d1");
    EXPECT_EQ(requests[0]->channelIDList, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(requests[0]->fromDate, At(0));
    // The end of the range is the next day's midnight, built from the date and not by adding 24
    // hours, so it also holds on a day when the clocks change.
    EXPECT_EQ(requests[0]->toDate, QDateTime(QDate(2024, 5, 11), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(requests[0]->overlappedId, -1);
    EXPECT_EQ(requests[1]->deviceID, "d2");
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.isRequestTimerActive());
    EXPECT_TRUE(model.hasReloadTimer());

    // The same wall again changes nothing and asks nothing.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The objects left out of this list had produced no row, so the model sees the same four
    // cameras as before.
    model.refreshLayoutItems(List({a, b, c, twin}), kDay);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(link->requests<DeviceGetTimelineRequest>().size(), 2u);

    // Closing one of two tiles of a channel keeps the row and its picture.
    link->answer<DeviceGetTimelineRequest>(Timeline("1", {{0, {{At(9), At(10), 1}}}}));
    model.selectedDateChanged(kDay);
    model.refreshGraphDataList(At(0), At(24), 240, "", {}, {});
    const int row = rowNames().indexOf("beta");
    // Either tile of d1/1 may stand for the row, and the test does not fix which. It reads the
    // choice here so that it can close exactly that tile below.
    const QString carrier = model.itemAtRow(row)->itemId;
    // A QImage copy keeps its own contents, so the comparison further down still works after the
    // row has passed to the other tile.
    const QImage picture = model.itemAtRow(row)->graphImage;
    // Two null images would compare equal, so without this check the later comparison could pass
    // with nothing drawn.
    ASSERT_FALSE(picture.isNull());
    // Leaves out the tile that stood for the row. The picture must therefore move to its twin, or
    // the row would go blank until the next redraw.
    model.refreshLayoutItems(List({carrier == "a" ? twin : a, b, c}), kDay);
    EXPECT_EQ(rowNames(), (QStringList{"Zeta", "alpha", "beta"}));
    EXPECT_EQ(model.itemAtRow(rowNames().indexOf("beta"))->graphImage, picture);

    // The last camera gone: no rows, no reload.
    model.refreshLayoutItems(List({web}), kDay);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasReloadTimer());
}

TEST_F(MultiGraphAreaModelTest, DayRepliesFillTheCacheAndEndTheLoading)
{
    model.selectedDateChanged(kDay);
    QSignalSpy updated(&model, &MultiGraphAreaModel::timelineUpdated);
    QSignalSpy loading(&model, &MultiGraphAreaModel::isLoadingChanged);
    model.refreshLayoutItems(List({tile("a", "d1", "1"), tile("c", "d2", "1")}), kDay);
    // One pending request per device, not per row or channel.
    EXPECT_EQ(model.pendingRequestCount(), 2);

    // A failed reply stores nothing but leaves the pending list.
    auto failed = Timeline("1", {{0, {{At(9), At(10), 1}}}});
    // The reply still carries a valid record, so it must be the error code that keeps it out of
    // the cache.
    failed->errorCode = Corvane::ErrorCode::NetworkError;
    link->answer<DeviceGetTimelineRequest>(failed);
    EXPECT_EQ(updated.count(), 0);
    // d2 has not answered yet, and loading lasts until the last pending request is gone.
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(model.pendingRequestCount(), 1);

    // This answer goes to d2, as the first one was used up by d1. The record with zero times must
    // not pull the start of the day's period down to 0.
    link->answer<DeviceGetTimelineRequest>(Timeline("1", {{0, {{0, 0, 1}, {At(9), At(10), 1}, {At(11), At(12), 2}}}}));
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.last().at(0).toString(), "d2");
    EXPECT_EQ(updated.last().at(1).value<QList<QString>>(), (QList<QString>{"1"}));
    EXPECT_FALSE(model.isLoading());
    // Two changes in all: on when the requests went out, off with the last reply. The failed reply
    // in between caused none.
    EXPECT_EQ(loading.count(), 2);
    const auto& day = model.timelineData().at("d2").channels.at("1").at(At(0));
    EXPECT_EQ(day.periods.at(0).startTime, At(9)); // zero times are not a start
    // The period runs from the earliest start to the latest end, 09:00 to 12:00, and takes no
    // notice of the gap between 10:00 and 11:00.
    EXPECT_EQ(day.periods.at(0).endTime, At(12));

    // A day already cached for every row asks nothing; d1's lost day is asked again.
    model.selectedDateChanged(kDay);
    const auto requests = link->requests<DeviceGetTimelineRequest>();
    // The first two requests plus one new one. d2's day is cached, so d1 alone is asked again.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests.back()->deviceID, "d1");
    EXPECT_TRUE(model.isLoading());

    // The reply never comes: the 90 s limit ends the loading; a late reply still counts.
    model.onRequestTimerTimeout();
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.isRequestTimerActive());
    link->answer<DeviceGetTimelineRequest>(Timeline("1", {{0, {{At(9), At(10), 1}}}}));
    // The late reply is stored and announced like any other, but it must not switch the loading
    // state on again.
    EXPECT_EQ(updated.count(), 2);
    EXPECT_FALSE(model.isLoading());
    link->forget();
    model.selectedDateChanged(kDay);
    // Both devices now have the day cached, so choosing the same date leaves no request waiting.
    EXPECT_EQ(link->unanswered(), 0);
    EXPECT_FALSE(model.isLoading());
}

TEST_F(MultiGraphAreaModelTest, ReloadFetchesFromAMinuteBeforeTheNewestCachedEnd)
{
    // The newest cached end is 10:00:30. The first record ends inside the stretch to be fetched
    // again but starts before it, which matters for the replacement below.
    showOneChannel({{0, {{At(9), At(9, 59, 50), 1}, {At(9, 59, 40), At(10, 0, 30), 2}}}});
    QSignalSpy period(&model, &MultiGraphAreaModel::deviceRecordingPeriodChanged);
    model.onTimelineReloadTimerTimeout();
    ASSERT_EQ(link->requests<DeviceGetRecordingPeriodRequest>().size(), 1u);
    // A reload takes two steps: the device's recording period is asked for first, and its reply
    // then triggers the request for the missing stretch.
    link->answer<DeviceGetRecordingPeriodRequest>(Period(At(8), At(10, 1, 40)));
    ASSERT_EQ(period.count(), 1);
    const auto extra = link->requests<DeviceGetTimelineRequest>().back();
    // 10:00:30 less 61 seconds is 09:59:29. The overlap lets a record that was still growing at
    // the last fetch be replaced by its longer form.
    EXPECT_EQ(extra->fromDate, At(9, 59, 29));
    EXPECT_EQ(extra->toDate, At(10, 1, 40));
    EXPECT_EQ(model.pendingRequestCount(), 0); // no loading state for a reload

    // Records from 09:59:29 on are replaced by the reply's.
    link->answer<DeviceGetTimelineRequest>(Timeline("1", {{0, {{At(9, 59, 40), At(10, 1, 40), 2}}}}));
    const auto& day = model.timelineData().at("d1").channels.at("1").at(At(0));
    // The record from 09:00 starts before 09:59:29 and stays, though it ends at 09:59:50. The one
    // from 09:59:40 gives way to the reply's version, so there are still two and nothing is
    // doubled.
    ASSERT_EQ(day.timelines.at(0).size(), 2u);
    EXPECT_EQ(day.timelines.at(0)[1].endTime, At(10, 1, 40));
    EXPECT_EQ(day.periods.at(0).endTime, At(10, 1, 40));

    // A recording that ends on another day only widens the calendar.
    const size_t before = link->requests<DeviceGetTimelineRequest>().size();
    model.onTimelineReloadTimerTimeout();
    // 86400000 ms is one day, so this period ends on 11 May at 10:00. The calendar signal fires
    // again, but no timeline request follows for the selected day.
    link->answer<DeviceGetRecordingPeriodRequest>(Period(At(8), At(10) + 86400000));
    EXPECT_EQ(period.count(), 2);
    EXPECT_EQ(link->requests<DeviceGetTimelineRequest>().size(), before);
    // A failed or empty period changes nothing.
    model.onTimelineReloadTimerTimeout();
    // A start of 0 counts as no period, even with a valid end, so the signal count stays at two.
    link->answer<DeviceGetRecordingPeriodRequest>(Period(0, At(10)));
    EXPECT_EQ(period.count(), 2);
}

TEST_F(MultiGraphAreaModelTest, ReloadWithoutCachedDayAsksForTheWholeDay)
{
    // The day request stays unanswered on purpose. With no cached end to count back from, the
    // reload has to start at midnight.
    model.selectedDateChanged(kDay);
    model.refreshLayoutItems(List({tile("a", "d1", "1")}), kDay);
    model.onTimelineReloadTimerTimeout();
    link->answer<DeviceGetRecordingPeriodRequest>(Period(At(8), At(10)));
    EXPECT_EQ(link->requests<DeviceGetTimelineRequest>().back()->fromDate, At(0));
}

TEST_F(MultiGraphAreaModelTest, DeviceStatusRefetchesOrGreysTheDevicesRows)
{
    showOneChannel({{0, {{At(9), At(10), 1}}}});
    // tiles[0] is the tile made by showOneChannel. The second device gives the wall a row that
    // d1's status must leave alone.
    model.refreshLayoutItems(List({tiles[0].get(), tile("c", "d2", "1")}), kDay);
    QSignalSpy updated(&model, &MultiGraphAreaModel::timelineUpdated);
    // Baseline for the request counts below, as the layout refresh has already sent its own.
    const size_t sent = link->requests<DeviceGetTimelineRequest>().size();

    // The requests and updates fields are running totals since the baseline, not amounts per step,
    // because the cases run in order on one model.
    struct Case
    {
        bool playback;
        int status;
        size_t requests;
        int updates;
        bool cached;
    };
    // Without playback permission nothing happens. Statuses 5 and 4 each send one more request and
    // keep the cache, while status 3 sends none, empties the device's cached channels and reports
    // an update.
    for (const Case& c : {Case{false, 0, 0, 0, true}, Case{true, 5, 1, 0, true}, Case{true, 4, 2, 0, true},
                          Case{true, 3, 2, 1, false}}) {
        link->permission.playback = c.playback;
        link->Deliver(Status("d1", c.status));
        // Lets queued work finish before the counts are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(link->requests<DeviceGetTimelineRequest>().size(), sent + c.requests) << c.status;
        EXPECT_EQ(updated.count(), c.updates) << c.status;
        EXPECT_EQ(!model.timelineData().at("d1").channels.empty(), c.cached) << c.status;
    }
    // d1 also has channel 2, but no tile shows it, so the refetch names channel 1 alone.
    EXPECT_EQ(link->requests<DeviceGetTimelineRequest>().back()->channelIDList, (std::vector<std::string>{"1"}));
    // A device without rows is not asked.
    link->Deliver(Status("d7", 4));
    QCoreApplication::processEvents();
    // Status 4 made d1 refetch above, so the unchanged count here comes from d7 having no row.
    EXPECT_EQ(link->requests<DeviceGetTimelineRequest>().size(), sent + 2);

    // The greyed row draws the background only.
    model.refreshGraphDataList(At(0), At(24), 240, "d1", {"1"}, {});
    EXPECT_EQ(model.itemAtRow(rowNames().indexOf("beta"))->graphImage.pixel(90, 5), qRgba(49, 49, 49, 255));
}

TEST_F(MultiGraphAreaModelTest, FocusedTileNamesItsRow)
{
    model.refreshLayoutItems(List({tile("a", "d1", "1"), tile("b", "d1", "2")}), kDay);
    QSignalSpy focused(&model, &MultiGraphAreaModel::focusedItemIndexChanged);
    // Of the two calls the first alone matches a row, hence one signal. d9 is on no tile and must
    // not send an index.
    model.focusedItemChanged("d1", "1");
    model.focusedItemChanged("d9", "1");
    ASSERT_EQ(focused.count(), 1);
    EXPECT_EQ(focused.last().at(0).toInt(), 1); // "Zeta" (d1/2) is row 0
}

// --- drawing ------------------------------------------------------------------------

const QRgb kBackground = qRgba(49, 49, 49, 255);
// Colour expected for records of types 1 and 1024 in the tests below.
const QRgb kGreen = qRgba(141, 198, 63, 255);
// Colour expected for records of types 2 and 16. Type 4 gets it too, dimmed when the filter leaves
// it out.
const QRgb kRed = qRgba(255, 0, 0, 255);

TEST_F(MultiGraphAreaModelTest, RowPicturesFollowTypeFilterAndPixelRule)
{
    // 1000 px over 1000 s from 09:00: one pixel per second.
    const qint64 s = At(9);
    // Offsets in milliseconds become pixels when divided by 1000. The first record lasts 200 ms, a
    // fifth of a pixel, and the last one runs far past the right edge.
    showOneChannel({{0,
                     {{s + 100000, s + 100200, 1},
                      {s + 200000, s + 300000, 1},
                      {s + 250000, s + 260000, 16},
                      {s + 400000, s + 410000, 1024},
                      {s + 500000, s + 510000, 4},
                      {s + 990000, s + 2000000, 1}}}});
    // Clears the bit for type 4 and leaves all others set. A type left out is drawn dimmed instead
    // of disappearing.
    model.recordingTypeFilterChanged(0xFFFFFFFFu & ~4u);
    model.refreshGraphDataList(s, s + 1000000, 1000, "", {}, {});
    const QImage picture = model.itemAtRow(0)->graphImage;
    ASSERT_EQ(picture.size(), QSize(1000, 10));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32);

    struct Case
    {
        int x;
        QRgb colour;
    };
    // Pixels 99 to 101 show that the 200 ms record fills exactly one pixel. 255 lies where type 16
    // covers the longer type 1 record, and 999 shows the last record cut off at the edge.
    for (const Case& c : {Case{99, kBackground}, Case{100, kGreen}, Case{101, kBackground}, Case{210, kGreen},
                          Case{255, kRed}, Case{405, kGreen}, Case{999, kGreen}, Case{600, kBackground}})
        EXPECT_EQ(picture.pixel(c.x, 5), c.colour) << c.x;
    // The event bit missing from the filter: red at alpha 76 over the background.
    const QRgb dimmed = picture.pixel(505, 5);
    EXPECT_GT(qRed(dimmed), 100);
    EXPECT_LT(qRed(dimmed), 255);
    EXPECT_LT(qGreen(dimmed), 49);
}

TEST_F(MultiGraphAreaModelTest, OverlapsHideTheOtherRecordingUnderThePlayedOne)
{
    // One pixel per minute from 09:00 to 12:00; ids 0 and 1 overlap 10:00-11:00.
    showOneChannel({{0, {{At(9), At(11), 1}}}, {1, {{At(10), At(12), 2}}}});
    struct Case
    {
        QVariantMap played;
        QRgb at90;
    };
    // Pixel 90 is 10:30, inside the overlap. Playing id 0 on tile a brings its green to the top.
    // With no entry, or one that is not a number, id 1 lies on top and the pixel is red.
    for (const Case& c : {Case{{{"a", 0}}, kGreen}, Case{{}, kRed}, Case{{{"a", 1}}, kRed}, Case{{{"a", "x"}}, kRed}}) {
        model.refreshGraphDataList(At(9), At(12), 180, "", {}, c.played);
        const MultiGraphItem& item = *model.itemAtRow(0);
        ASSERT_EQ(item.overlappedBlocks.size(), 1);
        // The overlap from 10:00 to 11:00 starts 60 minutes into the window and lasts 60, so both
        // position and width are 60 pixels.
        EXPECT_EQ(model.getOverlappedBlockPos(0, 0), 60);
        EXPECT_EQ(model.getOverlappedBlockWidth(0, 0), 60);
        EXPECT_EQ(item.graphImage.pixel(90, 5), c.at90);
        // Pixel 30 (09:30) and pixel 150 (11:30) each have one recording, so the choice of the
        // played id must not change them.
        EXPECT_EQ(item.graphImage.pixel(30, 5), kGreen);
        EXPECT_EQ(item.graphImage.pixel(150, 5), kRed);
    }
    EXPECT_EQ(model.data(model.index(0), MultiGraphAreaModel::OverlappedBlockCountRole).toInt(), 1);
    // Indexes just below and just past the single row and block. QML may ask with a stale index,
    // and the answer has to be 0 instead of a read out of range.
    for (const auto& [row, block] : std::vector<std::pair<int, int>>{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        EXPECT_EQ(model.getOverlappedBlockPos(row, block), 0);
        EXPECT_EQ(model.getOverlappedBlockWidth(row, block), 0);
    }
    const QVariantList both = model.getOverlappedIdList("d1", "1", At(10, 30));
    // The order of the ids is left open, so the test checks size and contents instead of comparing
    // lists.
    EXPECT_EQ(both.size(), 2);
    EXPECT_TRUE(both.contains(0) && both.contains(1));
    EXPECT_EQ(model.getOverlappedIdList("d1", "1", At(9, 30)), (QVariantList{0}));
    EXPECT_TRUE(model.getOverlappedIdList("d1", "9", At(9, 30)).isEmpty());
}

TEST_F(MultiGraphAreaModelTest, EmptyWindowOrWidthDrawsNoRecords)
{
    showOneChannel({{0, {{At(9), At(11), 1}}}, {1, {{At(10), At(12), 2}}}});
    // A window of no length would divide by zero: background only.
    model.refreshGraphDataList(At(10), At(10), 100, "", {}, {});
    const MultiGraphItem* item = model.itemAtRow(0);
    EXPECT_EQ(item->graphImage.size(), QSize(100, 10));
    EXPECT_EQ(item->graphImage.pixel(50, 5), kBackground);
    // Ids 0 and 1 do overlap on this day, but a window without length has no pixels to place a
    // block on.
    EXPECT_TRUE(item->overlappedBlocks.isEmpty());
    model.refreshGraphDataList(At(12), At(9), 100, "", {}, {}); // reversed
    EXPECT_EQ(model.itemAtRow(0)->graphImage.pixel(50, 5), kBackground);
    // Half a pixel rounds down to a width of zero, which leaves a null picture. The checks below
    // use that null as a marker.
    model.refreshGraphDataList(At(9), At(12), 0.5f, "", {}, {});
    EXPECT_TRUE(model.itemAtRow(0)->graphImage.isNull());
    // Another device's or channel's redraw leaves the row alone.
    model.refreshGraphDataList(At(9), At(12), 180, "d2", {}, {});
    // The row is d1/1, so neither the filter for d2 nor the one for channel 2 matches. Had one
    // matched, a 180 pixel picture would have replaced the null one.
    model.refreshGraphDataList(At(9), At(12), 180, "", {"2"}, {});
    EXPECT_TRUE(model.itemAtRow(0)->graphImage.isNull());
}

TEST_F(MultiGraphAreaModelTest, SeekTimesComeFromTheCachedDay)
{
    showOneChannel({{0, {{At(9), At(10), 1}, {At(11), At(12), 1}, {At(13), At(14), 16}, {At(15), At(16), 1}}}});
    // Type 16 is filtered out, so the record from 13:00 to 14:00 counts as a gap unless the caller
    // ignores the filter.
    model.recordingTypeFilterChanged(0xFFFFFFFFu & ~16u);
    struct Case
    {
        int overlappedId;
        qint64 seek;
        bool forward;
        bool ignoreFilter;
        qint64 expected;
    };
    // In a gap the seek goes to the next start or the previous end: 10:30 gives 11:00 forward and
    // 10:00 backward. A time inside a record is kept. From 13:30, in the filtered record, it gives
    // 15:00 or 12:00. The result is 0 past the last record, for an id without records and for a
    // day that is not cached.
    for (const Case& c : {Case{0, At(10, 30), true, false, At(11)}, Case{0, At(10, 30), false, false, At(10)},
                          Case{0, At(9, 30), true, false, At(9, 30)}, Case{0, At(13, 30), true, false, At(15)},
                          Case{0, At(13, 30), false, false, At(12)}, Case{0, At(13, 30), true, true, At(13, 30)},
                          Case{0, At(17), true, false, 0}, Case{1, At(9, 30), true, false, 0},
                          Case{0, At(9, 30) + 86400000, false, false, 0}})
        EXPECT_EQ(model.getValidSeekTime("d1", "1", c.overlappedId, qulonglong(c.seek), c.forward, c.ignoreFilter),
                  qulonglong(c.expected))
            << c.seek << " " << c.forward;
    // Leaves out the last argument: the default must give the same result as the first case above.
    EXPECT_EQ(model.getValidSeekTime("d1", "1", 0, qulonglong(At(10, 30)), true), qulonglong(At(11)));
    // The largest unsigned value does not fit a signed 64-bit time, and must give 0 instead of
    // wrapping to a negative moment.
    EXPECT_EQ(model.getValidSeekTime("d1", "1", 0, ~0ull, true), 0u);
}

TEST_F(MultiGraphAreaModelTest, OddDeviceTimesDrawNothingOutsideTheRow)
{
    // Reversed, negative, zero and far-future records from a device.
    constexpr qint64 kFar = std::numeric_limits<qint64>::max() - 1;
    showOneChannel({{0, {{At(10, 30), At(10), 1}, {-5000, -1, 2}, {0, 0, 0}, {At(11), kFar, 2}}},
                    {1, {{kFar - 10, kFar, 1}}}});
    QSignalSpy period(&model, &MultiGraphAreaModel::deviceRecordingPeriodChanged);
    // An ordinary window, then the full unsigned range, then its last few values, which are beyond
    // what a signed time can hold.
    for (const auto& [start, end] : std::vector<std::pair<qulonglong, qulonglong>>{
             {qulonglong(At(9)), qulonglong(At(12))}, {0, ~0ull}, {~0ull - 5, ~0ull}}) {
        model.refreshGraphDataList(start, end, 180, "", {}, {});
        const MultiGraphItem* item = model.itemAtRow(0);
        ASSERT_EQ(item->graphImage.size(), QSize(180, 10));
        for (const OverlappedBlock& block : item->overlappedBlocks) {
            EXPECT_GE(block.startX, 0);
            // The row is 180 pixels wide, so a block may reach one pixel past the picture's end
            // but no further, whatever times the device sent.
            EXPECT_LE(block.endX, 181);
        }
    }
    EXPECT_EQ(model.getValidSeekTime("d1", "1", 0, ~0ull, false), 0u);
    model.onTimelineReloadTimerTimeout();
    link->answer<DeviceGetRecordingPeriodRequest>(Period(-1, kFar));
    // Unlike a start of 0, a negative start is not taken for an empty period, so the signal still
    // fires.
    EXPECT_EQ(period.count(), 1);
}

// --- the stand-alone player: no core link ---------------------------------------------

class MultiGraphPlayerBuildTest : public ::testing::Test
{
protected:
    // The link is set on the player class and not on an object, so the null applies to the whole
    // process until another call replaces it. The members are built before this body runs, so the
    // model already exists here.
    MultiGraphPlayerBuildTest() { Corvane::Media::CorvaneMediaPlayer::setCoreLink(nullptr); }

    // All tiles share a device id that nothing can look up. Without a link that must not cost a
    // camera its row.
    MediaLayoutItemViewModel* tile(const QString& id, MediaLayoutItemViewModel::ItemType type)
    {
        tiles.push_back(std::make_unique<MediaLayoutItemViewModel>());
        tiles.back()->setItemId(id);
        tiles.back()->setDeviceId("unknown");
        tiles.back()->setChannelId(id);
        tiles.back()->setItemType(type);
        return tiles.back().get();
    }

    // Must outlive the model, as in the fixture above, hence the place before it.
    std::vector<std::unique_ptr<MediaLayoutItemViewModel>> tiles;
    MultiGraphAreaModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(MultiGraphPlayerBuildTest, CamerasBecomeRowsWithoutLookupAndNothingIsAsked)
{
    QSignalSpy updated(&model, &MultiGraphAreaModel::timelineUpdated);
    QObject stranger;
    model.refreshLayoutItems({QVariant::fromValue<QObject*>(tile("1", MediaLayoutItemViewModel::Camera)),
                              QVariant::fromValue<QObject*>(tile("2", MediaLayoutItemViewModel::LocalResource)),
                              QVariant::fromValue<QObject*>(&stranger),
                              QVariant::fromValue<QObject*>(tile("3", MediaLayoutItemViewModel::Camera))},
                             kDay);
    // The stranger ended the refresh before any row was built.
    EXPECT_EQ(model.rowCount(), 0);
    // The same three tiles without the stranger. Braced lists are evaluated from left to right, so
    // tiles[0] and tiles[2] are the cameras and tiles[1] is the local file.
    model.refreshLayoutItems({QVariant::fromValue<QObject*>(tiles[0].get()),
                              QVariant::fromValue<QObject*>(tiles[1].get()),
                              QVariant::fromValue<QObject*>(tiles[2].get())},
                             kDay);
    ASSERT_EQ(model.rowCount(), 2);
    // There is no link to look a name up with, so the name stays empty instead of the row being
    // dropped.
    EXPECT_EQ(model.data(model.index(0), MultiGraphAreaModel::ChannelNameRole).toString(), "");
    // The reload timer depends on there being rows, not on a link. Its slot must therefore cope
    // with having nobody to ask, which the next calls check.
    EXPECT_TRUE(model.hasReloadTimer());
    model.selectedDateChanged(kDay);
    model.onTimelineReloadTimerTimeout();
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.isRequestTimerActive());
    EXPECT_EQ(updated.count(), 0);
    model.refreshGraphDataList(At(0), At(24), 100, "", {}, {});
    // Rows can still be drawn without any cached day: they show the plain background.
    EXPECT_EQ(model.itemAtRow(0)->graphImage.pixel(50, 5), kBackground);
    // Only local files left: no rows.
    model.refreshLayoutItems({QVariant::fromValue<QObject*>(tiles[1].get())}, kDay);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasReloadTimer());
}

} // namespace
