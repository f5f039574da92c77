#include "Masking/MaskItem.h"

#include <iterator>

namespace Corvane::Media {

MaskItem::MaskItem(int id, int type)
    : m_id(id)
    , m_type(type)
{
}

QString MaskItem::name() const
{
    static const char* const kSuffixes[] = {" (Fixed)", " (Manual)", " (Auto)"};
    const char* suffix = m_type >= Fixed && m_type <= Auto ? kSuffixes[m_type] : "";
    return QStringLiteral("Mask %1").arg(m_id) + QString::fromLatin1(suffix);
}

void MaskItem::setRectAt(qint64 timeMsec, const QRectF& rect)
{
    m_keys.insert(timeMsec, rect);
}

void MaskItem::removeRectsFrom(qint64 timeMsec, const QRectF& rect)
{
    for (auto it = m_keys.lowerBound(timeMsec); it != m_keys.end();)
        it = m_keys.erase(it);
    m_keys.insert(timeMsec, rect);
}

bool MaskItem::rectAt(qint64 timeMsec, QRectF* rect) const
{
    if (m_keys.isEmpty())
        return false;
    QRectF found;
    if (m_keys.size() == 1) {
        found = m_keys.first();
    } else if (timeMsec < m_keys.firstKey()) {
        if (m_keys.firstKey() - timeMsec > kHoldMsec)
            return false;
        found = m_keys.first();
    } else if (timeMsec > m_keys.lastKey()) {
        if (timeMsec - m_keys.lastKey() > kHoldMsec)
            return false;
        found = m_keys.last();
    } else {
        auto after = m_keys.lowerBound(timeMsec);
        if (after.key() == timeMsec) {
            found = after.value();
        } else {
            auto before = std::prev(after);
            const double f = double(timeMsec - before.key()) / double(after.key() - before.key());
            const QRectF& a = before.value();
            const QRectF& b = after.value();
            found = QRectF(a.x() + (b.x() - a.x()) * f, a.y() + (b.y() - a.y()) * f,
                           a.width() + (b.width() - a.width()) * f, a.height() + (b.height() - a.height()) * f);
        }
    }
    if (rect)
        *rect = found;
    return true;
}

} // namespace Corvane::Media
