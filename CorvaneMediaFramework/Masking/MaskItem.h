#pragma once

#include <QMap>
#include <QRectF>
#include <QString>

#include <cstdint>

namespace Corvane::Media {

// One privacy mask: key rectangles (normalised to the picture, 0..1) at
// playback times in ms. Between two keys the rectangle moves linearly; a
// mask shows its first key's rectangle up to 1000 ms before that key and
// its last key's up to 1000 ms after it, and nothing further out.
class MaskItem
{
public:
    enum Type { Fixed = 0, Manual = 1, Auto = 2 };

    static constexpr qint64 kHoldMsec = 1000;

    MaskItem(int id, int type);

    int id() const { return m_id; }
    int type() const { return m_type; }
    QString name() const;
    const QMap<qint64, QRectF>& keys() const { return m_keys; }

    // A key at `timeMsec`, replacing one already there.
    void setRectAt(qint64 timeMsec, const QRectF& rect);
    // Drops the keys at and after `timeMsec`, then sets the key there.
    void removeRectsFrom(qint64 timeMsec, const QRectF& rect);
    // The rectangle at `timeMsec`; false when the mask shows none then.
    bool rectAt(qint64 timeMsec, QRectF* rect) const;

private:
    int m_id = 0;
    int m_type = Fixed;
    QMap<qint64, QRectF> m_keys;
};

} // namespace Corvane::Media
