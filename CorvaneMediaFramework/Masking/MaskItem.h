#pragma once

#include "Masking/MaskIndicator.h"

#include <QImage>
#include <QMap>
#include <QRectF>
#include <QString>

namespace Corvane::Media {

// One privacy mask: key rectangles (fractions of the picture, 0..1) at
// playback times in ms. Between two keys the rectangle moves linearly; a
// mask shows its first key's rectangle up to 1000 ms before that key and
// its last key's up to 1000 ms after it, and nothing further out; a mask
// with a single key shows it at every time. A plain value: copies are deep
// (the pictures are Qt's implicitly shared, copied on write).
class MaskItem
{
public:
    enum Type { Fixed = 0, Manual = 1, Auto = 2 };

    static constexpr qint64 kHoldMsec = 1000;

    MaskItem(int id, int type);

    // A fixed mask over a whole file: keys at the start of the first and
    // the end of the last recorded range; one key (shown at every time)
    // when the file has no recorded range.
    static MaskItem fixedOverRecording(int id, const QRectF& rect, bool hasRanges, qint64 startMsec,
                                       qint64 endMsec);

    int id() const { return maskId; }
    int type() const { return maskType; }
    QString name() const { return maskName; }
    const QMap<qint64, MaskIndicator>& keys() const { return m_maskIndicatorMap; }
    bool isEmpty() const { return m_maskIndicatorMap.isEmpty(); }

    // Stores the indicator under its time, replacing one already there.
    void setMaskIndicator(const MaskIndicator& indicator);
    // A key at `timeMsec`, replacing one already there.
    void setRectAt(qint64 timeMsec, const QRectF& rect);
    // Drops the keys at and after `timeMsec`, then sets the key there.
    void removeRectsFrom(qint64 timeMsec, const QRectF& rect);
    // The rectangle at `timeMsec`; false when the mask shows none then.
    bool rectAt(qint64 timeMsec, QRectF* rect) const;
    bool rectAt(qint64 timeMsec, MaskIndicator* indicator) const;

    // Drops the keys before `timeMsec` and starts the mask there with the
    // first remaining rectangle.
    void setStartTime(qint64 timeMsec);
    // Drops the keys after `timeMsec` and ends the mask there with the last
    // remaining rectangle.
    void setEndTime(qint64 timeMsec);
    // A fixed mask moved: its first and last keys take the new rectangle.
    void UpdateFixedMaskIndicator(const QRectF& rect);
    // Keys of `other` replace this mask's keys within other's time span.
    void mergeIndicators(const QMap<qint64, MaskIndicator>& other);
    // Back to an empty mask: id -1, type Fixed, no keys.
    void reset();

    int maskId = 0;
    int maskType = Fixed;
    bool selected = false;
    bool visible = true;
    QImage cropImage;
    QImage originImage; // the whole picture the crop was cut from
    QString maskName;

private:
    QMap<qint64, MaskIndicator> m_maskIndicatorMap;
};

} // namespace Corvane::Media
