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

// A drag draws a whole shape: a line from where it started to where it
// ended, an area as the rectangle it spans (corners as clicked corners
// come: top left, top right, bottom right, bottom left), whichever way it
// went. A drag that spans nothing, one over a half-clicked shape, or a
// fourth of a kind is refused.
TEST(SmartSearchDrawing, ADragDrawsAWholeLineOrArea)
{
    struct Case {
        int mode;
        qreal x0, y0, x1, y1;
        bool taken;
        std::initializer_list<double> points;
    };
    const Case cases[] = {
        {SmartSearchDrawing::Area, 100, 50, 300, 150, true, {-0.5, 0.5, 0.5, 0.5, 0.5, -0.5, -0.5, -0.5}},
        // From the bottom right up to the top left: the same rectangle.
        {SmartSearchDrawing::Area, 300, 150, 100, 50, true, {-0.5, 0.5, 0.5, 0.5, 0.5, -0.5, -0.5, -0.5}},
        {SmartSearchDrawing::ExcludedArea, 300, 50, 100, 150, true, {-0.5, 0.5, 0.5, 0.5, 0.5, -0.5, -0.5, -0.5}},
        {SmartSearchDrawing::Line, 300, 150, 100, 50, true, {0.5, -0.5, -0.5, 0.5}},
        {SmartSearchDrawing::Area, 100, 50, 300, 50, false, {}}, // no height
        {SmartSearchDrawing::Line, 100, 50, 100, 50, false, {}},  // no length
        {SmartSearchDrawing::None, 100, 50, 300, 150, false, {}},
    };
    for (const Case& c : cases) {
        SmartSearchDrawing drawing;
        drawing.setDrawMode(c.mode);
        EXPECT_EQ(drawing.addDraggedShape(c.x0, c.y0, c.x1, c.y1, 400, 200), c.taken) << c.mode << " " << c.x0;
        const QVariantList shapes = drawing.shapes();
        ASSERT_EQ(shapes.size(), c.taken ? 1 : 0);
        if (!c.taken)
            continue;
        EXPECT_EQ(drawing.selectedShape(), 0);
        EXPECT_EQ(shapes[0].toMap().value("kind").toInt(), c.mode);
        EXPECT_EQ(shapes[0].toMap().value("points").toList(), Floats(c.points)) << c.mode << " " << c.x0;
    }

    // Corners clicked so far are not overridden by a drag; clicking on
    // finishes the polygon.
    SmartSearchDrawing drawing;
    drawing.setDrawMode(SmartSearchDrawing::Area);
    drawing.addPoint(100, 50, 400, 200);
    EXPECT_FALSE(drawing.addDraggedShape(10, 10, 200, 100, 400, 200));
    drawing.addPoint(300, 60, 400, 200);
    drawing.addPoint(280, 150, 400, 200);
    drawing.addPoint(120, 140, 400, 200);
    EXPECT_EQ(drawing.getVirtualAreaList().size(), 1);
    QSignalSpy maximum(&drawing, &SmartSearchDrawing::maximumReached);
    EXPECT_TRUE(drawing.addDraggedShape(10, 10, 50, 50, 400, 200));
    EXPECT_TRUE(drawing.addDraggedShape(60, 10, 90, 50, 400, 200));
    EXPECT_FALSE(drawing.addDraggedShape(100, 10, 150, 50, 400, 200));
    EXPECT_EQ(maximum.count(), 1);
    EXPECT_EQ(drawing.getVirtualAreaList().size(), 3);
}
