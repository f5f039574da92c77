#pragma once

#include <QImage>
#include <QPoint>
#include <QQuickPaintedItem>
#include <QRectF>

class QPainter;

// Paints an image scaled to fit the item, centred, keeping its aspect
// ratio: the panels' thumbnails.
class ImageItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)

public:
    explicit ImageItem(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    Q_INVOKABLE void setImage(const QImage& image);
    void paint(QPainter* painter) override;

    // The image as paint draws it into bounds, and where its top-left
    // corner goes.
    static QImage fitted(const QImage& image, const QRectF& bounds);
    static QPoint placement(const QImage& fitted, const QRectF& bounds);

signals:
    void imageChanged();

private:
    QImage m_image;
};
