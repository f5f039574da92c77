/*
 * Checks how full date and time patterns are derived from a locale's short ones, and how dates
 * then look in several languages. The first test hands DeriveFormats plain strings, so it does not
 * depend on Qt's locale data. The second goes through setLocale and does depend on it.
 */
#include "Locale/QLocaleManager.h"

#include <gtest/gtest.h>

using Corvane::QLocaleManager;

namespace {

TEST(QLocaleManager, FormatsShowFullYearsSecondsAndA24HourClock)
{
    struct Case
    {
        const char* shortDate;
        const char* shortDateTime;
        const char* shortTime;
        const char* date;
        const char* dateTime;
        const char* dateTime24h;
        const char* clock;
    };
    // In the first row "M/d/yy h:mm AP" gains a four-digit year and seconds: "M/d/yyyy h:mm:ss
    // AP". The 24-hour form then drops the marker and pads the hour: "M/d/yyyy hh:mm:ss". The
    // second row does the same with the marker in front of the hour.
    const Case cases[] = {
        {"M/d/yy", "M/d/yy h:mm AP", "h:mm AP", "M/d/yyyy", "M/d/yyyy h:mm:ss AP", "M/d/yyyy hh:mm:ss",
         "h:mm:ss AP"},
        {"yy. M. d.", "yy. M. d. AP h:mm", "AP h:mm", "yyyy. M. d.", "yyyy. M. d. AP h:mm:ss",
         "yyyy. M. d. hh:mm:ss", "AP h:mm:ss"},
        // Only the upper-case marker takes its space with it.
        {"d/M/yy", "d/M/yy h:mm ap", "h:mm ap", "d/M/yyyy", "d/M/yyyy h:mm:ss ap", "d/M/yyyy hh:mm:ss ",
         "h:mm:ss ap"},
        // Already four-digit years, seconds and a 24-hour clock.
        {"dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", "HH:mm", "dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm:ss",
         "HH:mm:ss"},
        {"dd.MM.yy", "dd.MM.yy hh:mm AP", "hh:mm AP", "dd.MM.yyyy", "dd.MM.yyyy hh:mm:ss AP",
         "dd.MM.yyyy hh:mm:ss AP", "hh:mm:ss AP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortDateTime);
        // "narrow" is no real pattern; it shows that the second argument reaches shortDate
        // unchanged.
        const auto formats = QLocaleManager::DeriveFormats(c.shortDate, "narrow", c.shortDateTime, c.shortTime);
        EXPECT_EQ(formats.date.toStdString(), c.date);
        EXPECT_EQ(formats.shortDate.toStdString(), "narrow");
        EXPECT_EQ(formats.dateTime.toStdString(), c.dateTime);
        EXPECT_EQ(formats.dateTime24h.toStdString(), c.dateTime24h);
        EXPECT_EQ(formats.clock.toStdString(), c.clock);
    }
}

TEST(QLocaleManager, LanguagesFormatInTheirOwnConventions)
{
    // An afternoon hour tells 14 from 2 PM, the single digits show padding, and day 5 in month 3
    // shows which comes first.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Case
    {
        const char* language;
        const char* dateTime;
        const char* dateTime24h;
        const char* yearMonthDay;
    };
    // The UK pattern is already a 24-hour one, so both of its results agree. Korean puts its
    // marker, given as UTF-8 bytes, before the hour.
    const Case cases[] = {
        {"English-USA", "3/5/2024 2:07:09 PM", "3/5/2024 14:07:09", "Mar 05 2024"},
        {"English-UK", "05/03/2024 14:07:09", "05/03/2024 14:07:09", "Mar 05 2024"},
        {"Korean", "2024. 3. 5. \xec\x98\xa4\xed\x9b\x84 2:07:09", "2024. 3. 5. 14:07:09", "2024 03 05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // A new manager per language, so that a setLocale without effect cannot pass on the
        // previous language's state.
        QLocaleManager manager;
        manager.setLocale(c.language);
        EXPECT_EQ(manager.getDateTime(when).toStdString(), c.dateTime);
        EXPECT_EQ(manager.getDateTime24h(when).toStdString(), c.dateTime24h);
        EXPECT_EQ(manager.getYearMonthDay(when).toStdString(), c.yearMonthDay);
    }

    QLocaleManager manager;
    manager.setLocale("English-USA");
    EXPECT_EQ(manager.getYearMonth(when), "Mar 2024");
    EXPECT_EQ(manager.getMonth(when), "Mar");
    EXPECT_EQ(manager.getDayName(1), "Mon");
    EXPECT_EQ(manager.getDateFormat(), "M/d/yyyy");
    // A name outside the list keeps the locale.
    manager.setLocale("Klingon");
    // Still the country of the "English-USA" set above, so this check depends on that earlier
    // call.
    EXPECT_EQ(manager.locale().country(), QLocale::UnitedStates);
    manager.setLocale("Korean");
    EXPECT_EQ(manager.getYearMonth(when), QString::fromUtf8("2024 3\xec\x9b\x94"));
}

} // namespace
