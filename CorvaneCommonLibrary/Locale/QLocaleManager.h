#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

namespace Corvane {

// Date and time texts in the conventions of the interface language. The
// start-up gives it the language once; every screen then formats through
// it. GUI thread only.
class QLocaleManager : public QObject
{
    Q_OBJECT

public:
    // The formats derived from one locale.
    struct Formats
    {
        QString date;         // short date, with a four-digit year
        QString shortDate;    // the locale's narrow date
        QString dateTime;     // short date-time, four-digit year, with seconds
        QString dateTime24h;  // dateTime without the AM/PM marker, two-digit hour
        QString clock;        // short time with seconds
    };
    // From the locale's own short date, narrow date, short date-time and
    // short time formats.
    static Formats DeriveFormats(const QString& shortDate, const QString& narrowDate,
                                 const QString& shortDateTime, const QString& shortTime);
    static Formats DeriveFormats(const QLocale& locale);

    // The process-wide instance, created on first use and kept to the end.
    static QLocaleManager* getInstance();

    explicit QLocaleManager(QObject* parent = nullptr);

    // Takes the locale of a language name of LanguageTable (any other name
    // keeps the current locale) and derives the formats from it.
    void setLocale(const QString& language);
    const QLocale& locale() const { return m_locale; }
    const Formats& formats() const { return m_formats; }

public slots:
    QString getDate(const QDateTime& dateTime) const;
    QString getShortDate(const QDateTime& dateTime) const;
    QString getDateFromMsec(qlonglong utcTimeMsec) const;
    QString getDateTime(const QDateTime& dateTime) const;
    QString getDateTimeFromMsec(qlonglong utcTimeMsec) const;
    QString getDateTimeFromSec(qlonglong utcTimeSec) const;
    QString getDateTime24h(const QDateTime& dateTime) const;
    QString getDateTime24h(qlonglong utcTimeMsec) const;
    QString getClock() const;
    QString getDateFormat() const { return m_formats.date; }
    // "yyyy MMM" where the date format puts the year before the month,
    // otherwise "MMM yyyy".
    QString getYearMonth(const QDateTime& dateTime) const;
    QString getMonth(const QDateTime& dateTime) const;
    // "yyyy MM dd" or "MMM dd yyyy" under the same rule as getYearMonth.
    QString getYearMonthDay(const QDateTime& dateTime) const;
    // Short day name, 1 Monday to 7 Sunday.
    QString getDayName(int i) const;

private:
    bool yearBeforeMonth() const;

    QLocale m_locale;
    Formats m_formats;
};

} // namespace Corvane
