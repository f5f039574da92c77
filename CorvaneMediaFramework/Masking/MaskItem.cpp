/*
 * Keeps a mask's key rectangles in a map sorted by time and works out the rectangle for any
 * playback time from them. The editing methods add keys through setMaskIndicator, so a key's map
 * position and its own time agree and a second key at the same time replaces the first. rectAt
 * relies on the sorted order to find the neighbours of a time, and trimming or merging erases runs
 * of keys by the same order.
 */
#include "Masking/MaskItem.h"

#include "Log.h"

#include <iterator>

namespace Corvane::Media {

namespace {

constexpr const char* kMaskItemTag = "[MaskItem] ";

// prev + (next - prev) * (time - prevTime) / (nextTime - prevTime), in single
// precision; a component equal at both keys stays exactly as it is.
float interpolate(float prev, float next, qint64 dt, qint64 span)
{
    if (prev == next)
        return prev;
    // From 0.2 to 0.6 at 250 ms of a 1000 ms span this gives 0.2 + 0.4 * 250 / 1000 = 0.3. The
    // span is never zero, since the two keys are different map entries.
    return prev + (next - prev) * float(dt) / float(span);
}

} // namespace

MaskItem::MaskItem(int id, int type)
    : maskId(id)
    , maskType(type)
{
    static const char* const kSuffixes[] = {" (Fixed)", " (Manual)", " (Auto)"};
    // The type is the index into the table, so the entries must keep the order of the types. A
    // type outside the range gets the bare name, such as "Mask 7".
    const char* suffix = type >= Fixed && type <= Auto ? kSuffixes[type] : "";
    maskName = QStringLiteral("Mask %1").arg(id) + QString::fromLatin1(suffix);
}

MaskItem MaskItem::fixedOverRecording(int id, const QRectF& rect, bool hasRanges, qint64 startMsec,
                                      qint64 endMsec)
{
    MaskItem mask(id, Fixed);
    // One key is enough without ranges, because rectAt returns a lone key for every time. With
    // ranges, two equal keys keep the rectangle constant between start and end.
    if (!hasRanges) {
        mask.setRectAt(0, rect);
        return mask;
    }
    mask.setRectAt(startMsec, rect);
    mask.setRectAt(endMsec, rect);
    return mask;
}

void MaskItem::setMaskIndicator(const MaskIndicator& indicator)
{
    m_maskIndicatorMap.insert(indicator.time, indicator);
}

void MaskItem::setRectAt(qint64 timeMsec, const QRectF& rect)
{
    setMaskIndicator(MaskIndicator::fromRect(rect, timeMsec));
}

// Erases the key at timeMsec and all later ones, then sets the new one. Keys 100, 200, 300 cut at
// 200 leave 100 and a new 200.
void MaskItem::removeRectsFrom(qint64 timeMsec, const QRectF& rect)
{
    for (auto it = m_maskIndicatorMap.lowerBound(timeMsec); it != m_maskIndicatorMap.end();)
        it = m_maskIndicatorMap.erase(it);
    setRectAt(timeMsec, rect);
}

bool MaskItem::rectAt(qint64 timeMsec, MaskIndicator* indicator) const
{
    const auto& keys = m_maskIndicatorMap;
    if (keys.isEmpty())
        return false;
    MaskIndicator found;
    if (keys.size() == 1) {
        found = keys.first();
    } else if (timeMsec < keys.firstKey()) {
        // The hold is inclusive: a time exactly kHoldMsec before the first key still gets that
        // key's rectangle, one millisecond earlier gets none. The end of the mask works the same
        // way.
        if (timeMsec + kHoldMsec < keys.firstKey())
            return false;
        found = keys.first();
    } else if (timeMsec > keys.lastKey()) {
        if (timeMsec - kHoldMsec > keys.lastKey())
            return false;
        found = keys.last();
    } else {
        // The time lies between the first and last key here, so lowerBound always finds a key. If
        // that key is not an exact match it cannot be the first one, so the step back below is
        // valid.
        auto after = keys.lowerBound(timeMsec);
        if (after.key() == timeMsec) {
            found = after.value();
        } else {
            auto before = std::prev(after);
            const MaskIndicator& a = before.value();
            const MaskIndicator& b = after.value();
            const qint64 dt = timeMsec - before.key();
            const qint64 span = after.key() - before.key();
            found = {interpolate(a.x, b.x, dt, span), interpolate(a.y, b.y, dt, span),
                     interpolate(a.width, b.width, dt, span), interpolate(a.height, b.height, dt, span), timeMsec};
        }
    }
    // A null pointer is allowed and just asks whether the mask shows at this time. On false the
    // output is left untouched.
    if (indicator)
        *indicator = found;
    return true;
}

bool MaskItem::rectAt(qint64 timeMsec, QRectF* rect) const
{
    MaskIndicator found;
    if (!rectAt(timeMsec, &found))
        return false;
    if (rect)
        *rect = found.rect();
    return true;
}

void MaskItem::setStartTime(qint64 timeMsec)
{
    if (m_maskIndicatorMap.isEmpty())
        return;
    // A start past every key keeps the last rectangle rather than an empty
    // mask: a mask always holds one key.
    MaskIndicator kept = m_maskIndicatorMap.last();
    for (auto it = m_maskIndicatorMap.begin(); it != m_maskIndicatorMap.end() && it.key() < timeMsec;)
        it = m_maskIndicatorMap.erase(it);
    // The earliest key left lends its rectangle to the new start. Keys 100, 200, 300 with start
    // 150 become 150, 200, 300, where 150 has the rectangle of 200; a start of 50 erases nothing
    // and adds 50 with the rectangle of 100.
    if (!m_maskIndicatorMap.isEmpty())
        kept = m_maskIndicatorMap.first();
    kept.time = timeMsec;
    setMaskIndicator(kept);
}

void MaskItem::setEndTime(qint64 timeMsec)
{
    if (m_maskIndicatorMap.isEmpty())
        return;
    // The fallback for an end before every key, which erases them all: the first rectangle then
    // becomes the only key. Otherwise the last key left is repeated at the end, so 100, 200, 300
    // cut at 250 gives 100, 200, 250.
    MaskIndicator kept = m_maskIndicatorMap.first();
    for (auto it = m_maskIndicatorMap.upperBound(timeMsec); it != m_maskIndicatorMap.end();)
        it = m_maskIndicatorMap.erase(it);
    if (!m_maskIndicatorMap.isEmpty())
        kept = m_maskIndicatorMap.last();
    kept.time = timeMsec;
    setMaskIndicator(kept);
}

void MaskItem::UpdateFixedMaskIndicator(const QRectF& rect)
{
    CLOG_DEBUG(kMaskItemTag,
               "FIXED ITEM - MaskItem::UpdateFixedMaskIndicator m_maskIndicatorMap.size : {} maskRect x: {}, y: {}, "
               "width: {}, height: {}",
               m_maskIndicatorMap.size(), rect.x(), rect.y(), rect.width(), rect.height());
    if (m_maskIndicatorMap.isEmpty())
        return;
    // Both times are read before anything is removed, as they are the only record of the mask's
    // range. Keys between them are not touched; with a single key both times are equal and one key
    // remains.
    const qint64 start = m_maskIndicatorMap.firstKey();
    const qint64 end = m_maskIndicatorMap.lastKey();
    m_maskIndicatorMap.remove(start);
    CLOG_DEBUG(kMaskItemTag, "FIXED ITEM - REMOVE START TIME");
    m_maskIndicatorMap.remove(end);
    CLOG_DEBUG(kMaskItemTag, "FIXED ITEM - REMOVE END TIME ");
    setRectAt(start, rect);
    setRectAt(end, rect);
    CLOG_DEBUG(kMaskItemTag, "FIXED ITEM - MaskItem::UpdateFixedMaskIndicator FINAL : m_maskIndicatorMap.size : {}",
               m_maskIndicatorMap.size());
}

void MaskItem::mergeIndicators(const QMap<qint64, MaskIndicator>& other)
{
    if (other.isEmpty())
        return;
    // The other map replaces everything in its own range, both ends included. Keys 0, 100, 200,
    // 300 merged with 90 and 210 become 0, 90, 210, 300.
    const qint64 first = other.firstKey();
    const qint64 last = other.lastKey();
    for (auto it = m_maskIndicatorMap.lowerBound(first); it != m_maskIndicatorMap.end() && it.key() <= last;)
        it = m_maskIndicatorMap.erase(it);
    for (auto it = other.begin(); it != other.end(); ++it) {
        MaskIndicator indicator = it.value();
        // The map key wins over the time stored in the value, because setMaskIndicator files the
        // indicator by that field.
        indicator.time = it.key();
        setMaskIndicator(indicator);
    }
}

// Without keys rectAt returns false, and setStartTime, setEndTime and UpdateFixedMaskIndicator do
// nothing until a key is set again.
void MaskItem::reset()
{
    maskId = -1;
    maskType = Fixed;
    m_maskIndicatorMap.clear();
}

} // namespace Corvane::Media
