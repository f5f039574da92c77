/*
 * Checks what text turns into before it is sent over SMTP: line ends, header values, mailbox
 * addresses and the body encoding of a whole message. The first three tests give strings to one
 * function or class each and judge the result; the last builds MimeMessage objects and searches
 * their serialized bytes. No state is shared, so the tests can run in any order.
 */
#include "Smtp/EmailAddress.h"
#include "Smtp/MimeMessage.h"
#include "Smtp/SmtpEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Corvane;

TEST(SmtpEncodingTest, LineEndsBecomeCrlf)
{
    // The existing CRLF after c is not doubled, while the two line feeds after d stay two line
    // ends.
    EXPECT_EQ(SmtpEncoding::NormalizeLineEnds("a\nb\rc\r\nd\n\n").toStdString(), "a\r\nb\r\nc\r\nd\r\n\r\n");
}

TEST(SmtpEncodingTest, HeaderTextNeverBreaksTheHeaderBlock)
{
    // The text shaped like an encoded word is plain ASCII, yet a mail reader would decode it if it
    // went out unencoded.
    const QString cases[] = {
        QStringLiteral("Motion"),
        QString::fromUtf8("Bewegung erkannt – Kamera 3 äöü"),
        QString::fromUtf8("움직임 감지 이벤트가 발생했습니다 움직임 감지 이벤트가 발생했습니다"),
        QStringLiteral("Injected\r\nBcc: victim@example.org"),
        QStringLiteral("looks =?utf-8?B?encoded?="),
        QString(1200, QLatin1Char('x')),
    };
    for (const QString& text : cases) {
        const QByteArray encoded = SmtpEncoding::EncodeHeaderText(text);
        // Every line break is a fold (CRLF followed by a space).
        const QList<QByteArray> lines = encoded.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i + 1 < lines.size()) {
                EXPECT_TRUE(lines[i].endsWith('\r')) << encoded.toStdString();
            }
            if (i > 0) {
                EXPECT_TRUE(lines[i].startsWith(' ')) << encoded.toStdString();
            }
            // SMTP allows 998 bytes before the CRLF. Splitting at the line feed leaves the
            // carriage return on folded lines, so they are held to 997.
            EXPECT_LE(lines[i].size(), 998);
        }
        // Each line feed was shown above to follow a carriage return, so equal counts rule out a
        // lone carriage return.
        EXPECT_EQ(encoded.count('\r'), encoded.count('\n'));
        if (text == QStringLiteral("Motion"))
            EXPECT_EQ(encoded, "Motion");
        else
            EXPECT_TRUE(encoded.startsWith("=?utf-8?B?")) << encoded.toStdString();
    }
}

TEST(SmtpEncodingTest, AddressesThatCouldBreakACommandAreInvalid)
{
    struct Case { const char* address; bool valid; };
    const Case cases[] = {
        {"user@example.org", true},  {"", false},
        {"user", false},             {"a b@example.org", false},
        {"a@example.org>\r\nRCPT TO:<b@example.org", false},
        {"<a@example.org>", false},  {"a@example.org,b@example.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmailAddress(QString::fromUtf8(c.address)).isValid(), c.valid) << c.address;
}

TEST(SmtpEncodingTest, MessageUsesBase64ForLongOrNonAsciiText)
{
    MimeMessage message;
    message.setSender(EmailAddress("a@example.org", "A"));
    message.addRecipient(EmailAddress("b@example.org", "b@example.org"));
    message.setSubject("s");
    // The leading dot must come out single: the message text carries no SMTP dot doubling.
    message.addPart(MimeText("short ascii\n.dot line"));
    const QByteArray plain = message.toString();
    EXPECT_TRUE(plain.contains("Content-Transfer-Encoding: 7bit")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("short ascii\r\n.dot line"));

    MimeMessage longMessage;
    longMessage.addPart(MimeText(QString(2000, QLatin1Char('y'))));
    EXPECT_TRUE(longMessage.toString().contains("Content-Transfer-Encoding: base64"));
}

} // namespace
