#include "ZoomAreaMapping.h"

namespace Corvane::Media {

namespace {
int normalizedRotation(int rotation)
{
    const int r = ((rotation % 360) + 360) % 360;
    return r - r % 90;
}
} // namespace

QRectF ZoomAreaMapping::normalize(const QRectF& screen, const QSizeF& content, int rotation)
{
    if (content.width() <= 0 || content.height() <= 0)
        return QRectF();
    const double x = screen.x() / content.width();
    const double y = screen.y() / content.height();
    const double w = screen.width() / content.width();
    const double h = screen.height() / content.height();
    switch (normalizedRotation(rotation)) {
    case 90: {
        const double nw = h;
        const double nh = w;
        return QRectF(1 - nw - y, x, nw, nh);
    }
    case 180:
        return QRectF(1 - w - x, 1 - h - y, w, h);
    case 270: {
        const double nw = h;
        const double nh = w;
        return QRectF(y, 1 - nh - x, nw, nh);
    }
    default:
        return QRectF(x, y, w, h);
    }
}

QRectF ZoomAreaMapping::toScreen(const QRectF& n, const QSizeF& c, int rotation)
{
    switch (normalizedRotation(rotation)) {
    case 90:
        return QRectF(n.y() * c.width(), c.height() - (n.width() + n.x()) * c.height(), n.height() * c.width(),
                      n.width() * c.height());
    case 180:
        return QRectF(c.width() - (n.width() + n.x()) * c.width(), c.height() - (n.height() + n.y()) * c.height(),
                      n.width() * c.width(), n.height() * c.height());
    case 270:
        return QRectF(c.width() - (n.height() + n.y()) * c.width(), n.x() * c.height(), n.height() * c.width(),
                      n.width() * c.height());
    default:
        return QRectF(n.x() * c.width(), n.y() * c.height(), n.width() * c.width(), n.height() * c.height());
    }
}

QRectF ZoomAreaMapping::initialFrame(const QSizeF& content)
{
    return QRectF(content.width() / 3, content.height() / 3, content.width() / 3, content.height() / 3);
}

bool ZoomAreaMapping::acceptFrame(const QRectF& screen, const QSizeF& content)
{
    if (screen.width() < kMinFrameSize || screen.height() < kMinFrameSize)
        return false;
    if (screen.left() <= 0 || screen.top() <= 0)
        return false;
    return screen.right() <= content.width() && screen.bottom() <= content.height();
}

QRectF ZoomAreaMapping::wheelScaled(const QRectF& screen, int angleY)
{
    const double factor = 1.0 - (angleY / 120.0) * 0.1;
    const QPointF centre = screen.center();
    const double w = screen.width() * factor;
    const double h = screen.height() * factor;
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

} // namespace Corvane::Media
