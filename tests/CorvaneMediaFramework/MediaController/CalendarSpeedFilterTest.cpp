#include "FakeTimelineLink.h"

#include <MediaController/CalendarTimelineModel.h>
#include <MediaController/PlaybackSpeedModel.h>
#include <MediaController/RecordTypeFilterViewModel.h>

#include <QAbstractItemModelTester>
#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

#include <vector>

using Corvane::Media::CalendarTimelineModel;
using Corvane::Media::PlaybackSpeedModel;
using Corvane::Media::RecordTypeFilterViewModel;

namespace {

qint64 MonthOf(int year, int month)
{
    return QDateTime(QDate(year, month, 15), QTime(0, 0)).toMSecsSinceEpoch();
}

TEST(CalendarTimelineModelTest, MarksOnlyTheMonthsDaysAndAccumulates)
{
    CalendarTimelineModel model;
    QSignalSpy refresh(&model, &CalendarTimelineModel::refreshFlagChanged);
    model.onCalendarSearchFinished(MonthOf(2023, 2), std::vector<bool>(31, true));
    EXPECT_TRUE(model.hasRecordForDate(QDate(2023, 2, 28)));
    EXPECT_FALSE(model.hasRecordForDate(QDate(2023, 3, 1)));
    EXPECT_FALSE(model.hasRecordForDate(QDate(2023, 3, 3)));
    model.onCalendarSearchFinished(MonthOf(2024, 2), std::vector<bool>(31, true));
    EXPECT_TRUE(model.hasRecordForDate(QDate(2024, 2, 29)));
    EXPECT_FALSE(model.hasRecordForDate(QDate(2024, 3, 1)));

    // Missing flags count as clear; two replies of one month accumulate.
    std::vector<bool> fifth(5, false);
    fifth[4] = true;
    model.onCalendarSearchFinished(MonthOf(2024, 5), fifth);
    std::vector<bool> sixth(31, false);
    sixth[5] = true;
    model.onCalendarSearchFinished(MonthOf(2024, 5), sixth);
    EXPECT_TRUE(model.hasRecordForDate(QDate(2024, 5, 5)));
    EXPECT_TRUE(model.hasRecordForDate(QDate(2024, 5, 6)));
    EXPECT_TRUE(model.hasRecordForTime(QDateTime(QDate(2024, 5, 6), QTime(0, 30))));
    EXPECT_FALSE(model.hasRecordForTime(QDateTime(QDate(2024, 5, 6), QTime(1, 30))));
    EXPECT_EQ(refresh.count(), 4);
    model.onCalendarSearchFinished(MonthOf(2024, 6), {});
    EXPECT_EQ(refresh.count(), 5);
    model.clearRecordMap();
    EXPECT_FALSE(model.hasRecordForDate(QDate(2024, 5, 5)));
    EXPECT_EQ(refresh.count(), 6);
}

TEST(CalendarTimelineModelTest, SelectionAndDayConversions)
{
    CalendarTimelineModel model;
    QSignalSpy start(&model, &CalendarTimelineModel::selectionStartDateChanged);
    const QDateTime day(QDate(2024, 5, 6), QTime(0, 0));
    model.setSelectionStartDate(day);
    model.setSelectionStartDate(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(model.selectionStartDate(), day);
    EXPECT_EQ(model.getDayEndTimeMsec(day), model.getDayStartTimeMsec(day.addDays(1)));
    EXPECT_EQ(model.getDayStartTimeMsec(QDateTime(QDate(2024, 5, 6), QTime(13, 5))), qulonglong(day.toMSecsSinceEpoch()));
    EXPECT_EQ(model.getTimeMsec(QDateTime()), 0u);
}

class RecordTypeFilterTest : public TimelineTest::LinkFixture
{
};

TEST_F(RecordTypeFilterTest, RowsFollowTheDeviceAndTheFilterIsComputedFromTheStoredOne)
{
    Corvane::Core::Device device;
    device.capability.timelineRecordTypes = {0, 1, 16, 1024};
    link->devices["d"] = device;
    RecordTypeFilterViewModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reloadRecordTypeFilter("d", 1 | 16);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0), RecordTypeFilterViewModel::RecordTypeRole).toUInt(), 1u);
    EXPECT_TRUE(model.data(model.index(1), RecordTypeFilterViewModel::CheckedRole).toBool());
    EXPECT_FALSE(model.data(model.index(2), RecordTypeFilterViewModel::CheckedRole).toBool());
    EXPECT_FALSE(model.data(model.index(0), 300).isValid());

    // From the stored filter (all types), not from the reload's argument.
    EXPECT_EQ(model.saveRecordTypeFilter(0, false), 0xFFFFFFFFu & ~1u);
    EXPECT_EQ(model.saveRecordTypeFilter(0, false), 0xFFFFFFFFu & ~1u);
    EXPECT_EQ(model.saveRecordTypeFilter(2, false), 0xFFFFFFFFu & ~1u & ~1024u);
    EXPECT_EQ(model.saveRecordTypeFilter(0, true), 0xFFFFFFFFu & ~1024u);
    EXPECT_EQ(model.saveRecordTypeFilter(7, true), 0xFFFFFFFFu & ~1024u);

    model.reloadRecordTypeFilter("unknown", 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.saveRecordTypeFilter(0, true), 0xFFFFFFFFu & ~1024u);
}

class PlaybackSpeedTest : public TimelineTest::LinkFixture
{
};

TEST_F(PlaybackSpeedTest, DeviceSpeedsLimitsAndLists)
{
    Corvane::Core::Device wide;
    wide.capability.playbackSpeeds = {-64, -1, 1, 2, 64};
    link->devices["wide"] = wide;
    Corvane::Core::Device narrow;
    narrow.capability.playbackSpeeds = {1, 2};
    link->devices["narrow"] = narrow;

    PlaybackSpeedModel model;
    EXPECT_EQ(model.maximumForwardSpeed(), 256);
    EXPECT_EQ(model.maximumBackwardSpeed(), -256);
    const QVariantList defaults = model.getSupportedPlaybackSpeeds(true);
    ASSERT_EQ(defaults.size(), 12);
    EXPECT_EQ(model.speedToIndex(0.5f), 9);
    EXPECT_EQ(model.speedToIndex(3), -1);
    EXPECT_EQ(model.indexToSpeed(12), 0.f);
    EXPECT_EQ(model.indexToSpeed(11), 0.125f);
    EXPECT_EQ(model.getSupportedPlaybackSpeeds(false).last().toString(), QStringLiteral("-x1/8"));
    EXPECT_EQ(model.indexToSpeed(0), -256.f);

    QSignalSpy changed(&model, &PlaybackSpeedModel::selectedDeviceChanged);
    model.onSelectedChannelChanged("wide", "1");
    EXPECT_EQ(model.maximumForwardSpeed(), 64);
    EXPECT_EQ(model.maximumBackwardSpeed(), -64);
    EXPECT_EQ(model.getSupportedPlaybackSpeeds(true), (QVariantList{" x64", " x2", " x1"}));
    EXPECT_EQ(model.getSupportedPlaybackSpeeds(false), (QVariantList{"-x64", "-x1"}));
    model.onSelectedChannelChanged("wide", "2");
    EXPECT_EQ(changed.count(), 1);
    model.onSelectedChannelChanged("narrow", "1");
    EXPECT_EQ(model.maximumForwardSpeed(), 2);
    EXPECT_EQ(model.maximumBackwardSpeed(), -1);
    EXPECT_EQ(PlaybackSpeedModel::speedText(1.5f), QStringLiteral(" x1.5"));
}

} // namespace
