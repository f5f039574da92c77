#include <MediaController/GraphAreaModel.h>
#include <MediaController/MediaControlModel.h>

#include <QColor>
#include <QSignalSpy>
#include <QVariantList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using Corvane::Device::ChannelTimeline;
using Corvane::Media::GraphAreaModel;
using Corvane::Media::SelectedTimeline;

namespace {

// Times in minutes after a fixed instant, so that the tables stay readable.
constexpr qint64 kBase = 1715328000000; // 2024-05-10 08:00 UTC
constexpr qint64 M(int minutes)
{
    return kBase + qint64(minutes) * 60000;
}

QRgb Pixel(const GraphAreaModel& model, int x)
{
    return model.graphImage().pixel(x, 3);
}

TEST(GraphAreaModelTest, BlocksMergeByCodeAndFollowTheFilter)
{
    GraphAreaModel model;
    // 10:00-10:30 and 10:30-11:00 touch: one Normal block. A Manual period
    // with Manual filtered out is a second, filtered block. MotionDetection
    // plus AlarmInput without AlarmInput is a filtered event; type 0 is never
    // hidden.
    model.onSelectedChannelTimelineUpdated(
        {{0, {{M(0), M(30), 1}, {M(30), M(60), 1}, {M(70), M(80), 1024}, {M(90), M(100), 16 | 4}, {M(110), M(115), 0}}}},
        {0});
    model.onRecordingTypeFilterChanged(0xFFFFFFFFu & ~1024u & ~4u);
    model.refreshGraphDataList(M(0), M(120), 120, -1);
    ASSERT_EQ(model.graphDataCount(), 4);
    EXPECT_EQ(model.recordType(0), GraphAreaModel::RecType_Normal);
    EXPECT_FLOAT_EQ(model.graphStartPosition(0), 0);
    EXPECT_FLOAT_EQ(model.graphWidth(0), 60);
    EXPECT_EQ(model.recordType(1), GraphAreaModel::RecType_NormalFiltered);
    EXPECT_EQ(model.recordType(2), GraphAreaModel::RecType_EventFiltered);
    EXPECT_EQ(model.recordType(3), GraphAreaModel::RecType_Event);
    EXPECT_EQ(model.recordType(99), GraphAreaModel::RecType_None);

    EXPECT_EQ(QColor(Pixel(model, 10)), QColor(141, 198, 63));
    EXPECT_EQ(QColor(Pixel(model, 112)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(Pixel(model, 65)), QColor(49, 49, 49));
    // Filtered blocks are 76-alpha tints over the background.
    const QColor tinted(Pixel(model, 95));
    EXPECT_NEAR(tinted.red(), (255 * 76 + 49 * 179) / 255, 2);
    EXPECT_NEAR(tinted.green(), 49 * 179 / 255, 2);
}

TEST(GraphAreaModelTest, ShortPeriodsAndEdges)
{
    GraphAreaModel model;
    // A 1-second period is drawn one pixel wide; periods beyond the window
    // start at 0 and end at the width.
    model.onSelectedChannelTimelineUpdated({{0, {{M(-10), M(5), 2}, {M(50), M(50) + 1000, 2}, {M(110), M(130), 2}}}},
                                           {0});
    model.refreshGraphDataList(M(0), M(120), 120, 0);
    ASSERT_EQ(model.graphDataCount(), 3);
    EXPECT_FLOAT_EQ(model.graphStartPosition(0), 0);
    EXPECT_NEAR(model.graphWidth(1), 1 + 1.0 / 60, 1e-3);
    EXPECT_FLOAT_EQ(model.graphStartPosition(2) + model.graphWidth(2), 120);
}

TEST(GraphAreaModelTest, OverlapShowsOnlyTheSelectedIdUnderTheOverlay)
{
    GraphAreaModel model;
    // Id 1 10:00-12:00, id 2 11:00-13:00, on 180 px for 10:00-13:00.
    model.onSelectedChannelTimelineUpdated({{1, {{M(0), M(120), 1}}}, {2, {{M(60), M(180), 2}}}}, {1, 2});
    ASSERT_EQ(model.overlapIntervals().size(), 1u);
    EXPECT_EQ(model.overlapIntervals()[0], std::make_pair(M(60), M(120)));

    model.refreshGraphDataList(M(0), M(180), 180, 1);
    ASSERT_EQ(model.graphDataCount(), 2);
    EXPECT_FLOAT_EQ(model.graphStartPosition(1), 120); // id 2 only after the overlap
    ASSERT_EQ(model.overlappedDataCount(), 1);
    EXPECT_FLOAT_EQ(model.overlappedStartPosition(0), 60);
    EXPECT_FLOAT_EQ(model.overlappedWidth(0), 60);
    EXPECT_EQ(QColor(Pixel(model, 90)), QColor(141, 198, 63));

    model.refreshGraphDataList(M(0), M(180), 180, -1);
    ASSERT_EQ(model.graphDataCount(), 2);
    EXPECT_FLOAT_EQ(model.graphStartPosition(1), 60); // both drawn whole
    EXPECT_EQ(QColor(Pixel(model, 90)), QColor(255, 0, 0));
}

TEST(GraphAreaModelTest, DegenerateWindowsNeverDivideOrPaintBlocks)
{
    GraphAreaModel model;
    model.onSelectedChannelTimelineUpdated({{0, {{M(0), M(60), 1}}}}, {0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float width : {0.f, 0.5f, -3.f, nan, inf}) {
        model.refreshGraphDataList(M(0), M(60), width, -1);
        EXPECT_EQ(model.graphDataCount(), 0);
        EXPECT_TRUE(model.graphImage().isNull());
    }
    model.refreshGraphDataList(M(30), M(30), 100, -1); // zero-length window
    EXPECT_EQ(model.graphDataCount(), 0);
    EXPECT_EQ(model.graphImage().width(), 100);
    model.refreshGraphDataList(M(60), M(0), 100, -1); // reversed
    EXPECT_EQ(model.graphDataCount(), 0);
}

TEST(GraphAreaModelTest, SeekAndSkipRules)
{
    GraphAreaModel model;
    // Id 1: 0-10 Normal, 20-30 Motion (hidden by the filter), 40-50 Normal.
    // Id 2: 45-70 Normal, 80-90 Normal. Id 3: 100-110.
    model.onSelectedChannelTimelineUpdated({{1, {{M(0), M(10), 1}, {M(20), M(30), 16}, {M(40), M(50), 1}}},
                                            {2, {{M(45), M(70), 1}, {M(80), M(90), 1}}},
                                            {3, {{M(100), M(110), 1}}}},
                                           {2, 1, 3});
    model.onRecordingTypeFilterChanged(0xFFFFFFFFu & ~16u);
    struct Seek
    {
        int id;
        qint64 t;
        bool forward;
        bool ignore;
        qint64 expected;
    };
    for (const Seek& s : {Seek{1, M(5), true, false, M(5)}, Seek{1, M(15), true, false, M(40)},
                          Seek{1, M(15), false, false, M(10)}, Seek{1, M(25), true, false, M(40)},
                          Seek{1, M(25), true, true, M(25)}, Seek{1, M(55), true, false, 0},
                          Seek{1, M(55), false, false, M(50)}, Seek{9, M(5), true, false, 0}})
        EXPECT_EQ(model.getValidSeekTime(s.id, s.t, s.forward, s.ignore), qulonglong(s.expected))
            << s.id << " " << (s.t - kBase) / 60000 << " " << s.forward;

    EXPECT_EQ(model.getCurrentRecordBlockEndTime(M(5), true, false, 1), qulonglong(M(10)));
    EXPECT_EQ(model.getCurrentRecordBlockEndTime(M(5), false, false, 1), qulonglong(M(0)));
    EXPECT_EQ(model.getCurrentRecordBlockEndTime(M(25), true, false, 1), 0u);

    // Next block of id 1 skips the hidden one; after id 1's last period the
    // lowest other id with a block answers.
    EXPECT_EQ(model.getNextRecordBlockTime(M(10), true, true, false, 1), qulonglong(M(40)));
    EXPECT_EQ(model.nextRecordOverlappedId(), 1);
    EXPECT_EQ(model.getNextRecordBlockTime(M(51), true, true, false, 1), qulonglong(M(80)));
    EXPECT_EQ(model.nextRecordOverlappedId(), 2);
    EXPECT_EQ(model.getNextRecordBlockTime(M(200), true, true, false, 1), 0u);

    EXPECT_EQ(model.getCurrentOverlappedIdTime(true, 1), qulonglong(M(50)));
    EXPECT_EQ(model.getCurrentOverlappedIdTime(false, 2), qulonglong(M(45)));
    // At id 1's last time id 2 covers the time inside its period: T itself.
    EXPECT_EQ(model.getNextOverlappedIdTime(M(50), true, 1), qulonglong(M(50)));
    EXPECT_EQ(model.nextRecordOverlappedId(), 2);
    // In a gap of id 2 (75): the start of its next period, whatever the filter.
    EXPECT_EQ(model.getNextOverlappedIdTime(M(75), true, 1), qulonglong(M(80)));
    EXPECT_EQ(model.getNextOverlappedIdTime(M(95), true, 2), 0u);

    EXPECT_EQ(model.getOverlappedIdList(qulonglong(M(47))), (QVariantList{2, 1}));
    EXPECT_EQ(model.getOverlappedIdList(qulonglong(M(50)), qulonglong(M(101))), (QVariantList{2, 3}));
}

TEST(GraphAreaModelTest, SmartSearchResults)
{
    GraphAreaModel model;
    model.setIsSmartSearchMode(true);
    QSignalSpy updated(&model, &GraphAreaModel::timelineUpdated);
    model.setSmartSearchTypeFilter({0, 2, 3}); // Enter (1) missing
    model.setSmartSearchResult({QVariantList{qlonglong(M(10)), 1}, QVariantList{qlonglong(M(1)), 0}, QVariant(5),
                                QVariantList{qlonglong(M(3))}});
    EXPECT_EQ(updated.count(), 2);
    model.refreshGraphDataList(M(0), M(20), 200, -1);
    ASSERT_EQ(model.graphDataCount(), 2);
    EXPECT_EQ(model.recordType(0), GraphAreaModel::RecType_Event);
    EXPECT_EQ(model.recordType(1), GraphAreaModel::RecType_EventFiltered);
    EXPECT_NEAR(model.graphStartPosition(1), (10 - 0.05) * 10, 1e-3);
    EXPECT_NEAR(model.graphWidth(1), 1.0, 1e-3);
    // Smart-search skips never leave key -1.
    EXPECT_EQ(model.getNextRecordBlockTime(M(2), true, true, false, -1), 0u);
    EXPECT_EQ(model.getNextRecordBlockTime(M(2), true, true, true, -1), qulonglong(M(10) - 3000));
    EXPECT_EQ(model.nextRecordOverlappedId(), -1);

    model.setSmartSearchResult({});
    model.refreshGraphDataList(M(0), M(20), 200, -1);
    EXPECT_EQ(model.graphDataCount(), 0);
    EXPECT_EQ(model.getValidSeekTime(-1, M(10), true), 0u);
}

// A smart-search graph starts with every kind of hit shown at full strength
// and skipped to; the focused channel's recorded periods, announced at every
// timeline update, never replace its hits.
TEST(GraphAreaModelTest, ASmartSearchGraphShowsEveryKindAndKeepsItsHitsThroughTimelineUpdates)
{
    Corvane::Media::MediaControlModel controls;
    GraphAreaModel model;
    model.setIsSmartSearchMode(true);
    model.connectMediaControlModelSignals(&controls);
    EXPECT_EQ(model.smartSearchTypeFilter(), (QVariantList{3, 0, 1, 2}));
    // Motion, Enter, Exit, Pass at 2, 4, 6 and 8 minutes.
    model.setSmartSearchResult({QVariantList{qlonglong(M(2)), 0}, QVariantList{qlonglong(M(4)), 1},
                                QVariantList{qlonglong(M(6)), 2}, QVariantList{qlonglong(M(8)), 3}});
    const auto check = [&](const char* when) {
        model.refreshGraphDataList(M(0), M(10), 100, -1);
        ASSERT_EQ(model.graphDataCount(), 4) << when;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(model.recordType(i), GraphAreaModel::RecType_Event) << when << " hit " << i;
            EXPECT_NEAR(model.graphStartPosition(i), (2 * (i + 1) - 0.05) * 10, 1e-3) << when << " hit " << i;
        }
        EXPECT_EQ(model.getNextRecordBlockTime(M(3), true, true), qulonglong(M(4) - 3000)) << when;
        EXPECT_EQ(model.getNextRecordBlockTime(M(5), false, false), qulonglong(M(4) + 3000)) << when;
    };
    check("at first");
    emit controls.selectedTimelineUpdated({{0, {{M(0), M(10), 1}}}}, {});
    emit controls.recordingTypeFilterChanged(0u);
    check("after the recorded periods came");
}

TEST(GraphAreaModelTest, FilterSignalsOnlyOnChange)
{
    GraphAreaModel model;
    QSignalSpy updated(&model, &GraphAreaModel::timelineUpdated);
    model.onRecordingTypeFilterChanged(0xFFFFFFFFu);
    EXPECT_EQ(updated.count(), 0);
    model.setSmartSearchTypeFilter({});
    model.setSmartSearchTypeFilter({});
    EXPECT_EQ(updated.count(), 2);
    EXPECT_EQ(model.firstRecordTime(), 0u);
    EXPECT_EQ(model.lastRecordTime(), 0u);
}

} // namespace

// A list in time order is searched for the window's periods; one out of
// order is walked whole. Both must show the same blocks, including the
// periods cut by the window's edges.
TEST(GraphAreaModelTest, AWindowOfALongOrderedListShowsWhatAWalkWouldShow)
{
    std::vector<ChannelTimeline> periods;
    for (int k = 0; k < 600; ++k)
        periods.push_back({M(k * 10), M(k * 10 + 7), k % 4 == 0 ? 16 : 1});
    std::vector<ChannelTimeline> unordered = periods;
    unordered.push_back({M(-500), M(-490), 1}); // outside every window below

    GraphAreaModel ordered;
    GraphAreaModel walked;
    ordered.onSelectedChannelTimelineUpdated({{0, periods}}, {0});
    walked.onSelectedChannelTimelineUpdated({{0, unordered}}, {0});
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 6000}, {2003, 2504}, {5995, 7000}, {-100, 4}}) {
        ordered.refreshGraphDataList(M(from), M(to), 500, -1);
        walked.refreshGraphDataList(M(from), M(to), 500, -1);
        ASSERT_EQ(ordered.graphDataCount(), walked.graphDataCount()) << from;
        ASSERT_GT(ordered.graphDataCount(), 0) << from;
        for (int i = 0; i < ordered.graphDataCount(); ++i) {
            EXPECT_FLOAT_EQ(ordered.graphStartPosition(i), walked.graphStartPosition(i)) << from << " " << i;
            EXPECT_FLOAT_EQ(ordered.graphWidth(i), walked.graphWidth(i)) << from << " " << i;
            EXPECT_EQ(ordered.recordType(i), walked.recordType(i)) << from << " " << i;
        }
        EXPECT_EQ(ordered.graphImage(), walked.graphImage()) << from;
    }
}
