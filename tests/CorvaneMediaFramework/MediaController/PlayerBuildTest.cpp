// The stand-alone player runs the same models without a core link: nothing
// is looked up or asked, and only a local file gives a timeline.

#include <MediaController/MediaControlModel.h>
#include <MediaController/PlaybackSpeedModel.h>
#include <MediaController/RecordTypeFilterViewModel.h>
#include <MediaController/ThumbnailModel.h>
#include <Player/CorvaneMediaPlayer.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Corvane::Media::CorvaneMediaPlayer;
using Corvane::Media::MediaControlModel;
using Corvane::Media::OverlappedIdList;
using Corvane::Media::PlaybackSpeedModel;
using Corvane::Media::RecordTypeFilterViewModel;
using Corvane::Media::SelectedTimeline;
using Corvane::Media::ThumbnailModel;

namespace {

class PlayerBuildTest : public ::testing::Test
{
protected:
    // The link is set through a static call, so one left by an earlier test in the same process
    // would still be in place here.
    void SetUp() override { CorvaneMediaPlayer::setCoreLink(nullptr); }
};

TEST_F(PlayerBuildTest, ControllerShowsOnlyTheFilesTimeline)
{
    MediaControlModel model;
    QSignalSpy timeline(&model, &MediaControlModel::selectedTimelineUpdated);
    QSignalSpy calendar(&model, &MediaControlModel::calendarSearchFinished);
    QSignalSpy minimum(&model, &MediaControlModel::calendarMinimumDateChanged);
    const qint64 start = QDateTime(QDate(2024, 5, 10), QTime(9, 0)).toMSecsSinceEpoch();
    // Two one-minute recordings with a one-minute gap. Both are filed under the overlapped id -1,
    // and the end of the second, start + 180000, becomes the recording end time.
    model.applyLocalResourceTimeline(true, {{start, start + 60000}, {start + 120000, start + 180000}}, false, 0);
    ASSERT_EQ(timeline.count(), 1);
    EXPECT_EQ(timeline.last().at(0).value<SelectedTimeline>().at(-1).size(), 2u);
    EXPECT_EQ(model.recordingEndTime(), qulonglong(start + 180000));

    struct Case
    {
        const char* device;
        const char* channel;
    };
    // d/1 comes twice, so that selecting the same channel again is checked to leave the same
    // state; e/2 then changes both device and channel.
    for (const Case& c : {Case{"d", "1"}, Case{"d", "1"}, Case{"e", "2"}}) {
        model.setSelectedChannel(c.device, c.channel, -1, start);
        EXPECT_TRUE(timeline.last().at(0).value<SelectedTimeline>().empty());
        EXPECT_TRUE(timeline.last().at(1).value<OverlappedIdList>().empty());
        EXPECT_EQ(model.selectedOverlappedID(), -1);
        EXPECT_EQ(model.recordingEndTime(), qulonglong(start + 180000)); // the file's times stay
        EXPECT_TRUE(model.hasReloadTimer());
    }
    // Counted after the selections, so that a timeline signal from the next three calls would show
    // as a difference.
    const int before = timeline.count();
    model.getAllPeriodTimeline("d", {"1"}, start);
    model.refreshCalendar({"d_1"}, 2024, 5, false);
    model.additionalTimelineReload(true);
    EXPECT_EQ(timeline.count(), before);
    EXPECT_EQ(calendar.count(), 0);
    EXPECT_EQ(minimum.count(), 0);
    EXPECT_FALSE(model.calendarMinimumDate().isValid());
    // The result lies 300000 ms, five minutes, before the given time: 1000000 - 300000 = 700000.
    EXPECT_EQ(model.getLiveToPlaybackTime("e", "2", 4, 1000000), 700000);
    EXPECT_EQ(model.getOverlappedIdList(), QVariantList{-1});
    EXPECT_EQ(model.getDefaultOverlappedId("e", "2"), -1);
    // The default id follows the selection, but just for the channel it was made on: e/2 now gives
    // 5 while e/3 still gives -1.
    model.setSelectedChannel("e", "2", 5, 0);
    EXPECT_EQ(model.getDefaultOverlappedId("e", "2"), 5);
    EXPECT_EQ(model.getDefaultOverlappedId("e", "3"), -1);
    model.setSelectedChannel("", "", -1, 0);
    EXPECT_FALSE(model.hasReloadTimer());
}

TEST_F(PlayerBuildTest, FilterListStaysEmptyAndSpeedsStayAtTheirLimits)
{
    RecordTypeFilterViewModel filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&filter, &RecordTypeFilterViewModel::rowsInserted);
    filter.reloadRecordTypeFilter("any", 5);
    EXPECT_EQ(filter.rowCount(), 0);
    EXPECT_EQ(inserted.count(), 0);
    // There is no row 0 to save in the empty list, and the answer is then a value with all 32 bits
    // set, not 0.
    EXPECT_EQ(filter.saveRecordTypeFilter(0, true), 0xFFFFFFFFu);

