#include "GridOverlapResolver.h"

#include <QList>

namespace Corvane::Media {

QStringList GridOverlapResolver::resolve(IGridCells& grid, const QHash<QString, QRect>& moves)
{
    QStringList updated;
    QList<int> queued;
    // Items are visited in grid order so that the result does not depend on
    // the hash's order.
    for (int i = 0; i < grid.count(); ++i) {
        const auto found = moves.constFind(grid.id(i));
        if (found == moves.constEnd())
            continue;
        const QRect target = found.value();
        if (target != grid.cells(i)) {
            grid.setCells(i, target);
            updated << grid.id(i);
        }
        if (grid.isBackground(i))
            continue;
        for (int j = 0; j < grid.count(); ++j) {
            if (j == i || moves.contains(grid.id(j)) || grid.isMoving(j) || grid.isInvalid(j)
                || grid.isBackground(j) || queued.contains(j))
                continue;
            if (grid.cells(j).intersects(target)) {
                grid.setInvalid(j, true);
                queued << j;
            }
        }
    }
    for (int j : queued) {
        const QRect old = grid.cells(j);
        const QRect place = grid.findNewPosition(old.width(), old.height());
        grid.setInvalid(j, false);
        const QRect target(place.x(), place.y(), old.width(), old.height());
        if (target != old) {
            grid.setCells(j, target);
            if (!updated.contains(grid.id(j)))
                updated << grid.id(j);
        }
    }
    return updated;
}

} // namespace Corvane::Media
