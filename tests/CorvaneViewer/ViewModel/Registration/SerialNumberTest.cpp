#include <SerialNumber.h>

#include <gtest/gtest.h>

using Corvane::Viewer::ConvertMacToSerial;

TEST(SerialNumber, FromMacAddressVectors)
{
    const struct {
        const char* mac;
        const char* serial;
    } cases[] = {
        {"0123456789AB", "ABC8DEF8GHI3JRS6"},
        {"0123456789ab", "ABC8DEF8GHI3JRS6"},
        {"000000000000", "AAA7AAABAAA5AAAF"},
        {"FFFFFFFFFFFF", "WWW6WWWEWWWEWWW3"},
        {"01:23:45:67:89:AB", ""},
        {"0123456789A", ""},
        {"0123456789ABC", ""},
        {"0123456789AG", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mac);
        EXPECT_EQ(ConvertMacToSerial(QString::fromLatin1(c.mac)), QString::fromLatin1(c.serial));
    }
    EXPECT_EQ(ConvertMacToSerial(QString()), QString());
}

// Every serial keeps four check digits, leading zeros included.
TEST(SerialNumber, CheckDigitsAreAlwaysFourHexDigits)
{
    for (int i = 0; i < 4096; ++i) {
        const QString mac = QStringLiteral("%1").arg(i, 12, 16, QChar('0'));
        const QString serial = ConvertMacToSerial(mac);
        ASSERT_EQ(serial.size(), 16);
        for (int p : {3, 7, 11, 15})
            ASSERT_TRUE(serial.at(p).isDigit() || (serial.at(p) >= 'A' && serial.at(p) <= 'F')) << serial.toStdString();
    }
}
