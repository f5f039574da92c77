#include "Masking/MaskingExportRange.h"
#include "Masking/MaskingTranscoder.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QString>
#include <QVariantList>

using Corvane::Media::MaskingExportRange;
using Corvane::Media::MaskingTranscoder;

namespace {

constexpr qint64 kFirst = 1709640000000;

TEST(MaskingExportRange, TimesAreReadAndShownToTheMillisecond)
{
    struct Case
    {
        const char* text;
        qint64 msec;
    };
    const Case cases[] = {
        {"0:00:02.500", 2500}, {"2.5", 2500},   {"2.05", 2050},     {"2.005", 2005},    {"3", 3000},
        {" 1:05.250 ", 65250}, {"1:02:03", 3723000}, {"90", 90000},  {"0:59.999", 59999}, {"", -1},
        {"1:60", -1},          {"1:5", -1},     {"2.5000", -1},     {"-1", -1},         {"1:2:3:4", -1},
        {"a.5", -1},           {"2.", -1},      {"1e3", -1},        {"99999999999", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskingExportRange::parse(QString::fromLatin1(c.text)), c.msec) << c.text;
    EXPECT_EQ(MaskingExportRange::format(0), QStringLiteral("0:00:00.000"));
    EXPECT_EQ(MaskingExportRange::format(3723045), QStringLiteral("1:02:03.045"));
    for (const qint64 msec : {qint64(0), qint64(999), qint64(61001), qint64(36000000)})
        EXPECT_EQ(MaskingExportRange::parse(MaskingExportRange::format(msec)), msec);
}

TEST(MaskingExportRange, StaysInsideTheFileWithTheStartBeforeTheEnd)
{
    MaskingExportRange range;
    QSignalSpy changed(&range, &MaskingExportRange::rangeChanged);
    EXPECT_FALSE(range.known());
    range.setSpan({kFirst, kFirst + 5960});
    ASSERT_TRUE(range.known());
    EXPECT_EQ(range.toText(), QStringLiteral("0:00:05.960"));
    EXPECT_EQ(range.fromText(), QStringLiteral("0:00:00.000"));

    EXPECT_TRUE(range.setToText(QStringLiteral("4.2")));
    EXPECT_TRUE(range.setFromText(QStringLiteral("2.25")));
    EXPECT_EQ(range.from(), 2250);
    EXPECT_EQ(range.to(), 4200);
    // Past the end, before the start, past the file: held.
    EXPECT_TRUE(range.setFromText(QStringLiteral("5")));
    EXPECT_EQ(range.from(), 4200);
    EXPECT_TRUE(range.setFromText(QStringLiteral("2.25")));
    EXPECT_TRUE(range.setToText(QStringLiteral("1")));
    EXPECT_EQ(range.to(), 2250);
    EXPECT_TRUE(range.setToText(QStringLiteral("9")));
    EXPECT_EQ(range.to(), 5960);
    // A text that is no time changes nothing, and the shown text comes back.
    const int before = changed.count();
    EXPECT_FALSE(range.setToText(QStringLiteral("soon")));
    EXPECT_EQ(range.to(), 5960);
    EXPECT_EQ(changed.count(), before + 1);

    // The job is given the first millisecond and an end it stops right
    // after: it writes on for its margin past the end it gets.
    EXPECT_TRUE(range.setToText(QStringLiteral("4.2")));
    EXPECT_EQ(range.exportStartTime(), kFirst + 2250);
    EXPECT_EQ(range.exportEndTime() + MaskingTranscoder::kStopTimeMarginMsec, kFirst + 4200 + 1);

    // The same span again keeps the range; another one, or none, starts over.
    range.setSpan({kFirst, kFirst + 5960});
    EXPECT_EQ(range.from(), 2250);
    range.setSpan({kFirst, kFirst + 8000});
    EXPECT_EQ(range.from(), 0);
    EXPECT_EQ(range.to(), 8000);
    range.setSpan({kFirst + 10, kFirst}); // a span that ends before it starts
    EXPECT_FALSE(range.known());
    EXPECT_EQ(range.length(), 0);
}

} // namespace
