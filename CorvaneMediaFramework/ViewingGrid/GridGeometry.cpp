#include "GridGeometry.h"

#include <algorithm>
#include <cmath>

namespace Corvane::Media {

QRectF GridGeometry::itemPixelRect(const GridView& view, const QRect& cells)
{
    return QRectF(cells.x() * view.cellWidth() + view.gridX, cells.y() * view.cellHeight() + view.gridY,
                  cells.width() * view.cellWidth(), cells.height() * view.cellHeight());
}

QPoint GridGeometry::cellAt(const GridView& view, const QPointF& pixel)
{
    return QPoint(int(std::floor((pixel.x() - view.gridX) / view.cellWidth())),
                  int(std::floor((pixel.y() - view.gridY) / view.cellHeight())));
}

QRect GridGeometry::itemsExtent(const QVector<QRect>& cells)
{
    if (cells.isEmpty())
        return QRect(0, 0, 1, 1);
    int left = cells.front().x();
    int top = cells.front().y();
    int right = cells.front().x() + cells.front().width();
    int bottom = cells.front().y() + cells.front().height();
    for (const QRect& r : cells) {
        left = std::min(left, r.x());
        top = std::min(top, r.y());
        right = std::max(right, r.x() + r.width());
        bottom = std::max(bottom, r.y() + r.height());
    }
    return QRect(left, top, right - left, bottom - top);
}

GridView GridGeometry::fitBox(const QRectF& viewArea, double padding, const QRect& box, int cellRatioW, int cellRatioH)
{
    GridView out;
    out.cellRatioW = cellRatioW;
    out.cellRatioH = cellRatioH;
    const QRectF area = viewArea.adjusted(padding, padding, -padding, -padding);
    const double w = double(std::max(1, box.width())) * cellRatioW;
    const double h = double(std::max(1, box.height())) * cellRatioH;
    if (area.width() <= 0 || area.height() <= 0)
        return out;
    double fittedW = 0;
    double offsetX = 0;
    double offsetY = 0;
    if (area.width() / area.height() <= w / h) {
        fittedW = area.width();
        offsetY = (area.height() - area.width() * h / w) / 2;
    } else {
        fittedW = area.height() * w / h;
        offsetX = (area.width() - fittedW) / 2;
    }
    out.gridScale = fittedW / w;
    out.gridX = area.x() + offsetX - box.x() * out.gridScale * cellRatioW;
    out.gridY = area.y() + offsetY - box.y() * out.gridScale * cellRatioH;
    return out;
}

GridGeometry::WheelZoom GridGeometry::wheelZoom(const GridView& view, const QPointF& pointer, int angleY,
                                                bool hasPixelDelta, double minCellSize, double maxCellSize)
{
    WheelZoom out;
    if (angleY == 0)
        return out;
    const double factor = 1.0 + (angleY / 120.0) * 0.15;
    const double newCell = view.cellWidth() * factor;
    if ((factor < 1.0 && newCell < minCellSize) || (factor > 1.0 && newCell > maxCellSize))
        return out;
    out.accepted = true;
    out.gridScale = view.gridScale * factor;
    out.gridX = view.gridX + (pointer.x() - view.gridX) * (1.0 - factor);
    out.gridY = view.gridY + (pointer.y() - view.gridY) * (1.0 - factor);
    out.animate = !hasPixelDelta || std::abs(angleY) == 120;
    return out;
}

int GridGeometry::moveTarget(double start, double end, double origin, double cellSize, int count, int current)
{
    const int c0 = int(std::floor((start - origin) / cellSize));
    const int c1 = int(std::floor((end - origin) / cellSize));
    if (start < origin + (c0 + 0.5) * cellSize)
        return c0;
    if (end > origin + (c1 + 0.5) * cellSize)
        return c1 - count + 1;
    return current;
}

QRect GridGeometry::moveTargetCells(const GridView& view, const QRectF& pixelRect, const QRect& current)
{
    const int column = moveTarget(pixelRect.left(), pixelRect.right() + 0.0, view.gridX, view.cellWidth(),
                                  current.width(), current.x());
    const int row = moveTarget(pixelRect.top(), pixelRect.bottom() + 0.0, view.gridY, view.cellHeight(),
                               current.height(), current.y());
    return QRect(column, row, current.width(), current.height());
}

double GridGeometry::resizeMargin(double itemWidth)
{
    if (itemWidth >= 640)
        return 8;
    if (itemWidth <= 100)
        return 4;
    return 6;
}

GridGeometry::ResizeZone GridGeometry::resizeZone(const QSizeF& itemSize, const QPointF& pos)
{
    const double w = itemSize.width();
    const double h = itemSize.height();
    const double m = resizeMargin(w);
    const double x = pos.x();
    const double y = pos.y();
    if (x >= m && x <= w - m && y >= m && y <= h - m)
        return NoZone;
    const double corner = std::min(w, h) / 6.0;
    if (x < corner && y < corner)
        return TopLeft;
    if (x > w - corner && y > h - corner)
        return BottomRight;
    if (x > w - corner && y < corner)
        return TopRight;
    if (x < corner && y > h - corner)
        return BottomLeft;
    if (y < m)
        return Top;
    if (y > h - m)
        return Bottom;
    if (x < m)
        return Left;
    return Right;
}

QRect GridGeometry::resizeTarget(const GridView& view, const QRectF& pixelRect)
{
    const QPoint topLeft = cellAt(view, QPointF(pixelRect.x() + 2, pixelRect.y() + 2));
    const QPoint bottomRight = cellAt(view, QPointF(pixelRect.x() + pixelRect.width() - 2,
                                                    pixelRect.y() + pixelRect.height() - 2));
    return QRect(topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x() + 1, bottomRight.y() - topLeft.y() + 1);
}

bool GridGeometry::acceptResize(const GridView& view, const QRectF& pixelRect, double minCellSize)
{
    if (pixelRect.width() < minCellSize || pixelRect.height() < minCellSize)
        return false;
    const QRect target = resizeTarget(view, pixelRect);
    if (target.width() <= 1 && pixelRect.width() < view.cellWidth() / 2)
        return false;
    if (target.height() <= 1 && pixelRect.height() < view.cellHeight() / 2)
        return false;
    return true;
}

} // namespace Corvane::Media