    PlaybackSpeedModel speeds;
    QSignalSpy changed(&speeds, &PlaybackSpeedModel::selectedDeviceChanged);
    speeds.onSelectedChannelChanged("", "1");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(speeds.getSupportedPlaybackSpeeds(true).first().toString(), QStringLiteral(" x256"));
    EXPECT_EQ(speeds.getSupportedPlaybackSpeeds(true).last().toString(), QStringLiteral(" x1/8"));
    // Halving from x256 gives 256, 128, 64, 32, 16, 8, 4, 2, which puts speed 2 at index 7.
    EXPECT_EQ(speeds.speedToIndex(2), 7);
    // The second A is no change, so three calls give two signals.
    for (const char* device : {"A", "A", "B"})
        speeds.onSelectedChannelChanged(device, "1");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(speeds.maximumForwardSpeed(), 256);
    EXPECT_EQ(speeds.maximumBackwardSpeed(), -256);
    // With a device selected the list is empty here, so looking up a speed gives -1 and looking up
    // an index gives 0, while the two limits stay.
    EXPECT_TRUE(speeds.getSupportedPlaybackSpeeds(true).isEmpty());
    EXPECT_EQ(speeds.speedToIndex(1), -1);
    EXPECT_EQ(speeds.indexToSpeed(0), 0.f);
}

TEST_F(PlayerBuildTest, ThumbnailBookkeepingWithoutRequests)
{
    ThumbnailModel model;
    model.setHoldInterval(0);
    model.checkThumbnailCap("d");
    EXPECT_FALSE(model.thumbnailCap());
    struct Size
    {
        int asked;
        int height;
        int width;
    };
    // Heights are rounded up to even, 69 to 70, and the width follows from the rounded height at
    // 16:9: 70 gives 124.4 and so 124, 100 gives 177.8 and so 178.
    for (const Size& s : {Size{69, 70, 124}, Size{124, 124, 220}, Size{100, 100, 178}}) {
        model.refreshTimelineThumbnail("d", "1", 0, 0, 3600000, 1000, s.asked);
        EXPECT_EQ(model.thumbnailHeight(), s.height);
        EXPECT_EQ(model.thumbnailWidth(), s.width);
    }
    // No link can report the capability, so it is set by hand to let the strip request through.
    model.setThumbnailCap(true);
    const qint64 start = 1715335200000;
    model.refreshTimelineThumbnail("d", "1", 1, start, start + 3600000, 1000, 50);
    EXPECT_EQ(model.waiting(), (QList<qint64>{start}));
    // Turning the event loop ends the hold, and the start time moves from waiting() to
    // outstanding(). No reply comes, so the strip keeps its null image and the model stays
    // loading.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.outstanding(), (QList<qint64>{start}));
    EXPECT_TRUE(model.isLoading());
    ASSERT_NE(model.strips("d_1_1"), nullptr);
    EXPECT_TRUE(model.strips("d_1_1")->at(start).isNull());
    model.refreshTimelineThumbnail("d", "1", 1, start, start + 3600000, 1000, 50);
    EXPECT_EQ(model.outstanding().size(), 1);

    model.refreshHoveredThumbnail("d", "1", 1, 12999, false);
    EXPECT_TRUE(model.hoveredInFlight());
    // The hovered picture has a fixed size of its own, and it replaces the strip's size in the
    // same two properties.
    EXPECT_EQ(model.thumbnailWidth(), 220);
    EXPECT_EQ(model.thumbnailHeight(), 124);
    model.refreshHoveredThumbnail("d", "1", 1, 12001, false);
    model.refreshHoveredThumbnail("d", "1", 1, 0, false);
    EXPECT_FALSE(model.hoveredThumbnailVisible());
}

} // namespace
