// Zoom areas between the screen and the normalised picture, and their edits.

#include "ZoomAreaColorCycle.h"
#include "ZoomAreaMapping.h"

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;

void ExpectRectNear(const QRectF& a, const QRectF& b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
    EXPECT_NEAR(a.width(), b.width(), 1e-9);
    EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

TEST(ZoomAreaMapping, NewZoomTargetIsTheCentredThird)
{
    const QSizeF content(1920, 1080);
    ExpectRectNear(ZoomAreaMapping::normalize(ZoomAreaMapping::initialFrame(content), content, 0),
                   QRectF(1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3));
}

TEST(ZoomAreaMapping, RotatedSources)
{
    const QSizeF c(800, 600);
    struct Case { int rotation; QRectF screen; QRectF normalized; };
    const Case cases[] = {
        // The upper right quarter of a source turned by 90.
        {90, QRectF(400, 0, 400, 300), QRectF(0.5, 0.5, 0.5, 0.5)},
        // A stored (0, 0, .5, .5) drawn over the lower left quarter at 90.
        {90, QRectF(0, 300, 400, 300), QRectF(0, 0, 0.5, 0.5)},
        {180, QRectF(0, 0, 200, 150), QRectF(0.75, 0.75, 0.25, 0.25)},
        {270, QRectF(0, 0, 200, 300), QRectF(0, 0.75, 0.5, 0.25)},
        {0, QRectF(80, 60, 160, 120), QRectF(0.1, 0.1, 0.2, 0.2)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rotation);
        ExpectRectNear(ZoomAreaMapping::normalize(k.screen, c, k.rotation), k.normalized);
        ExpectRectNear(ZoomAreaMapping::toScreen(k.normalized, c, k.rotation), k.screen);
    }
    // Every rotation maps back onto itself.
    const QRectF frame(123, 45, 210, 99);
    for (int r : {0, 90, 180, 270})
        ExpectRectNear(ZoomAreaMapping::toScreen(ZoomAreaMapping::normalize(frame, c, r), c, r), frame);
}

TEST(ZoomAreaMapping, EditsLeavingTheContentOrTooSmallAreRefused)
{
    const QSizeF c(800, 600);
    EXPECT_TRUE(ZoomAreaMapping::acceptFrame(QRectF(10, 10, 100, 100), c));
    EXPECT_FALSE(ZoomAreaMapping::acceptFrame(QRectF(10, 10, 15, 100), c));
    EXPECT_FALSE(ZoomAreaMapping::acceptFrame(QRectF(10, 10, 100, 15), c));
    EXPECT_FALSE(ZoomAreaMapping::acceptFrame(QRectF(0, 10, 100, 100), c));
    EXPECT_FALSE(ZoomAreaMapping::acceptFrame(QRectF(10, -1, 100, 100), c));
    EXPECT_FALSE(ZoomAreaMapping::acceptFrame(QRectF(750, 10, 100, 100), c));
    EXPECT_TRUE(ZoomAreaMapping::acceptFrame(QRectF(700, 500, 100, 100), c));
}

TEST(ZoomAreaMapping, WheelAwayFromTheUserZoomsIn)
{
    const QRectF frame(100, 100, 200, 100);
    const QRectF smaller = ZoomAreaMapping::wheelScaled(frame, 120);
    ExpectRectNear(smaller, QRectF(110, 105, 180, 90));
    EXPECT_GT(ZoomAreaMapping::wheelScaled(frame, -120).width(), 200);
}

TEST(ZoomAreaColorCycle, FiveTargetsCycleThroughFourColours)
{
    ZoomAreaColorCycle cycle;
    std::vector<int> colors;
    for (int i = 0; i < 5; ++i)
        colors.push_back(cycle.next());
    EXPECT_EQ(colors, (std::vector<int>{ZoomAreaColorCycle::Primary, ZoomAreaColorCycle::Secondary,
                                        ZoomAreaColorCycle::Sky, ZoomAreaColorCycle::Purple,
                                        ZoomAreaColorCycle::Primary}));
}

} // namespace
