// The smart-search drawing of a tile: normalised coordinates kept inside
// the edges, lines and areas finished by their last point, three of each
// kind at most, and the lists the smart search page reads.

#include "SmartSearchDrawing.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QVariantList Floats(std::initializer_list<double> values)
{
    QVariantList out;
    for (double value : values)
        out << value;
    return out;
}

void DrawArea(SmartSearchDrawing& drawing, int mode, qreal left, qreal top, qreal right, qreal bottom)
{
    drawing.setDrawMode(mode);
    drawing.addPoint(left, top, 400, 200);
    drawing.addPoint(right, top, 400, 200);
    drawing.addPoint(right, bottom, 400, 200);
    drawing.addPoint(left, bottom, 400, 200);
}

} // namespace

TEST(SmartSearchDrawing, NormalisesPointsInsideTheEdges)
{
    struct Case {
        qreal px, size;
        double x, y;
    };
    const Case cases[] = {{200, 400, 0.0, 0.0},   {100, 400, -0.5, 0.5},   {0, 400, -0.99, 0.99},
                          {400, 400, 0.99, -0.99}, {-30, 400, -0.99, 0.99}, {500, 400, 0.99, -0.99}};
    for (const Case& c : cases) {
        EXPECT_NEAR(SmartSearchDrawing::NormalX(c.px, c.size), c.x, 1e-9) << c.px;
        EXPECT_NEAR(SmartSearchDrawing::NormalY(c.px, c.size), c.y, 1e-9) << c.px;
    }
    EXPECT_EQ(SmartSearchDrawing::NormalX(10, 0), 0.0);
}

TEST(SmartSearchDrawing, ListsLinesAndAreasAsThePageReadsThem)
{
    SmartSearchDrawing drawing;
    EXPECT_FALSE(drawing.addPoint(10, 10, 400, 200)); // nothing chosen to draw
    // An excluded area drawn before an area of interest is still listed after it.
    DrawArea(drawing, SmartSearchDrawing::ExcludedArea, 300, 20, 380, 60);
    DrawArea(drawing, SmartSearchDrawing::Area, 100, 50, 300, 150);
    const int area = drawing.selectedShape();
    drawing.toggleEventType(area, 2); // Motion (on by default) and Exit
    drawing.toggleAiType(area, 0);
    drawing.setDrawMode(SmartSearchDrawing::Line);
    drawing.addPoint(0, 100, 400, 200);
    EXPECT_TRUE(drawing.getVirtualLineList().isEmpty()); // a line needs its second point
    drawing.addPoint(200, 0, 400, 200);
    drawing.setLineDirection(drawing.selectedShape(), 2);

    const QVariantList lines = drawing.getVirtualLineList();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].toList()[0].toInt(), 2);
    EXPECT_EQ(lines[0].toList()[1].toList(), Floats({-0.99, 0.0, 0.0, 0.99}));

    const QVariantList areas = drawing.getVirtualAreaList();
    ASSERT_EQ(areas.size(), 2);
    const QVariantList inside = areas[0].toList();
    EXPECT_EQ(inside[0].toInt(), 0);
    EXPECT_EQ(inside[1].toList(), Floats({-0.5, 0.5, 0.5, 0.5, 0.5, -0.5, -0.5, -0.5}));
    EXPECT_EQ(inside[2].toList(), (QVariantList{0, 2}));
    EXPECT_EQ(inside[3].toList(), (QVariantList{0}));
    const QVariantList outside = areas[1].toList();
    EXPECT_EQ(outside[0].toInt(), 1);
    EXPECT_EQ(outside[1].toList().size(), 8);
    EXPECT_TRUE(outside[2].toList().isEmpty());
    EXPECT_TRUE(outside[3].toList().isEmpty());

    // Event and class toggles belong to areas of interest only.
    drawing.toggleEventType(0, 1);
    EXPECT_TRUE(drawing.getVirtualAreaList()[1].toList()[2].toList().isEmpty());
    drawing.removeShape(0);
    EXPECT_EQ(drawing.getVirtualAreaList().size(), 1);
    drawing.clearAll();
    EXPECT_TRUE(drawing.getVirtualLineList().isEmpty());
    EXPECT_TRUE(drawing.getVirtualAreaList().isEmpty());
}

TEST(SmartSearchDrawing, AFourthShapeOfAKindGetsTheMaximumMessage)
{
    SmartSearchDrawing drawing;
    QSignalSpy maximum(&drawing, &SmartSearchDrawing::maximumReached);
    for (int i = 0; i < 3; ++i) {
        DrawArea(drawing, SmartSearchDrawing::Area, 10 + i, 10, 50, 50);
        DrawArea(drawing, SmartSearchDrawing::ExcludedArea, 10 + i, 10, 50, 50);
        drawing.setDrawMode(SmartSearchDrawing::Line);
        drawing.addPoint(i, 0, 400, 200);
        drawing.addPoint(100, 100, 400, 200);
    }
    EXPECT_EQ(maximum.count(), 0);
    for (int mode : {SmartSearchDrawing::Line, SmartSearchDrawing::Area, SmartSearchDrawing::ExcludedArea}) {
        drawing.setDrawMode(mode);
        EXPECT_FALSE(drawing.addPoint(5, 5, 400, 200)) << mode;
    }
    EXPECT_EQ(maximum.count(), 3);
    EXPECT_EQ(drawing.getVirtualLineList().size(), 3);
    EXPECT_EQ(drawing.getVirtualAreaList().size(), 6);

    // Switching kind mid-shape drops the unfinished points.
    drawing.clearAll();
    drawing.setDrawMode(SmartSearchDrawing::Area);
    drawing.addPoint(1, 1, 400, 200);
    drawing.addPoint(2, 2, 400, 200);
    drawing.setDrawMode(SmartSearchDrawing::Line);
    EXPECT_TRUE(drawing.pendingPoints().isEmpty());
}
