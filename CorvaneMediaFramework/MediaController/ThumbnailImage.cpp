/*
 * Draws the held picture from the item's top left corner, scaled to the item only when stretch is
 * on and the sizes differ enough.
 */
#include "ThumbnailImage.h"

#include <QPainter>
#include <QPointF>

#include <cmath>

namespace Corvane::Media {

ThumbnailImage::ThumbnailImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

void ThumbnailImage::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void ThumbnailImage::setStretch(bool stretch)
{
    if (stretch == m_stretch)
        return;
    m_stretch = stretch;
    emit stretchChanged();
    update();
}

void ThumbnailImage::paint(QPainter* painter)
{
    if (!painter || m_image.isNull())
        return;
    const int width = static_cast<int>(this->width());
    const int height = static_cast<int>(this->height());
    // Within a pixel or so of the item's size a picture is drawn as it is.
    const bool nearSize = std::fabs(this->width() - m_image.width()) < 2 && std::fabs(this->height() - m_image.height()) < 2;
    // Sizes below one pixel are kept from scaled(), which would return a null picture. With equal
    // heights, an item 100 wide draws a picture 101 wide as it is but scales one 102 wide.
    if (!m_stretch || nearSize || width < 1 || height < 1) {
        painter->drawImage(QPointF(0, 0), m_image);
        return;
    }
    painter->drawImage(QPointF(0, 0), m_image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

} // namespace Corvane::Media
