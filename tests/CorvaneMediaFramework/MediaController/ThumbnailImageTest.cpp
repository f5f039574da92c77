/*
 * Checks what a ThumbnailImage really paints by rendering it in a window and reading pixels back.
 * The fixture registers the QML types, creates the item through the engine, hangs it in a window
 * and waits until that window is exposed, since grabbing depends on it. Each case then passes a
 * red picture through grabWith and compares pixels of the grabbed window with that red.
 */
#include <MediaController/MediaControllerRegistration.h>
#include <MediaController/ThumbnailImage.h>

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using Corvane::Media::ThumbnailImage;

namespace {

// A window holding one ThumbnailImage of 40 x 30 on white, made by QML.
class ThumbnailImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The types must be registered before the component is loaded, or its import of
        // Corvane.MediaController fails.
        Corvane::Media::RegisterMediaControllerTypes();
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\n"
                          "import Corvane.MediaController 1.0\n"
                          "Rectangle { width: 60; height: 50; color: \"white\"\n"
                          "  ThumbnailImage { objectName: \"thumb\"; width: 40; height: 30 } }\n",
                          QUrl());
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window.resize(60, 50);
        root->setParentItem(window.contentItem());
        item = root->findChild<ThumbnailImage*>(QStringLiteral("thumb"));
        ASSERT_NE(item, nullptr);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QImage grabWith(const QSize& picture, bool stretch)
    {
        QImage image(picture, QImage::Format_ARGB32);
        image.fill(QColor(200, 0, 0));
        item->setStretch(stretch);
        item->setImage(image);
        // Lets the event loop run so that the new picture can reach the scene before the grab.
        QTest::qWait(20);
        return window.grabWindow();
    }

    QQmlEngine engine;
    QQuickWindow window;
    // Declared after the engine and the window, so the item tree is destroyed before both.
    std::unique_ptr<QQuickItem> root;
    ThumbnailImage* item = nullptr;
};

TEST_F(ThumbnailImageTest, StretchOnlyBeyondOnePixel)
{
    struct Case
    {
        QSize picture;
        bool stretch;
        bool edgePainted; // the item's last pixel (39, 29)
        bool outsidePainted; // (45, 10), right of the item
    };
    // The item is 40 x 30. A picture one pixel short each way keeps its size even with stretch on;
    // two pixels short, it is stretched to the last pixel. The picture 55 wide must not reach x =
    // 45, beyond the item.
    for (const Case& c : {Case{{39, 29}, true, false, false}, Case{{38, 28}, true, true, false},
                          Case{{38, 28}, false, false, false}, Case{{55, 20}, false, false, false}}) {
        const QImage shot = grabWith(c.picture, c.stretch);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(QColor(shot.pixel(39, 29)) == QColor(200, 0, 0), c.edgePainted) << c.picture.width();
        EXPECT_EQ(QColor(shot.pixel(45, 10)) == QColor(200, 0, 0), c.outsidePainted) << c.picture.width();
        EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(200, 0, 0));
    }
}

} // namespace
