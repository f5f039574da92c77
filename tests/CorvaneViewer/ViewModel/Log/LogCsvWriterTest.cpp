// The CSV fields of the log exports.

#include <LogCsvWriter.h>

#include <gtest/gtest.h>

namespace {

TEST(LogCsvWriterTest, FieldsAreQuotedAndGuarded)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"=1+2", "'=1+2"},
        {"+33 1", "'+33 1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=A1,B1", "\"'=A1,B1\""},
        {"-5", "-5"},
        {"x=1", "x=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Corvane::Viewer::CsvField(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

} // namespace
