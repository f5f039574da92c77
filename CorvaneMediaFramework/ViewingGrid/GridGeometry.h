#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QVector>

namespace Corvane::Media {

// Where the grid's cells lie on screen: the origin of column 0, row 0 in
// pixels and the pixels per grid unit. One cell measures cellRatioW x
// cellRatioH grid units.
struct GridView
{
    double gridX = 0;
    double gridY = 0;
    double gridScale = 1;
    int cellRatioW = 160;
    int cellRatioH = 90;

    double cellWidth() const { return cellRatioW * gridScale; }
    double cellHeight() const { return cellRatioH * gridScale; }
};

// The arithmetic of the viewing grid: cells to pixels and back, fitting,
// wheel zoom, where a dragged item lands and how resizing is armed. Cell
// rectangles are QRect(column, row, columnCount, rowCount). Plain values in,
// plain values out, so the rules are tested without a window.
class GridGeometry
{
public:
    enum ResizeZone { NoZone = 0, TopLeft, BottomRight, TopRight, BottomLeft, Top, Bottom, Left, Right };

    struct WheelZoom
    {
        bool accepted = false;
        double gridX = 0;
        double gridY = 0;
        double gridScale = 0;
        bool animate = false;
    };

    static QRectF itemPixelRect(const GridView& view, const QRect& cells);
    static QPoint cellAt(const GridView& view, const QPointF& pixel);

    // The bounding box in cells of the given items; column 0 to 1 and row 0
    // to 1 when there is none.
    static QRect itemsExtent(const QVector<QRect>& cells);

    // Fits the cell box into the view area shrunk by padding on each side;
    // the result keeps the view's cell ratio.
    static GridView fitBox(const QRectF& viewArea, double padding, const QRect& box, int cellRatioW, int cellRatioH);

    // One wheel event at pointer: angleY in eighths of a degree (120 a
    // notch). Refused when the cell width would leave [minCell, maxCell].
    static WheelZoom wheelZoom(const GridView& view, const QPointF& pointer, int angleY, bool hasPixelDelta,
                               double minCellSize, double maxCellSize);

    // Target column (or row) of an item being dragged whose edges lie at
    // start and end pixels: snaps to the cell that holds more than half of
    // the leading edge's cell, else keeps current.
    static int moveTarget(double start, double end, double origin, double cellSize, int count, int current);
    // Both axes of a dragged item's pixel rectangle.
    static QRect moveTargetCells(const GridView& view, const QRectF& pixelRect, const QRect& current);

    // The resize handle under pos (relative to the item) or NoZone while the
    // pointer is inside the item's inner margin.
    static ResizeZone resizeZone(const QSizeF& itemSize, const QPointF& pos);
    static double resizeMargin(double itemWidth);
    // The cells a resized pixel rectangle covers (shrunk by 2 px per side).
    static QRect resizeTarget(const GridView& view, const QRectF& pixelRect);
    // Whether a resize to pixelRect may proceed.
    static bool acceptResize(const GridView& view, const QRectF& pixelRect, double minCellSize);
};

} // namespace Corvane::Media
