/*
 * Checks the two row models behind a time ruler: one cuts a window of time into date labels with
 * widths, the other places ticks at an interval chosen from the window and its width in pixels.
 * Both take a start, an end and a width, and rebuild or scroll their rows from them. Expected
 * times are built in local time, so a test that depends on the zone sets ScopedTimeZone before it
 * computes a time or fills a model. The locale is shared by the whole process and is set where
 * texts are compared. Windows around clock changes and windows without a usable length or width
 * are covered too.
 */
#include <MediaController/DateAreaModel.h>
#include <MediaController/TimeAreaModel.h>

#include <Locale/QLocaleManager.h>

#include <QAbstractItemModelTester>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <ScopedTimeZone.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <cstdlib>
#include <limits>
#include <string>

using Corvane::Media::DateAreaModel;
using CorvaneTest::ScopedTimeZone;
using Corvane::Media::TimeAreaModel;

namespace {

constexpr qint64 kHour = 3600000;
// A fixed 24 hours, not a calendar day: on a day when the clocks change, adding it does not lead
// to the next midnight.
constexpr qint64 kDay = 24 * kHour;

// Reads the date and time in the current local zone, so the result depends on the ScopedTimeZone
// in force at the call.
qint64 At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

TEST(DateAreaModelTest, LevelBoundaries)
{
    struct Case
    {
        qulonglong range;
        int level;
    };
    // The limits are 62, 20, 6 and 2 days, then 16, 6 and 2 hours, then 30 and 8 minutes. A range
    // exactly on a limit belongs to the coarser level, the one with the lower number; one
    // millisecond less gives the next level.
    for (const Case& c : {Case{5356800000, 0}, Case{5356799999, 1}, Case{1728000000, 1}, Case{1727999999, 2},
                          Case{518400000, 2}, Case{518399999, 3}, Case{172800000, 3}, Case{172799999, 4},
                          Case{57600000, 4}, Case{57599999, 5}, Case{21600000, 5}, Case{21599999, 6},
                          Case{7200000, 6}, Case{7199999, 7}, Case{1800000, 7}, Case{1799999, 8},
                          Case{480000, 8}, Case{479999, 9}, Case{0, 9}})
        EXPECT_EQ(DateAreaModel::levelFor(c.range), c.level) << c.range;
}

TEST(DateAreaModelTest, CalendarSteps)
{
    ScopedTimeZone zone("Europe/Berlin");
    struct Case
    {
        QDate from;
        int level;
        QDate next;
    };
    // Level 2 steps three days but restarts at the 1st: 28 January + 3 would be the 31st, and the
    // label goes to 1 February instead. Level 1 uses the 1st, 11th and 21st. Level 0 steps a month
    // and stops at its last day, so 31 January leads to 29 February.
    for (const Case& c : {Case{{2024, 1, 16}, 2, {2024, 1, 19}}, Case{{2024, 1, 28}, 2, {2024, 2, 1}},
                          Case{{2024, 2, 28}, 2, {2024, 3, 1}}, Case{{2023, 2, 28}, 2, {2023, 3, 1}},
                          Case{{2024, 1, 21}, 1, {2024, 2, 1}}, Case{{2024, 1, 11}, 1, {2024, 1, 21}},
                          Case{{2024, 1, 31}, 0, {2024, 2, 29}}})
        EXPECT_EQ(DateAreaModel::nextLabelTime(c.from.startOfDay(), c.level).date(), c.next) << c.from.toString().toStdString();
}

TEST(DateAreaModelTest, HourLabelsOfATwoHourWindow)
{
    ScopedTimeZone zone("Europe/Berlin");
    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-UK"));
    DateAreaModel model;
    // The tester checks the model again on its signals, and Fatal aborts the run at the first
    // broken rule of the item model.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.refreshDateDataList(At(2024, 5, 10, 10, 37), At(2024, 5, 10, 12, 37), 1200);
    ASSERT_EQ(model.level(), 6);
    ASSERT_EQ(model.rowCount(), 3);
    const auto& labels = model.labels();
    EXPECT_EQ(labels[0].timeText, QStringLiteral("10:00"));
    EXPECT_EQ(labels[2].timeText, QStringLiteral("12:00"));
    EXPECT_TRUE(labels[0].evenNumberStyle);
    EXPECT_FALSE(labels[1].evenNumberStyle);
    // The first label starts at 10:00, but its width covers the visible part, 10:37 to 11:00: 23
    // of 120 minutes, or 230 px. The others take 600 and 370 px, so the widths add up to 1200.
    EXPECT_NEAR(labels[0].width, 1200.0 * 23 / 120, 1e-3);
    EXPECT_NEAR(labels[0].width + labels[1].width + labels[2].width, 1200, 1e-3);
    EXPECT_FALSE(labels[0].dateText.isEmpty());
    // The role gives the label's full start, 10:00, although the window begins at 10:37.
    EXPECT_EQ(model.data(model.index(0), DateAreaModel::StartTimeRole).toULongLong(),
              qulonglong(At(2024, 5, 10, 10)));
}

TEST(DateAreaModelTest, DaylightSavingDaysAndHours)
{
    struct Case
    {
        const char* zone;
        QDate day;
        qint64 length;
    };
    // Berlin loses an hour in March and gains one in October; Tokyo keeps its clocks and serves as
    // the control.
    for (const Case& c : {Case{"Europe/Berlin", {2024, 3, 31}, 23 * kHour},
                          Case{"Europe/Berlin", {2024, 10, 27}, 25 * kHour},
                          Case{"Asia/Tokyo", {2024, 3, 31}, 24 * kHour}}) {
        ScopedTimeZone zone(c.zone);
        DateAreaModel model;
        // Starting at the midnight before puts the day of the change in label 1. Three days lie
        // between the 2 and 6 day limits, which gives level 3.
        const qint64 start = c.day.addDays(-1).startOfDay().toMSecsSinceEpoch();
        model.refreshDateDataList(start, start + 3 * kDay, 900);
        ASSERT_EQ(model.level(), 3) << c.zone;
        ASSERT_GE(model.rowCount(), 2);
        EXPECT_EQ(model.labels()[1].endTime - model.labels()[1].startTime, c.length) << c.zone;
        // Across the change the hourly labels stay on whole local hours.
        model.refreshDateDataList(At(c.day.year(), c.day.month(), c.day.day(), 0),
                                  At(c.day.year(), c.day.month(), c.day.day(), 0) + 5 * kHour, 1000);
        // Five hours from midnight include the change at 02:00 or 03:00 and still fall in the
        // hourly level.
        ASSERT_EQ(model.level(), 6);
        for (const auto& label : model.labels())
            EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(label.startTime).time().minute(), 0);
    }
}

