// The software renderer's picture item: where a picture lies in the tile
// (a table), what its surface takes and keeps, and the picture a player
// presents to it as the window draws it (pixels of a grab, software scene
// only).

#include "Player/CorvaneMediaPlayer.h"
#include "VideoPicture.h"
#include "VideoPictureSurface.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <QQuickWindow>
#include <QTest>
#include <QVideoFrame>
#include <QUrl>
#include <QVideoSurfaceFormat>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Corvane::Media::CorvaneMediaPlayer;
using Corvane::Media::VideoPicture;
using Corvane::Media::VideoPictureSurface;

// A BGRA picture (the decoder's RGB output): the left half `left`, the
// right half `right`.
QVideoFrame BgraFrame(int width, int height, QColor left, QColor right)
{
    QVideoFrame frame(width * height * 4, QSize(width, height), width * 4, QVideoFrame::Format_BGRA32);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(frame.bits() + y * frame.bytesPerLine());
        for (int x = 0; x < width; ++x)
            line[x] = (x < width / 2 ? left : right).rgb();
    }
    frame.unmap();
    return frame;
}

QVideoFrame PlanarFrame(int width, int height)
{
    QVideoFrame frame(width * height * 3 / 2, QSize(width, height), width, QVideoFrame::Format_YUV420P);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    std::memset(frame.bits(), 128, static_cast<size_t>(width * height * 3 / 2));
    frame.unmap();
    return frame;
}

// The item's picture as the software renderer draws it (a window grab
// gives nothing on the offscreen platform; an item's grab does).
QImage Grab(QQuickItem* item)
{
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result)
        return QImage();
    bool ready = false;
    QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&ready] { ready = true; });
    if (!QTest::qWaitFor([&ready] { return ready; }, 10000))
        return QImage();
    return result->image();
}

bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
           && std::abs(a.blue() - b.blue()) < 24;
}

TEST(VideoPicture, PlacementFollowsTheFillModeAndTheTurn)
{
    struct Case
    {
        QSizeF item;
        QSize shown;
        int orientation;
        VideoPicture::FillMode mode;
        QRectF expected;
    };
    const Case cases[] = {
        {{200, 200}, {200, 100}, 0, VideoPicture::PreserveAspectFit, {0, 50, 200, 100}},
        {{200, 200}, {100, 200}, 0, VideoPicture::PreserveAspectFit, {50, 0, 100, 200}},
        {{400, 100}, {200, 100}, 0, VideoPicture::PreserveAspectFit, {100, 0, 200, 100}},
        {{200, 200}, {200, 100}, 90, VideoPicture::PreserveAspectFit, {50, 0, 100, 200}},
        {{200, 200}, {200, 100}, 270, VideoPicture::PreserveAspectFit, {50, 0, 100, 200}},
        {{200, 200}, {200, 100}, 180, VideoPicture::PreserveAspectFit, {0, 50, 200, 100}},
        {{200, 200}, {200, 100}, -90, VideoPicture::PreserveAspectFit, {50, 0, 100, 200}},
        {{200, 200}, {200, 100}, 0, VideoPicture::Stretch, {0, 0, 200, 200}},
        {{200, 200}, {200, 100}, 90, VideoPicture::Stretch, {0, 0, 200, 200}},
        {{200, 200}, {0, 0}, 0, VideoPicture::PreserveAspectFit, {0, 0, 200, 200}}, // no picture yet
        {{0, 0}, {200, 100}, 0, VideoPicture::PreserveAspectFit, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPicture::placement(c.item, c.shown, c.orientation, c.mode), c.expected)
            << c.item.width() << "x" << c.item.height() << " " << c.shown.width() << "x" << c.shown.height() << " "
            << c.orientation << " " << c.mode;
}

TEST(VideoPicture, SurfaceTakesRgbKeepsTheNewestPictureAndItsViewport)
{
    VideoPictureSurface surface;
    int changes = 0;
    surface.setChangeHandler([&] { ++changes; });
    EXPECT_FALSE(surface.supportedPixelFormats().contains(QVideoFrame::Format_YUV420P));
    EXPECT_TRUE(surface.supportedPixelFormats().contains(QVideoFrame::Format_BGRA32));
    EXPECT_TRUE(surface.supportedPixelFormats(QAbstractVideoBuffer::GLTextureHandle).isEmpty());
    EXPECT_FALSE(surface.start(QVideoSurfaceFormat(QSize(64, 32), QVideoFrame::Format_YUV420P)));
    EXPECT_FALSE(surface.present(BgraFrame(64, 32, Qt::red, Qt::blue))); // not started

    QVideoSurfaceFormat format(QSize(64, 32), QVideoFrame::Format_BGRA32);
    format.setViewport(QRect(16, 8, 32, 16));
    ASSERT_TRUE(surface.start(format));
    EXPECT_EQ(surface.shownRect(), QRect(16, 8, 32, 16));
    EXPECT_FALSE(surface.present(BgraFrame(32, 32, Qt::red, Qt::blue))); // not the format's size
    EXPECT_FALSE(surface.present(PlanarFrame(64, 32)));
    const int before = changes;
    ASSERT_TRUE(surface.present(BgraFrame(64, 32, Qt::red, Qt::blue)));
    ASSERT_TRUE(surface.present(BgraFrame(64, 32, Qt::green, Qt::green)));
    EXPECT_EQ(changes, before + 2);
    const QImage image = surface.image();
    ASSERT_EQ(image.size(), QSize(64, 32));
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::green)); // the newest only
    EXPECT_EQ(QColor(image.pixel(62, 30)), QColor(Qt::green));

    // A viewport outside the picture shows all of it.
    surface.stop();
    EXPECT_FALSE(surface.frame().isValid());
    format.setViewport(QRect(40, 0, 64, 32));
    ASSERT_TRUE(surface.start(format));
    EXPECT_EQ(surface.shownRect(), QRect(0, 0, 64, 32));
    EXPECT_TRUE(surface.image().isNull());
}

