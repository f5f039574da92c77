// Cells to pixels, fitting, wheel zoom, dragging and resizing of the grid.

#include "GridGeometry.h"

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;

TEST(GridGeometry, FitsOneCellIntoTheViewAndCentresIt)
{
    const GridView v = GridGeometry::fitBox(QRectF(0, 0, 1600, 1000), 8, QRect(0, 0, 1, 1), 160, 90);
    const QRectF r = GridGeometry::itemPixelRect(v, QRect(0, 0, 1, 1));
    EXPECT_DOUBLE_EQ(r.width(), 1584);
    EXPECT_DOUBLE_EQ(r.height(), 891);
    EXPECT_DOUBLE_EQ(r.x(), 8);
    EXPECT_DOUBLE_EQ(r.y(), 8 + 46.5);
    EXPECT_DOUBLE_EQ(1000 - r.bottom(), 8 + 46.5);
}

TEST(GridGeometry, FitsATallBoxByHeightAndShiftsTheOrigin)
{
    // Columns 2..3, rows 1..4: 320 x 360 units into 1000 x 500 -> by height.
    const GridView v = GridGeometry::fitBox(QRectF(0, 0, 1000, 500), 0, QRect(2, 1, 2, 4), 160, 90);
    const QRectF r = GridGeometry::itemPixelRect(v, QRect(2, 1, 2, 4));
    EXPECT_DOUBLE_EQ(r.height(), 500);
    EXPECT_NEAR(r.x(), (1000 - r.width()) / 2, 1e-9);
    EXPECT_EQ(GridGeometry::cellAt(v, r.topLeft() + QPointF(1, 1)), QPoint(2, 1));
}

TEST(GridGeometry, ItemsExtentDefaultsToOneCell)
{
    EXPECT_EQ(GridGeometry::itemsExtent({}), QRect(0, 0, 1, 1));
    EXPECT_EQ(GridGeometry::itemsExtent({QRect(2, 5, 2, 2), QRect(0, 1, 1, 1)}), QRect(0, 1, 4, 6));
}

TEST(GridGeometry, WheelZoomKeepsThePointerAndRespectsTheLimits)
{
    GridView small;
    small.gridScale = 16.0 / 160; // cell width 16 px
    EXPECT_FALSE(GridGeometry::wheelZoom(small, QPointF(50, 50), -120, false, 16, 40960).accepted);
    const auto in = GridGeometry::wheelZoom(small, QPointF(50, 50), 120, false, 16, 40960);
    ASSERT_TRUE(in.accepted);
    EXPECT_NEAR(in.gridScale * 160, 16 * 1.15, 1e-9);
    EXPECT_TRUE(in.animate);
    // The point under the pointer stays where it was.
    GridView after = small;
    after.gridX = in.gridX;
    after.gridY = in.gridY;
    after.gridScale = in.gridScale;
    EXPECT_NEAR((50 - after.gridX) / after.cellWidth(), (50 - small.gridX) / small.cellWidth(), 1e-9);

    GridView big;
    big.gridScale = 40000.0 / 160;
    EXPECT_FALSE(GridGeometry::wheelZoom(big, QPointF(0, 0), 120, false, 16, 40960).accepted);
    EXPECT_FALSE(GridGeometry::wheelZoom(big, QPointF(0, 0), 0, false, 16, 40960).accepted);
    EXPECT_FALSE(GridGeometry::wheelZoom(small, QPointF(0, 0), 30, true, 16, 40960).animate);
}

TEST(GridGeometry, DraggedItemSnapsPastHalfACell)
{
    GridView v;
    v.gridScale = 1; // 160 x 90 cells
    struct Case { double dx; int column; };
    for (const Case c : {Case{0.4, 0}, Case{0.6, 1}, Case{-0.4, 0}, Case{-0.6, -1}, Case{1.4, 1}, Case{1.6, 2}}) {
        const QRectF dragged(c.dx * 160, 0, 160, 90);
        EXPECT_EQ(GridGeometry::moveTargetCells(v, dragged, QRect(0, 0, 1, 1)).x(), c.column) << c.dx;
    }
    // A 2 x 2 item keeps its size.
    EXPECT_EQ(GridGeometry::moveTargetCells(v, QRectF(170, 100, 320, 180), QRect(0, 0, 2, 2)), QRect(1, 1, 2, 2));
}

TEST(GridGeometry, ResizeZonesInTheirOrder)
{
    struct Case { QSizeF size; QPointF pos; GridGeometry::ResizeZone zone; };
    const Case cases[] = {
        {{300, 180}, {150, 90}, GridGeometry::NoZone},
        {{300, 180}, {2, 2}, GridGeometry::TopLeft},
        {{300, 180}, {298, 178}, GridGeometry::BottomRight},
        {{300, 180}, {298, 2}, GridGeometry::TopRight},
        {{300, 180}, {2, 178}, GridGeometry::BottomLeft},
        {{300, 180}, {150, 2}, GridGeometry::Top},
        {{300, 180}, {150, 178}, GridGeometry::Bottom},
        {{300, 180}, {2, 90}, GridGeometry::Left},
        {{300, 180}, {298, 90}, GridGeometry::Right},
        {{300, 180}, {294, 90}, GridGeometry::NoZone},  // 6 px margin
        {{700, 400}, {693, 200}, GridGeometry::Right},  // 8 px margin from 640 px
        {{100, 60}, {95, 30}, GridGeometry::NoZone},    // 4 px margin up to 100 px
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridGeometry::resizeZone(c.size, c.pos), c.zone) << c.size.width() << " " << c.pos.x() << ","
                                                                   << c.pos.y();
}

TEST(GridGeometry, ResizeBelowTheMinimumIsRefusedAndTargetsShrinkByTwoPixels)
{
    GridView v;
    v.gridScale = 1;
    EXPECT_FALSE(GridGeometry::acceptResize(v, QRectF(0, 0, 15, 90), 16));
    EXPECT_FALSE(GridGeometry::acceptResize(v, QRectF(0, 0, 160, 15), 16));
    EXPECT_FALSE(GridGeometry::acceptResize(v, QRectF(0, 0, 70, 90), 16)); // under half a cell wide
    EXPECT_TRUE(GridGeometry::acceptResize(v, QRectF(0, 0, 90, 90), 16));
    EXPECT_EQ(GridGeometry::resizeTarget(v, QRectF(0, 0, 321, 91)), QRect(0, 0, 2, 1));
    EXPECT_EQ(GridGeometry::resizeTarget(v, QRectF(0, 0, 323, 93)), QRect(0, 0, 3, 2));
}

} // namespace