TEST(DateAreaModelTest, DegenerateWindows)
{
    DateAreaModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // An empty window still gives one label, which takes the full width.
    model.refreshDateDataList(At(2024, 5, 10, 10), At(2024, 5, 10, 10), 500);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.level(), 9);
    EXPECT_FLOAT_EQ(model.labels()[0].width, 500);
    for (float width : {0.f, -1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        model.refreshDateDataList(At(2024, 5, 10, 10), At(2024, 5, 10, 12), width);
        EXPECT_EQ(model.rowCount(), 0);
    }
    model.refreshDateDataList(0, std::numeric_limits<qulonglong>::max(), 1000); // ends, whatever it shows
    // An end before the start is treated like the empty window and gives a single label.
    model.refreshDateDataList(At(2024, 5, 10, 12), At(2024, 5, 10, 10), 1000);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(TimeAreaModelTest, IntervalChoiceAndTexts)
{
    ScopedTimeZone zone("Europe/Berlin");
    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-UK"));
    TimeAreaModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The extra 500 ms puts 10:00 just outside the window and 11:00 inside it. Minute ticks then
    // run from 10:01 to 11:00, which makes 60 rows and puts 10:30 at row 29.
    model.refreshTimeDataList(At(2024, 5, 10, 10, 0) + 500, At(2024, 5, 10, 11, 0) + 500, 1000);
    EXPECT_EQ(model.chosenIndex(), 4);
    ASSERT_EQ(model.rowCount(), 60);
    for (const auto& tick : model.ticks())
        EXPECT_EQ(tick.time % 60000, 0);
    EXPECT_EQ(model.data(model.index(29), TimeAreaModel::TimeTextRole).toString(), QStringLiteral("10:30"));

    model.refreshTimeDataList(At(2024, 5, 1), At(2024, 5, 1) + 60 * kDay, 1000);
    EXPECT_EQ(model.chosenIndex(), TimeAreaModel::kDayIndex);
    const auto& first = model.ticks().front();
    EXPECT_EQ(model.lineHeight(first), 8); // the 1st of May
    EXPECT_FALSE(model.tickText(first).isEmpty());

    // Months differ in length, so these ticks must be stepped on the calendar; a fixed number of
    // days would drift off the 1st.
    model.refreshTimeDataList(At(2024, 1, 1), At(2024, 1, 1) + 365 * kDay, 1000);
    EXPECT_EQ(model.chosenIndex(), TimeAreaModel::kMonthIndex);
    for (const auto& tick : model.ticks()) {
        EXPECT_EQ(tick.depth, TimeAreaModel::kMonthIndex);
        EXPECT_EQ(model.lineHeight(tick), 8);
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(tick.time).date().day(), 1);
    }

    // Seconds ticks show the second alone.
    model.refreshTimeDataList(At(2024, 5, 10, 10), At(2024, 5, 10, 10) + 60000, 1000);
    bool sawSeconds = false;
    for (const auto& tick : model.ticks())
        sawSeconds = sawSeconds || model.tickText(tick) == QStringLiteral("15s");
    EXPECT_TRUE(sawSeconds);
}

