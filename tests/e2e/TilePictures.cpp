#include "TilePictures.h"

#include <QColor>

#include <array>
#include <cstdlib>

namespace CorvaneTest {

QString TileVerdict::describe() const
{
    return QStringLiteral("%1% of the tile changed, %2 colour hues").arg(changedShare * 100, 0, 'f', 2).arg(hueBuckets);
}

TileVerdict CompareTile(const QImage& first, const QImage& second, const QRect& tile, int windowWidth)
{
    TileVerdict verdict;
    if (first.isNull() || second.isNull() || first.size() != second.size() || windowWidth <= 0)
        return verdict;
    const double scale = static_cast<double>(first.width()) / windowWidth;
    // The tile's inside: its border, title and status corner left out.
    const QRect area = QRect(tile.x() * scale, tile.y() * scale, tile.width() * scale, tile.height() * scale)
                           .adjusted(4, 4, -4, -4)
                           .intersected(first.rect());
    if (area.isEmpty())
        return verdict;
    int sampled = 0;
    int changed = 0;
    std::array<int, 12> hues{};
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            ++sampled;
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 48)
                ++changed;
            const QColor colour(b);
            if (colour.hsvSaturation() > 120 && colour.value() > 80 && colour.hsvHue() >= 0)
                ++hues[colour.hsvHue() / 30];
        }
    verdict.changedShare = sampled ? static_cast<double>(changed) / sampled : 0;
    // A hue counts when it covers a real part of the tile, as the
    // pattern's bars do: the coloured fringes of sub-pixel anti-aliased text
    // (a status overlay's message on black) touch several hues, each on
    // well under a percent of the tile.
    for (int seen : hues)
        verdict.hueBuckets += seen * 50 >= sampled ? 1 : 0;
    return verdict;
}

} // namespace CorvaneTest
