// Where a mask is at a time, from its key rectangles.

#include "Masking/MaskItem.h"

#include <QRectF>

#include <gtest/gtest.h>

namespace {
using Corvane::Media::MaskItem;

TEST(MaskItem, RectangleAtATime)
{
    MaskItem mask(3, MaskItem::Fixed);
    EXPECT_EQ(mask.name(), QStringLiteral("Mask 3 (Fixed)"));
    QRectF rect;
    EXPECT_FALSE(mask.rectAt(0, &rect));
    mask.removeRectsFrom(10000, QRectF(0.5, 0.5, 0.1, 0.1));
    EXPECT_TRUE(mask.rectAt(-100000, &rect)); // one key: always
    mask.removeRectsFrom(12000, QRectF(0.7, 0.3, 0.3, 0.3));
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
            EXPECT_NEAR(got.x(), c.rect.x(), 1e-9) << c.time;
            EXPECT_NEAR(got.y(), c.rect.y(), 1e-9) << c.time;
            EXPECT_NEAR(got.width(), c.rect.width(), 1e-9) << c.time;
        }
    }
    mask.removeRectsFrom(11000, QRectF(0, 0, 1, 1)); // drops the key at 12000
    EXPECT_EQ(mask.keys().keys(), (QList<qint64>{10000, 11000}));
}

} // namespace
