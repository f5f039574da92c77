#pragma once
// What two window grabs a moment apart say about one tile: whether its
// picture moves and whether it shows the test pattern's colours rather than
// black, grey or a single colour.

#include <QImage>
#include <QRect>
#include <QString>

namespace CorvaneTest {

struct TileVerdict
{
    double changedShare = 0; // share of sampled pixels that differ between the grabs
    int hueBuckets = 0;      // saturated hues (of 12) on at least 2% of the tile, in the second grab
    bool live() const { return changedShare > 0.002 && hueBuckets >= 4; }
    QString describe() const;
};

// `tile` in window coordinates; the grabs' scale to the window is taken
// from `windowWidth`.
TileVerdict CompareTile(const QImage& first, const QImage& second, const QRect& tile, int windowWidth);

} // namespace CorvaneTest
