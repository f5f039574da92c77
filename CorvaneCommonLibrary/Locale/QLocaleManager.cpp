/*
 * Turns points in time into text in the interface language. setLocale() picks the QLocale and
 * derives a set of format strings from that locale's own formats; the getters then hand those
 * stored strings to QLocale::toString(). Until setLocale() has run the derived formats are empty,
 * so it must come before the first date is shown. The overloads that take milliseconds or seconds
 * build a QDateTime and pass it to the QDateTime overloads.
 */
#include "QLocaleManager.h"

#include "LanguageTable.h"
#include "Log.h"

using Corvane::LogTag::None;

namespace Corvane {

namespace {

// Screens show the full year and the seconds whatever the locale's short
// forms leave out.
QString WithFullYear(QString format)
{
    // The check keeps a four-digit year from doubling: "dd/MM/yy" becomes "dd/MM/yyyy", but
    // "yyyy-MM-dd" would turn into "yyyyyyyy-MM-dd".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString WithSeconds(QString format)
{
    // The replacement is case-sensitive, so minutes ("mm") gain the seconds and months ("MM") do
    // not: "h:mm AP" becomes "h:mm:ss AP".
    if (!format.contains(QLatin1Char('s')))
        format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return format;
}

// A 12-hour format with a one-digit hour becomes a 24-hour one with a
// two-digit hour and no AM/PM marker.
QString To24Hour(QString format)
{
    const bool twelveHour = !format.contains(QLatin1String("hh")) && format.contains(QLatin1String("h:"))
                            && (format.contains(QLatin1String("AP")) || format.contains(QLatin1String("ap")));
    if (!twelveHour)
        return format;
    // A leading marker must go, with its space, before the hour is widened, since "AP hh:" would
    // no longer match: "AP h:mm:ss" becomes "h:mm:ss", then "hh:mm:ss".
    format.replace(QLatin1String("AP h:"), QLatin1String("h:"));
    format.replace(QLatin1String("h:"), QLatin1String("hh:"));
    format.replace(QLatin1String(":ss AP"), QLatin1String(":ss"));
    format.remove(QLatin1String("AP"));
    format.remove(QLatin1String("ap"));
    return format;
}

} // namespace

QLocaleManager::Formats QLocaleManager::DeriveFormats(const QString& shortDate, const QString& narrowDate,
                                                      const QString& shortDateTime, const QString& shortTime)
{
    Formats formats;
    formats.date = WithFullYear(shortDate);
    formats.shortDate = narrowDate;
    formats.dateTime = WithSeconds(WithFullYear(shortDateTime));
    // Needs the finished dateTime, because To24Hour() strips a trailing marker together with its
    // space only behind ":ss". "M/d/yy h:mm AP" is "M/d/yyyy h:mm:ss AP" by now and gives
    // "M/d/yyyy hh:mm:ss".
    formats.dateTime24h = To24Hour(formats.dateTime);
    formats.clock = WithSeconds(shortTime);
    return formats;
}

QLocaleManager::Formats QLocaleManager::DeriveFormats(const QLocale& locale)
{
    return DeriveFormats(locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::NarrowFormat),
                         locale.dateTimeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::ShortFormat));
}

QLocaleManager* QLocaleManager::getInstance()
{
    static QLocaleManager* instance = new QLocaleManager;
    return instance;
}

QLocaleManager::QLocaleManager(QObject* parent)
    : QObject(parent)
{
}

void QLocaleManager::setLocale(const QString& language)
{
    // An unknown name gives index -1, for which Row() returns nullptr; m_locale then stays and the
    // formats are derived from it again.
    if (const LanguageRow* row = LanguageTable::Row(LanguageTable::IndexOf(language)))
        m_locale = QLocale(row->language, row->country);
    m_formats = DeriveFormats(m_locale);
    CLOG_INFO(None, "QLocaleManager::setLocale() dateTime={}, dateTime24h={}, clock={}",
              m_formats.dateTime.toStdString(), m_formats.dateTime24h.toStdString(), m_formats.clock.toStdString());
}

QString QLocaleManager::getDate(const QDateTime& dateTime) const
{
    return m_locale.toString(dateTime, m_formats.date);
}

QString QLocaleManager::getShortDate(const QDateTime& dateTime) const
{
    return m_locale.toString(dateTime, m_formats.shortDate);
}

QString QLocaleManager::getDateFromMsec(qlonglong utcTimeMsec) const
{
    // fromMSecsSinceEpoch() yields local time, so the UTC count is shown in the system's time
    // zone.
    return getDate(QDateTime::fromMSecsSinceEpoch(utcTimeMsec));
}

QString QLocaleManager::getDateTime(const QDateTime& dateTime) const
{
    return m_locale.toString(dateTime, m_formats.dateTime);
}

QString QLocaleManager::getDateTimeFromMsec(qlonglong utcTimeMsec) const
{
    return getDateTime(QDateTime::fromMSecsSinceEpoch(utcTimeMsec));
}

QString QLocaleManager::getDateTimeFromSec(qlonglong utcTimeSec) const
{
    return getDateTime(QDateTime::fromSecsSinceEpoch(utcTimeSec));
}

QString QLocaleManager::getDateTime24h(const QDateTime& dateTime) const
{
    return m_locale.toString(dateTime, m_formats.dateTime24h);
}

QString QLocaleManager::getDateTime24h(qlonglong utcTimeMsec) const
{
    return getDateTime24h(QDateTime::fromMSecsSinceEpoch(utcTimeMsec));
}

QString QLocaleManager::getClock() const
{
    return m_locale.toString(QDateTime::currentDateTime(), m_formats.clock);
}

bool QLocaleManager::yearBeforeMonth() const
{
    const int year = m_formats.date.indexOf(QLatin1Char('y'), 0, Qt::CaseInsensitive);
    const int month = m_formats.date.indexOf(QLatin1Char('M'), 0, Qt::CaseInsensitive);
    // Compares positions in the derived date format: "yyyy-MM-dd" has the year at 0 and the month
    // at 5, so true; "dd/MM/yyyy" has them at 6 and 3, so false. Without a year, as before
    // setLocale(), the answer is false.
    return year >= 0 && (month < 0 || year < month);
}

QString QLocaleManager::getYearMonth(const QDateTime& dateTime) const
{
    return m_locale.toString(dateTime, yearBeforeMonth() ? QStringLiteral("yyyy MMM") : QStringLiteral("MMM yyyy"));
}

QString QLocaleManager::getMonth(const QDateTime& dateTime) const
{
    return m_locale.toString(dateTime, QStringLiteral("MMM"));
}

QString QLocaleManager::getYearMonthDay(const QDateTime& dateTime) const
{
    return m_locale.toString(dateTime,
                             yearBeforeMonth() ? QStringLiteral("yyyy MM dd") : QStringLiteral("MMM dd yyyy"));
}

QString QLocaleManager::getDayName(int i) const
{
    return m_locale.dayName(i, QLocale::ShortFormat);
}

} // namespace Corvane
