#pragma once

#include <QRect>
#include <QSize>
#include <QVector>

namespace Corvane::Media {

// What each video tile's player is told after the view changed: the tile's
// size in pixels (so that the player picks the high or the low stream of a
// dual-stream camera by the tile's real size), whether a camera in the Auto
// profile may use its high stream, and whether it should re-evaluate its
// stream now. The size is taken at the scale the view is going to, not at
// one passing by while the view animates.
class GridMediaCheck
{
public:
    struct Tile
    {
        QRect cells;
        bool camera = false;
        bool hasZoomAreas = false; // its picture is kept at full size
    };
    struct Order
    {
        bool skip = false; // a tile hidden behind the single-item view: left as it is
        QSize outputSize;
        bool autoHighProfile = true;
        bool checkDualStream = false;
    };

    // singleViewIndex: the tile shown alone, or -1 when all are shown. While
    // one tile is shown alone it is the only one told anything, and a camera
    // there uses its high stream in the Auto profile; an index of no video
    // tile (an image or a web page shown alone) leaves every tile as it is.
    static QVector<Order> plan(const QVector<Tile>& tiles, double gridScale, int cellRatioW, int cellRatioH,
                               int maxAutoHighProfileCount, int singleViewIndex);
    static QSize outputSize(const QRect& cells, double gridScale, int cellRatioW, int cellRatioH);
};

} // namespace Corvane::Media
