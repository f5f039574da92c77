#pragma once

#include "IGridCells.h"

#include <QHash>
#include <QRect>
#include <QStringList>

namespace Corvane::Media {

// Applies moved or resized items' new cells and pushes every other item
// they now overlap to a free position. Background images neither push nor
// get pushed; items being moved and invalid items are left alone.
class GridOverlapResolver
{
public:
    // moves: item id -> new cells. Returns the ids whose cells changed, the
    // moved items first, in the order they were written.
    static QStringList resolve(IGridCells& grid, const QHash<QString, QRect>& moves);
};

} // namespace Corvane::Media
