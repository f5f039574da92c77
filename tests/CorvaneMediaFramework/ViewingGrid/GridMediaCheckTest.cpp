// What the video tiles' players are told after the view changed: sizes at
// the scale the view goes to, the single-item view and the Auto profile.

#include "GridMediaCheck.h"

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;
using Tile = GridMediaCheck::Tile;

TEST(GridMediaCheck, TilesAreToldTheirSizeAtTheScaleTheViewGoesTo)
{
    struct Case
    {
        QRect cells;
        double scale;
        QSize expected;
    } const cases[] = {
        {QRect(0, 0, 1, 1), 2.0, QSize(320, 180)},   // a small tile: the low stream (at most 480 x 480)
        {QRect(3, 1, 2, 2), 2.0, QSize(640, 360)},
        {QRect(0, 0, 1, 1), 1584.0 / 160, QSize(1584, 891)}, // one tile fitted into 1600 x 1000
        {QRect(0, 0, 1, 1), 0.0, QSize(0, 0)},
        {QRect(0, 0, 1, 1), -1.0, QSize(0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridMediaCheck::outputSize(c.cells, c.scale, 160, 90), c.expected) << c.scale;
}

TEST(GridMediaCheck, TheTileShownAloneIsTheOnlyOneToldAndMayUseItsHighStream)
{
    // Six cameras (more than four: the Auto profile keeps the low stream),
    // the third one with a zoom area.
    QVector<Tile> tiles;
    for (int i = 0; i < 6; ++i)
        tiles << Tile{QRect(i % 3, i / 3, 1, 1), true, i == 2};
    tiles << Tile{QRect(0, 2, 1, 1), false, false}; // a local video file

    const auto all = GridMediaCheck::plan(tiles, 2.0, 160, 90, 4, -1);
    ASSERT_EQ(all.size(), tiles.size());
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_FALSE(all[i].skip) << i;
        EXPECT_EQ(all[i].outputSize, QSize(320, 180)) << i;
        EXPECT_FALSE(all[i].autoHighProfile) << i;
        EXPECT_EQ(all[i].checkDualStream, i != 2 && i != 6) << i;
    }

    // Tile 4 enlarged to 1584 x 891: it alone is told, and may go high.
    const auto single = GridMediaCheck::plan(tiles, 1584.0 / 160, 160, 90, 4, 4);
    for (int i = 0; i < single.size(); ++i)
        EXPECT_EQ(single[i].skip, i != 4) << i;
    EXPECT_EQ(single[4].outputSize, QSize(1584, 891));
    EXPECT_TRUE(single[4].autoHighProfile);
    EXPECT_TRUE(single[4].checkDualStream);

    // An image shown alone: no video tile is told anything.
    for (const auto& order : GridMediaCheck::plan(tiles, 9.9, 160, 90, 4, int(tiles.size())))
        EXPECT_TRUE(order.skip);

    // Four tiles or fewer: the Auto profile may use the high stream.
    tiles.resize(4);
    for (const auto& order : GridMediaCheck::plan(tiles, 2.0, 160, 90, 4, -1))
        EXPECT_TRUE(order.autoHighProfile);
}

} // namespace
