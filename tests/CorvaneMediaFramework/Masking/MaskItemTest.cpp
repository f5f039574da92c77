// Where a mask is at a time, from its key rectangles.

#include "Masking/MaskItem.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QVector>

#include <limits>

#include <gtest/gtest.h>

namespace {
using Corvane::Media::MaskIndicator;
using Corvane::Media::MaskItem;

// Checks the key track of a single mask without any model: which rectangle holds at a time, and
// how edits reshape the keys. Keys are kept sorted by time with one per time, and lookups between
// two of them interpolate. Edits at an edge copy an existing rectangle instead of interpolating,
// and a merge replaces a whole span. Most tests compare the complete list of key times, so a key
// left over or lost by mistake shows up.
TEST(MaskItem, RectangleAtATime)
{
    MaskItem mask(3, MaskItem::Fixed);
    EXPECT_EQ(mask.name(), QStringLiteral("Mask 3 (Fixed)"));
    QRectF rect;
    EXPECT_FALSE(mask.rectAt(0, &rect));
    // Despite its name this also stores a key: it drops the keys from the given time on, then puts
    // the rectangle there. On an empty mask it only adds.
    mask.removeRectsFrom(10000, QRectF(0.5, 0.5, 0.1, 0.1));
    EXPECT_TRUE(mask.rectAt(-100000, &rect)); // one key: always
    mask.removeRectsFrom(12000, QRectF(0.7, 0.3, 0.3, 0.3));
    // The keys are at 10000 and 12000, and the mask shows for 1000 ms beyond each end, limits
    // included: 9000 and 13000 are in, 8999 and 13001 are out. At 11000 every component is the
    // mean, so x is (0.5 + 0.7) / 2 = 0.6 and the width is (0.1 + 0.3) / 2 = 0.2.
    const struct
    {
        qint64 time;
        bool shown;
        QRectF rect;
    } cases[] = {
        {8999, false, {}},
        {9000, true, {0.5, 0.5, 0.1, 0.1}},
        {10000, true, {0.5, 0.5, 0.1, 0.1}},
        {11000, true, {0.6, 0.4, 0.2, 0.2}},
        {12000, true, {0.7, 0.3, 0.3, 0.3}},
        {13000, true, {0.7, 0.3, 0.3, 0.3}},
        {13001, false, {}},
    };
    for (const auto& c : cases) {
        QRectF got;
        ASSERT_EQ(mask.rectAt(c.time, &got), c.shown) << c.time;
        if (c.shown) {
            // Keys are held in single precision.
            EXPECT_NEAR(got.x(), c.rect.x(), 1e-6) << c.time;
            EXPECT_NEAR(got.y(), c.rect.y(), 1e-6) << c.time;
            EXPECT_NEAR(got.width(), c.rect.width(), 1e-6) << c.time;
        }
    }
    mask.removeRectsFrom(11000, QRectF(0, 0, 1, 1)); // drops the key at 12000
    EXPECT_EQ(mask.keys().keys(), (QList<qint64>{10000, 11000}));
}

TEST(MaskItem, NamedByIdAndType)
{
    // Types outside the three known ones, here 7 and -1, get a name without the bracketed suffix.
    const struct
    {
        int id;
        int type;
        const char* name;
    } cases[] = {
        {1, MaskItem::Fixed, "Mask 1 (Fixed)"},
        {2, MaskItem::Manual, "Mask 2 (Manual)"},
        {3, MaskItem::Auto, "Mask 3 (Auto)"},
        {12, 7, "Mask 12"},
        {4, -1, "Mask 4"},
    };
    for (const auto& c : cases) {
        const MaskItem mask(c.id, c.type);
        EXPECT_EQ(mask.maskName, QString::fromLatin1(c.name));
        EXPECT_FALSE(mask.selected);
        EXPECT_TRUE(mask.visible);
        EXPECT_TRUE(mask.isEmpty());
    }
}

TEST(MaskItem, InterpolatesInSinglePrecisionAndKeepsEqualComponents)
{
    MaskItem mask(1, MaskItem::Manual);
    mask.setMaskIndicator({0.1f, 0.3f, 0.2f, 0.25f, 0});
    mask.setMaskIndicator({0.4f, 0.3f, 0.5f, 0.25f, 3000});
    MaskIndicator at;
    ASSERT_TRUE(mask.rectAt(1000, &at));
    // The comparison is exact, so the expected value repeats the calculation in float and in the
    // same order. At 1000 of 3000 ms it is a third of the way, about 0.2.
    EXPECT_EQ(at.x, 0.1f + (0.4f - 0.1f) * 1000.0f / 3000.0f);
    EXPECT_EQ(at.width, 0.2f + (0.5f - 0.2f) * 1000.0f / 3000.0f);
    // Both keys have the same y and height, so these must come back unchanged, without a rounding
    // error from the interpolation.
    EXPECT_EQ(at.y, 0.3f);
    EXPECT_EQ(at.height, 0.25f);
    // A key at the same time replaces the one there.
    mask.setMaskIndicator({0.9f, 0.9f, 0.1f, 0.1f, 3000});
    EXPECT_EQ(mask.keys().size(), 2);
    EXPECT_EQ(mask.keys().last().x, 0.9f);
}

TEST(MaskItem, StartAndEndTimesCutOrExtendTheTrack)
{
    // Each case gets a fresh mask, so unlike the model's test the rows do not depend on each
    // other.
    const auto make = [] {
        MaskItem mask(1, MaskItem::Manual);
        mask.setMaskIndicator({0.1f, 0.1f, 0.1f, 0.1f, 10000});
        mask.setMaskIndicator({0.2f, 0.2f, 0.1f, 0.1f, 15000});
        mask.setMaskIndicator({0.3f, 0.3f, 0.1f, 0.1f, 20000});
        return mask;
    };
    // A cut at the start takes the rectangle of the next key, and a cut at the end that of the
    // previous one. For 12000 that is 0.2 from the key at 15000, not the interpolated 0.14; for
    // 17000 it is 0.2 again, not 0.24. A time beyond every key leaves one key with the nearest
    // rectangle.
    const struct
    {
        bool start;
        qint64 time;
        QList<qint64> keys;
        float xAtTime; // the rectangle stored at the new edge
    } cases[] = {
        {true, 12000, {12000, 15000, 20000}, 0.2f},
        {true, 8000, {8000, 10000, 15000, 20000}, 0.1f}, // plain store: see the model's "startTime"
        {true, 25000, {25000}, 0.3f},                   // past every key: the last rectangle stays
        {false, 15000, {10000, 15000}, 0.2f},
        {false, 17000, {10000, 15000, 17000}, 0.2f},
        {false, 5000, {5000}, 0.1f},
    };
    for (const auto& c : cases) {
        MaskItem mask = make();
        if (c.start)
            mask.setStartTime(c.time);
        else
            mask.setEndTime(c.time);
        EXPECT_EQ(mask.keys().keys(), c.keys) << c.start << " " << c.time;
        EXPECT_EQ(mask.keys().value(c.time).x, c.xAtTime) << c.start << " " << c.time;
        // The time is held twice, as the map key and inside the indicator, and the two must agree
        // after an edit.
        EXPECT_EQ(mask.keys().value(c.time).time, c.time);
    }
}

TEST(MaskItem, FixedMaskCoversTheRecordingAndMovesAsAWhole)
{
    MaskItem fixed = MaskItem::fixedOverRecording(1, QRectF(0.1, 0.1, 0.2, 0.2), true, 1000000, 1060000);
    EXPECT_EQ(fixed.keys().keys(), (QList<qint64>{1000000, 1060000}));
    fixed.UpdateFixedMaskIndicator(QRectF(0.5, 0.5, 0.25, 0.25));
    ASSERT_EQ(fixed.keys().size(), 2);
    // 0.5 and 0.25 are exact in single precision, so the rectangles can be compared without a
    // tolerance.
    for (const MaskIndicator& key : fixed.keys())
        EXPECT_EQ(key.rect(), QRectF(0.5, 0.5, 0.25, 0.25));

    // Without recorded ranges: one rectangle, shown at every time.
    MaskItem bare = MaskItem::fixedOverRecording(2, QRectF(0.1, 0.1, 0.2, 0.2), false, 0, 0);
    ASSERT_EQ(bare.keys().size(), 1);
    QRectF rect;
    EXPECT_TRUE(bare.rectAt(-5000000, &rect));
    EXPECT_TRUE(bare.rectAt(1700000000000, &rect));
    // Moving a mask with one key must not add a second, which would limit it to a time window.
    bare.UpdateFixedMaskIndicator(QRectF(0.6, 0.6, 0.1, 0.1));
    ASSERT_EQ(bare.keys().size(), 1);
    EXPECT_TRUE(bare.rectAt(123456789, &rect));
    EXPECT_NEAR(rect.x(), 0.6, 1e-6);
}

TEST(MaskItem, MergeReplacesTheKeysInTheOtherSpan)
{
    MaskItem mask(1, MaskItem::Auto);
    // The tracked span runs from 20000 to 30000, both ends included. The stored key at 25000 falls
    // inside and has no tracked counterpart, so it goes, while 10000 and 40000 lie outside and
    // stay.
    for (qint64 t : {10000, 20000, 25000, 30000, 40000})
        mask.setMaskIndicator({0.1f, 0.1f, 0.1f, 0.1f, t});
    QMap<qint64, MaskIndicator> tracked;
    for (qint64 t : {20000, 22000, 27000, 30000})
        tracked.insert(t, {0.5f, 0.5f, 0.1f, 0.1f, t});
    mask.mergeIndicators(tracked);
    EXPECT_EQ(mask.keys().keys(), (QList<qint64>{10000, 20000, 22000, 27000, 30000, 40000}));
    // The default has x 0, which no stored key has, so 0 here shows that the key is gone.
    EXPECT_EQ(mask.keys().value(25000, {}).x, 0.0f);
    EXPECT_EQ(mask.keys().value(27000).x, 0.5f);
    EXPECT_EQ(mask.keys().value(40000).x, 0.1f);
    mask.mergeIndicators({}); // nothing tracked: nothing changes
    EXPECT_EQ(mask.keys().size(), 6);

    mask.reset();
    EXPECT_EQ(mask.maskId, -1);
    EXPECT_EQ(mask.maskType, MaskItem::Fixed);
    EXPECT_TRUE(mask.isEmpty());
}

TEST(MaskIndicator, TakesExactlyFourFiniteCoordinates)
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const struct
    {
        QVector<qreal> coordinates;
        bool taken;
    } cases[] = {
        {{0.1, 0.2, 0.3, 0.4}, true}, {{0.1, 0.2, 0.3}, false},         {{0.1, 0.2, 0.3, 0.4, 0.5}, false},
        {{}, false},                  {{0.1, nan, 0.3, 0.4}, false},
    };
    for (const auto& c : cases) {
        // Filled with nines beforehand to show that rejected coordinates leave the output
        // untouched, including when only one of four is not a number.
        MaskIndicator out{9, 9, 9, 9, 9};
        EXPECT_EQ(MaskIndicator::fromCoordinates(c.coordinates, 5000, &out), c.taken) << c.coordinates.size();
        if (c.taken)
            EXPECT_EQ(out, (MaskIndicator{0.1f, 0.2f, 0.3f, 0.4f, 5000}));
        else
            EXPECT_EQ(out, (MaskIndicator{9, 9, 9, 9, 9}));
    }
}

} // namespace
