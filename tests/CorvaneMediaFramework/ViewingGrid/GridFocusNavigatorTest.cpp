// Focus moves of the PTZ keyboard's screen mode.

#include "GridFocusNavigator.h"

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;

TEST(GridFocusNavigator, MovesByDirection)
{
    //  A B .
    //  C . D
    //  . E .
    const QVector<QRect> items{QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1), QRect(2, 1, 1, 1),
                               QRect(1, 2, 1, 1)};
    enum { A, B, C, D, E };
    struct Case { int from; int pan; int tilt; int to; };
    const Case cases[] = {
        {A, -1, 0, A}, // leftmost keeps the focus
        {A, 1, 0, B},  {B, 1, 0, D}, // nothing right in row 0: column 2 holds D
        {C, 1, 0, D},  // same row wins
        {A, 0, -1, C}, // tilt < 0 goes down
        {C, 0, 1, A},  {D, 0, -1, E}, {E, 0, 1, B}, // same column first
        {E, 1, 0, D},  {B, 1, -1, E}, // pan first (to D), then down (to E)
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridFocusNavigator::next(items, c.from, c.pan, c.tilt), c.to)
            << c.from << " pan " << c.pan << " tilt " << c.tilt;
}

TEST(GridFocusNavigator, EqualDistancesPreferUpperThenLeft)
{
    // X . / . Z / Y .   and   X . Y / . Z .
    EXPECT_EQ(GridFocusNavigator::next({QRect(0, 0, 1, 1), QRect(0, 2, 1, 1), QRect(1, 1, 1, 1)}, 2, -1, 0), 0);
    EXPECT_EQ(GridFocusNavigator::next({QRect(0, 0, 1, 1), QRect(2, 0, 1, 1), QRect(1, 1, 1, 1)}, 2, 0, 1), 0);
}

TEST(GridFocusNavigator, LargeItemsCountByEveryCellTheyCover)
{
    const QVector<QRect> items{QRect(0, 0, 2, 2), QRect(2, 1, 1, 1)};
    EXPECT_EQ(GridFocusNavigator::next(items, 0, 1, 0), 1);
    EXPECT_EQ(GridFocusNavigator::next(items, 1, -1, 0), 0);
}

} // namespace
