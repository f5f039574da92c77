/*
 * Draws an image scaled to the item's current bounds: setImage stores it and asks for a repaint,
 * and paint hands the result of fitted to placement to learn where to draw it. The scaled copy is
 * not kept, so each paint works it out again from the stored original. A null image, or bounds
 * less than one pixel wide or high, draws nothing.
 */
#include "ImageItem.h"

#include <QPainter>
#include <QPointF>
#include <QRect>

#include <algorithm>

ImageItem::ImageItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

void ImageItem::setImage(const QImage& image)
{
    m_image = image;
    update();
}

QImage ImageItem::fitted(const QImage& image, const QRectF& bounds)
{
    if (image.isNull())
        return {};
    const int width = int(bounds.width());
    const int height = int(bounds.height());
    if (width <= 0 || height <= 0)
        return {};
    QImage scaled;
    // The longer side is fitted first and the other one only if it is still too large: 300x200
    // into 300x100 stays 300x200, then shrinks to 150x100.
    if (image.width() < image.height()) {
        scaled = image.scaledToHeight(height, Qt::FastTransformation);
        if (scaled.width() > width)
            scaled = scaled.scaledToWidth(width, Qt::FastTransformation);
    } else {
        scaled = image.scaledToWidth(width, Qt::FastTransformation);
        if (scaled.height() > height)
            scaled = scaled.scaledToHeight(height, Qt::FastTransformation);
    }
    return scaled;
}

QPoint ImageItem::placement(const QImage& fitted, const QRectF& bounds)
{
    const QPoint own = fitted.rect().center();
    const QPointF corner = bounds.center() - QPointF(own);
    return {std::max(0, int(corner.x())), std::max(0, int(corner.y()))};
}

void ImageItem::paint(QPainter* painter)
{
    const QRectF bounds = boundingRect();
    const QImage scaled = fitted(m_image, bounds);
    if (scaled.isNull())
        return;
    painter->drawImage(placement(scaled, bounds), scaled);
}
