#include <MediaController/MediaControllerRegistration.h>
#include <MediaController/ThumbnailImage.h>

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QPainter>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

using Corvane::Media::ThumbnailImage;

namespace {

// One ThumbnailImage of 40 x 30 made by QML, painted into a white 60 x 50
// picture clipped to the item, as its texture is.
class ThumbnailImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Corvane::Media::RegisterMediaControllerTypes();
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\n"
                          "import Corvane.MediaController 1.0\n"
                          "ThumbnailImage { width: 40; height: 30 }\n",
                          QUrl());
        item.reset(qobject_cast<ThumbnailImage*>(component.create()));
        ASSERT_TRUE(item) << component.errorString().toStdString();
    }

    QImage paintWith(const QSize& picture, bool stretch)
    {
        QImage image(picture, QImage::Format_ARGB32);
        image.fill(QColor(200, 0, 0));
        item->setStretch(stretch);
        item->setImage(image);
        QImage shot(60, 50, QImage::Format_ARGB32);
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.setClipRect(QRect(0, 0, 40, 30));
        item->paint(&painter);
        return shot;
    }

    QQmlEngine engine;
    std::unique_ptr<ThumbnailImage> item;
};

TEST_F(ThumbnailImageTest, StretchOnlyBeyondOnePixel)
{
    struct Case
    {
        QSize picture;
        bool stretch;
        bool edgePainted; // the item's last pixel (39, 29)
    };
    for (const Case& c : {Case{{39, 29}, true, false}, Case{{38, 28}, true, true}, Case{{38, 28}, false, false},
                          Case{{55, 20}, false, false}}) {
        const QImage shot = paintWith(c.picture, c.stretch);
        EXPECT_EQ(QColor(shot.pixel(39, 29)) == QColor(200, 0, 0), c.edgePainted) << c.picture.width();
        EXPECT_NE(QColor(shot.pixel(45, 10)), QColor(200, 0, 0)) << c.picture.width();
        EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(200, 0, 0));
    }
    // A wide picture unstretched is drawn from the left.
    EXPECT_EQ(QColor(paintWith({55, 20}, false).pixel(39, 10)), QColor(200, 0, 0));
}

} // namespace
