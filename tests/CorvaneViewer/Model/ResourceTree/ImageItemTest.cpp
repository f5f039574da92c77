// Thumbnails are scaled to fit their item, keep their aspect ratio and are
// centred.

#include <ImageItem.h>

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ImageItemTest, FitsAndCentresTheImage)
{
    struct Case
    {
        QSizeF item;
        QSize image;
        QSize drawn;
        QPoint corner;
    };
    // The smaller of the two ratios sets the scale: 400x400 in 200x100 shrinks by 0.25 to 100x100.
    // Each expected corner is half the free space, rounded down, plus 1: x is 100 / 2 + 1 = 51,
    // and y is 0 + 1 = 1.
    const std::vector<Case> cases{
        {{200, 100}, {400, 400}, {100, 100}, {51, 1}},
        {{100, 200}, {300, 100}, {100, 33}, {1, 84}},
        {{100, 100}, {50, 200}, {25, 100}, {38, 1}},
        {{100, 100}, {0, 0}, {0, 0}, {0, 0}},
        {{0, 0}, {40, 40}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        QImage image;
        // An empty size leaves the image null; fitting it must give a null image, which has no
        // placement to check.
        if (!c.image.isEmpty()) {
            image = QImage(c.image, QImage::Format_RGB32);
            image.fill(Qt::red);
        }
        const QRectF bounds(QPointF(0, 0), c.item);
        const QImage fitted = ImageItem::fitted(image, bounds);
        EXPECT_EQ(fitted.size(), c.drawn) << c.item.width() << "x" << c.item.height();
        if (!fitted.isNull()) {
            EXPECT_EQ(ImageItem::placement(fitted, bounds), c.corner);
        }
    }
}

} // namespace