// The player presents to the item's surface; the window shows the picture
// fitted and turned as VideoOutput turns it (positive degrees
// anti-clockwise), and the newest picture after a newer one came.
TEST(VideoPicture, TheWindowShowsThePlayersPictureFittedAndTurned)
{
    if (!VideoPicture::softwareSceneRequested())
        GTEST_SKIP() << "the item draws in the software scene only";
    // A window as the programs make theirs: from QML.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                      "Window { width: 200; height: 200; color: \"black\"; visible: true }",
                      QUrl());
    std::unique_ptr<QQuickWindow> owned(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(owned) << component.errorString().toStdString();
    QQuickWindow& window = *owned;
    auto* picture = new VideoPicture(window.contentItem());
    EXPECT_TRUE(picture->softwareScene()); // as its window draws
    picture->setSize(QSizeF(200, 200));
    CorvaneMediaPlayer player;
    picture->setSource(&player);
    EXPECT_EQ(player.videoSurface(), picture->surface());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // No picture yet: the whole item.
    EXPECT_EQ(picture->contentRect(), QRectF(0, 0, 200, 200));
    // A planar picture (decoded before the source heard it should give RGB,
    // or kept planar for the privacy masks painted on it) is drawn as RGB.
    player.onNewVideoFrame(PlanarFrame(200, 100), 40, false);
    QImage shot = Grab(window.contentItem());
    ASSERT_EQ(shot.size(), QSize(200, 200));
    EXPECT_EQ(picture->contentRect(), QRectF(0, 50, 200, 100));
    EXPECT_TRUE(Near(shot.pixelColor(100, 100), QColor(130, 130, 130)));
    EXPECT_TRUE(Near(shot.pixelColor(100, 20), Qt::black)); // letterboxed

    const QColor red(220, 20, 20);
    const QColor blue(20, 20, 220);
    player.onNewVideoFrame(BgraFrame(200, 100, red, blue), 80, false);
    EXPECT_EQ(picture->contentRect(), QRectF(0, 50, 200, 100));
    shot = Grab(window.contentItem());
    EXPECT_TRUE(Near(shot.pixelColor(50, 100), red));
    EXPECT_TRUE(Near(shot.pixelColor(150, 100), blue));
    EXPECT_TRUE(Near(shot.pixelColor(100, 20), Qt::black)); // letterboxed
    EXPECT_TRUE(Near(shot.pixelColor(100, 180), Qt::black));

    // Turned a quarter anti-clockwise: the left half goes to the bottom.
    picture->setOrientation(90);
    EXPECT_EQ(picture->contentRect(), QRectF(50, 0, 100, 200));
    shot = Grab(window.contentItem());
    EXPECT_TRUE(Near(shot.pixelColor(100, 150), red));
    EXPECT_TRUE(Near(shot.pixelColor(100, 50), blue));
    EXPECT_TRUE(Near(shot.pixelColor(20, 100), Qt::black));

    picture->setOrientation(0);
    picture->setFillMode(VideoPicture::Stretch);
    player.onNewVideoFrame(BgraFrame(200, 100, Qt::green, Qt::green), 120, false);
    shot = Grab(window.contentItem());
    EXPECT_TRUE(Near(shot.pixelColor(100, 10), Qt::green));
    EXPECT_TRUE(Near(shot.pixelColor(100, 190), Qt::green));

    // Leaving the player leaves it without a surface to present to.
    picture->setSource(nullptr);
    EXPECT_EQ(player.videoSurface(), nullptr);
}

} // namespace