TEST(TimeAreaModelTest, ThreeHourTicksStayOnTheirHoursAcrossDaylightSaving)
{
    for (const char* zone : {"Europe/Berlin", "Asia/Tokyo"}) {
        ScopedTimeZone scoped(zone);
        for (const QDate day : {QDate(2024, 3, 31), QDate(2024, 10, 27)}) {
            TimeAreaModel model;
            const qint64 start = day.addDays(-2).startOfDay().toMSecsSinceEpoch();
            // 95 hours on 1000 px give about 32 px for three hours, and the day of the change lies
            // inside the window.
            model.refreshTimeDataList(start, start + 4 * kDay - kHour, 1000);
            ASSERT_EQ(model.chosenIndex(), 9) << zone;
            ASSERT_GT(model.rowCount(), 20);
            for (const auto& tick : model.ticks()) {
                const QTime time = QDateTime::fromMSecsSinceEpoch(tick.time).time();
                // Adding three real hours would fail here: in Berlin on 31 March, midnight + 3 h
                // is 04:00, so the tick for 03:00 comes after two hours.
                EXPECT_EQ(time.hour() % 3, 0) << zone << " " << tick.time;
                EXPECT_EQ(time.minute(), 0);
            }
        }
    }
}

TEST(TimeAreaModelTest, ScrollKeepsRowsAndZoomRebuilds)
{
    ScopedTimeZone zone("Europe/Berlin");
    TimeAreaModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const qint64 start = At(2024, 5, 10, 10) + 30000;
    model.refreshTimeDataList(start, start + kHour, 1000);
    const qint64 kept = model.ticks()[10].time;
    // The window moves from 10:00:30 to 10:02:00. The kept tick, 10:11, is still inside it and
    // must appear exactly once, neither lost nor added again.
    model.updateTimeDataList(start + 90000, start + kHour + 90000, 1000);
    const auto& ticks = model.ticks();
    EXPECT_LE(ticks.front().time, start + 90000);
    // After a scroll the outermost ticks lie on or beyond the window's edges and take no width.
    EXPECT_EQ(ticks.front().rectWidth, 0);
    EXPECT_GE(ticks.back().time, start + kHour + 90000);
    EXPECT_EQ(ticks.back().rectWidth, 0);
    int keptRows = 0;
    for (const auto& tick : ticks)
        keptRows += tick.time == kept ? 1 : 0;
    EXPECT_EQ(keptRows, 1);
    // A zoom changes the interval: rebuilt from the window.
    model.updateTimeDataList(start, start + 10 * kHour, 1000);
    EXPECT_NE(model.chosenIndex(), 4);
    EXPECT_GT(model.ticks().front().time, start - 1);

    // Windows that cannot give ticks give none, and never hang.
    for (float width : {0.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        model.updateTimeDataList(start, start + kHour, width);
        EXPECT_EQ(model.rowCount(), 0);
    }
    // Unlike the date labels, an empty window gives no ticks at all.
    model.refreshTimeDataList(start, start, 1000);
    EXPECT_EQ(model.rowCount(), 0);
    model.refreshTimeDataList(0, std::numeric_limits<qulonglong>::max(), 1000);
}

} // namespace
