/*
 * Holds the picked range as offsets from the span's first moment and keeps 0 <= from <= to <=
 * length. Typed text passes through parse and then the same clamping setters as numbers do. The
 * two export times add the span's start back, which turns the offsets into recording times for the
 * transcoder.
 */
#include "Masking/MaskingExportRange.h"

#include "Masking/MaskingTranscoder.h"

#include <QChar>
#include <QStringList>

#include <algorithm>

namespace Corvane::Media {

namespace {
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
// Far more hours than any export file holds; the cap keeps the arithmetic
// far from overflow.
constexpr qint64 kMaxHours = 100000;

// Empty text is refused too, which is what rejects "5." and ":30" in parse.
bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}
} // namespace

MaskingExportRange::MaskingExportRange(QObject* parent)
    : QObject(parent)
{
}

void MaskingExportRange::setSpan(const QVariantList& span)
{
    bool known = span.size() == 2;
    qint64 first = known ? span[0].toLongLong() : 0;
    qint64 last = known ? span[1].toLongLong() : 0;
    if (known && last < first)
        known = false;
    if (!known)
        first = last = 0;
    // A repeated report of the same span returns here, so the range already picked survives it.
    if (known == m_known && first == m_spanStart && last == m_spanEnd)
        return;
    m_known = known;
    m_spanStart = first;
    m_spanEnd = last;
    m_from = 0;
    m_to = length();
    emit spanChanged();
    emit rangeChanged();
}

void MaskingExportRange::setFrom(qint64 offsetMsec)
{
    // m_to is at least 0, so the bounds are in the order std::clamp requires.
    m_from = std::clamp<qint64>(offsetMsec, 0, m_to);
    emit rangeChanged(); // the shown text goes back to the value also when it stays
}

void MaskingExportRange::setTo(qint64 offsetMsec)
{
    m_to = std::clamp<qint64>(offsetMsec, m_from, length());
    emit rangeChanged();
}

bool MaskingExportRange::setFromText(const QString& text)
{
    const qint64 value = parse(text);
    if (value < 0) {
        emit rangeChanged();
        return false;
    }
    setFrom(value);
    return true;
}

bool MaskingExportRange::setToText(const QString& text)
{
    const qint64 value = parse(text);
    if (value < 0) {
        emit rangeChanged();
        return false;
    }
    setTo(value);
    return true;
}

qint64 MaskingExportRange::exportEndTime() const
{
    // The transcoder adds its margin back and leaves out frames at or after the stop time. For a
    // span start of 10000 and an end offset of 5000 it stops at 15001, so a frame at 15000 is
    // still written.
    return m_spanStart + m_to - MaskingTranscoder::kStopTimeMarginMsec + 1;
}

QString MaskingExportRange::format(qint64 msec)
{
    if (msec < 0)
        msec = 0;
    const qint64 hours = msec / kHour;
    // For 3723045 the remainder after one hour is 123045, giving 2 minutes, then 3 seconds and 45
    // ms: "1:02:03.045".
    const qint64 minutes = msec % kHour / kMinute;
    const qint64 seconds = msec % kMinute / kSecond;
    const qint64 millis = msec % kSecond;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

qint64 MaskingExportRange::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString whole = trimmed;
    qint64 millis = 0;
    const int dot = trimmed.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString fraction = trimmed.mid(dot + 1);
        if (!allDigits(fraction) || fraction.size() > 3)
            return -1;
        // Padding on the right gives the digits their decimal weight: "5" becomes "500", and "25"
        // becomes "2500", cut to "250".
        millis = QString(fraction + QStringLiteral("00")).left(3).toLongLong();
        whole = trimmed.left(dot);
    }
    const QStringList parts = whole.split(QLatin1Char(':'));
    if (parts.size() > 3)
        return -1;
    qint64 total = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Only the leading field may be long; the others are two digits
        // below 60.
        const bool leading = i == 0;
        if (!allDigits(part) || (!leading && part.size() != 2) || part.size() > 6)
            return -1;
        const qint64 value = part.toLongLong();
        if (!leading && value >= 60)
            return -1;
        // Fields add up in base 60, whatever their number: "1:02:03" runs through 1, 62 and 3723
        // seconds.
        total = total * 60 + value;
    }
    // A leading field of six digits can still name too many hours, as in "999999:00:00", so the
    // sum is checked in seconds.
    if (total > kMaxHours * 3600)
        return -1;
    return total * kSecond + millis;
}

} // namespace Corvane::Media
