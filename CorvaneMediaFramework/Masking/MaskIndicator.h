#pragma once

#include <QRectF>
#include <QVector>
#include <QtGlobal>

#include <cmath>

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
    // From the masking screen's coordinates (x, y, width, height): false,
    // and `out` untouched, unless there are exactly four finite values.
    static bool fromCoordinates(const QVector<qreal>& coordinates, qint64 timeMsec, MaskIndicator* out)
    {
        if (coordinates.size() != 4)
            return false;
        for (qreal value : coordinates)
            if (!std::isfinite(value))
                return false;
        if (out)
            *out = {float(coordinates[0]), float(coordinates[1]), float(coordinates[2]), float(coordinates[3]),
                    timeMsec};
        return true;
    }
    QRectF rect() const { return QRectF(x, y, width, height); }

    friend bool operator==(const MaskIndicator& a, const MaskIndicator& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.time == b.time;
    }
    friend bool operator!=(const MaskIndicator& a, const MaskIndicator& b) { return !(a == b); }
};

} // namespace Corvane::Media
