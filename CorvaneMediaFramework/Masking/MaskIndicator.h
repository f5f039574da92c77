#pragma once

#include <QRectF>
#include <QtGlobal>

namespace Corvane::Media {

// One key rectangle of a privacy mask: edges and size as fractions of the
// picture (0..1), at a playback time in ms since the epoch.
struct MaskIndicator
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    qint64 time = 0;

    static MaskIndicator fromRect(const QRectF& rect, qint64 timeMsec)
    {
        return {float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()), timeMsec};
    }
    QRectF rect() const { return QRectF(x, y, width, height); }

    friend bool operator==(const MaskIndicator& a, const MaskIndicator& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.time == b.time;
    }
    friend bool operator!=(const MaskIndicator& a, const MaskIndicator& b) { return !(a == b); }
};

} // namespace Corvane::Media
