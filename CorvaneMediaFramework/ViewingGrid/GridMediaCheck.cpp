#include "GridMediaCheck.h"

#include <cmath>

namespace Corvane::Media {

QSize GridMediaCheck::outputSize(const QRect& cells, double gridScale, int cellRatioW, int cellRatioH)
{
    const auto pixels = [gridScale](int count, int ratio) {
        const double value = std::round(count * ratio * gridScale);
        return value > 0 && std::isfinite(value) ? static_cast<int>(std::fmin(value, 1 << 20)) : 0;
    };
    return QSize(pixels(cells.width(), cellRatioW), pixels(cells.height(), cellRatioH));
}

QVector<GridMediaCheck::Order> GridMediaCheck::plan(const QVector<Tile>& tiles, double gridScale, int cellRatioW,
                                                    int cellRatioH, int maxAutoHighProfileCount, int singleViewIndex)
{
    const bool single = singleViewIndex != -1;
    const bool fewTiles = tiles.size() <= maxAutoHighProfileCount;
    QVector<Order> orders(tiles.size());
    for (int i = 0; i < tiles.size(); ++i) {
        Order& order = orders[i];
        if (single && i != singleViewIndex) {
            order.skip = true;
            continue;
        }
        const Tile& tile = tiles[i];
        order.outputSize = outputSize(tile.cells, gridScale, cellRatioW, cellRatioH);
        order.autoHighProfile = single || fewTiles;
        order.checkDualStream = tile.camera && !tile.hasZoomAreas;
    }
    return orders;
}

} // namespace Corvane::Media
