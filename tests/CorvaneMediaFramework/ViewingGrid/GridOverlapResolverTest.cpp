// Items pushed away by a moved or resized item.

#include "GridOverlapResolver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using namespace Corvane::Media;

// Items with the layout's square search for a free position from the
// corner of the non-invalid, non-background items.
class FakeGrid : public IGridCells
{
public:
    struct Item { QString id; QRect cells; bool background = false; bool invalid = false; };
    std::vector<Item> items;

    int count() const override { return int(items.size()); }
    QString id(int i) const override { return items[i].id; }
    QRect cells(int i) const override { return items[i].cells; }
    bool isMoving(int) const override { return false; }
    bool isInvalid(int i) const override { return items[i].invalid; }
    bool isBackground(int i) const override { return items[i].background; }
    void setCells(int i, const QRect& r) override { items[i].cells = r; }
    void setInvalid(int i, bool invalid) override { items[i].invalid = invalid; }
    QRect findNewPosition(int w, int h) override
    {
        QRect box;
        for (const Item& it : items)
            if (!it.invalid && !it.background)
                box = box.isNull() ? it.cells : box.united(it.cells);
        const QPoint start = box.isNull() ? QPoint(0, 0) : box.topLeft();
        for (int s = 0;; ++s) {
            std::vector<QPoint> offsets;
            for (int dy = 0; dy < s; ++dy)
                offsets.emplace_back(s, dy);
            for (int dx = 0; dx <= s; ++dx)
                offsets.emplace_back(dx, s);
            for (const QPoint& o : offsets) {
                const QRect candidate(start + o, QSize(w, h));
                bool free = true;
                for (const Item& it : items)
                    if (!it.invalid && !it.background && it.cells.intersects(candidate))
                        free = false;
                if (free)
                    return candidate;
            }
        }
    }
};

TEST(GridOverlapResolver, MovedItemPushesTheCameraToTheFirstFreeCell)
{
    FakeGrid grid;
    grid.items = {{"big", QRect(2, 0, 2, 2)}, {"cam", QRect(0, 0, 1, 1)}, {"other", QRect(1, 0, 1, 1)}};
    const QStringList updated = GridOverlapResolver::resolve(grid, {{"big", QRect(0, 0, 2, 2)}});
    EXPECT_EQ(updated, (QStringList{"big", "cam", "other"}));
    EXPECT_EQ(grid.items[0].cells, QRect(0, 0, 2, 2));
    // Search from the items' corner (0, 0): (2,0) is the first free cell,
    // then (2,1) for the second pushed item.
    EXPECT_EQ(grid.items[1].cells, QRect(2, 0, 1, 1));
    EXPECT_EQ(grid.items[2].cells, QRect(2, 1, 1, 1));
    EXPECT_FALSE(grid.items[1].invalid);
}

TEST(GridOverlapResolver, BackgroundImagesNeitherMoveNorPush)
{
    FakeGrid grid;
    grid.items = {{"cam", QRect(0, 0, 1, 1)}, {"bg", QRect(0, 0, 4, 4), true}};
    EXPECT_EQ(GridOverlapResolver::resolve(grid, {{"cam", QRect(1, 1, 1, 1)}}), QStringList{"cam"});
    EXPECT_EQ(grid.items[1].cells, QRect(0, 0, 4, 4));

    grid.items = {{"cam", QRect(1, 1, 1, 1)}, {"bg", QRect(3, 3, 1, 1), true}};
    EXPECT_EQ(GridOverlapResolver::resolve(grid, {{"bg", QRect(0, 0, 3, 3)}}), QStringList{"bg"});
    EXPECT_EQ(grid.items[0].cells, QRect(1, 1, 1, 1));
}

TEST(GridOverlapResolver, UnchangedMoveReportsNothing)
{
    FakeGrid grid;
    grid.items = {{"cam", QRect(0, 0, 1, 1)}};
    EXPECT_TRUE(GridOverlapResolver::resolve(grid, {{"cam", QRect(0, 0, 1, 1)}}).isEmpty());
}

} // namespace
