#include "GridFocusNavigator.h"

#include "GridGeometry.h"

#include <cstdlib>
#include <limits>

namespace Corvane::Media {

int GridFocusNavigator::next(const QVector<QRect>& items, int current, int pan, int tilt)
{
    if (current < 0 || current >= items.size())
        return current;
    int at = current;
    if (pan != 0)
        at = step(items, at, pan < 0 ? -1 : 1, 0);
    if (tilt != 0)
        at = step(items, at, 0, tilt < 0 ? 1 : -1);
    return at;
}

int GridFocusNavigator::step(const QVector<QRect>& items, int current, int dx, int dy)
{
    const QRect extent = GridGeometry::itemsExtent(items);
    const int columns = extent.width();
    const int rows = extent.height();
    // Every covered cell refers to its item; the later item wins a shared cell.
    QVector<int> matrix(columns * rows, -1);
    for (int i = 0; i < items.size(); ++i) {
        const QRect& r = items[i];
        for (int y = r.y(); y < r.y() + r.height(); ++y)
            for (int x = r.x(); x < r.x() + r.width(); ++x)
                matrix[(y - extent.y()) * columns + (x - extent.x())] = i;
    }
    auto at = [&](int x, int y) { return matrix[y * columns + x]; };
    const int cx = items[current].x() - extent.x();
    const int cy = items[current].y() - extent.y();
    auto isOther = [&](int index) { return index >= 0 && index != current; };

    if (dx != 0) {
        for (int x = cx + dx; x >= 0 && x < columns; x += dx)
            if (isOther(at(x, cy)))
                return at(x, cy);
        for (int x = cx + dx; x >= 0 && x < columns; x += dx) {
            int best = -1;
            int bestDistance = std::numeric_limits<int>::max();
            for (int y = 0; y < rows; ++y) { // top first: the upper one wins a tie
                if (!isOther(at(x, y)))
                    continue;
                const int distance = std::abs(x - cx) + std::abs(y - cy);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = at(x, y);
                }
            }
            if (best >= 0)
                return best;
        }
        return current;
    }
    for (int y = cy + dy; y >= 0 && y < rows; y += dy)
        if (isOther(at(cx, y)))
            return at(cx, y);
    for (int y = cy + dy; y >= 0 && y < rows; y += dy) {
        int best = -1;
        int bestDistance = std::numeric_limits<int>::max();
        for (int x = 0; x < columns; ++x) { // left first: the left one wins a tie
            if (!isOther(at(x, y)))
                continue;
            const int distance = std::abs(x - cx) + std::abs(y - cy);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = at(x, y);
            }
        }
        if (best >= 0)
            return best;
    }
    return current;
}

} // namespace Corvane::Media
