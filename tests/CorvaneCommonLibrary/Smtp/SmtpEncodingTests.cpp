#include "Smtp/EmailAddress.h"
#include "Smtp/MimeMessage.h"
#include "Smtp/SmtpEncoding.h"
#include "Smtp/SmtpReplyReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Corvane;

TEST(SmtpEncodingTest, DotStuffAndLineEnds)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {".a\r\n", "..a\r\n"},
        {"x\r\n.\r\n.y\r\n", "x\r\n..\r\n..y\r\n"},
        {"x\r\nno.dot\r\n", "x\r\nno.dot\r\n"},
        {"unterminated", "unterminated\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmtpEncoding::DotStuff(c.in).toStdString(), c.out) << c.in;

    EXPECT_EQ(SmtpEncoding::NormalizeLineEnds("a\nb\rc\r\nd\n\n").toStdString(), "a\r\nb\r\nc\r\nd\r\n\r\n");
}

TEST(SmtpEncodingTest, HeaderTextNeverBreaksTheHeaderBlock)
{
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
            if (i + 1 < lines.size())
                EXPECT_TRUE(lines[i].endsWith('\r')) << encoded.toStdString();
            if (i > 0)
                EXPECT_TRUE(lines[i].startsWith(' ')) << encoded.toStdString();
            EXPECT_LE(lines[i].size(), 998);
        }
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
    message.addPart(MimeText("short ascii\n.dot line"));
    const QByteArray plain = message.toString();
    EXPECT_TRUE(plain.contains("Content-Transfer-Encoding: 7bit")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("short ascii\r\n.dot line"));

    MimeMessage longMessage;
    longMessage.addPart(MimeText(QString(2000, QLatin1Char('y'))));
    EXPECT_TRUE(longMessage.toString().contains("Content-Transfer-Encoding: base64"));
}

std::vector<SmtpReply> ReadAll(SmtpReplyReader& reader, const std::string& bytes, std::size_t split)
{
    std::vector<SmtpReply> out;
    reader.push(bytes.data(), split);
    EXPECT_TRUE(reader.checkInvariants());
    reader.push(bytes.data() + split, bytes.size() - split);
    EXPECT_TRUE(reader.checkInvariants());
    SmtpReply reply;
    while (reader.pull(reply))
        out.push_back(reply);
    return out;
}

TEST(SmtpReplyReaderTest, SameRepliesWhereverTheStreamIsSplit)
{
    const std::string stream = "220 peer ready\r\n250-peer\r\n250-AUTH PLAIN LOGIN\r\n250 STARTTLS\r\n354\r\n"
                               "535 5.7.8 nope\n";
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        SmtpReplyReader reader;
        const auto replies = ReadAll(reader, stream, split);
        ASSERT_EQ(replies.size(), 4u) << split;
        EXPECT_EQ(replies[0].code, 220);
        EXPECT_EQ(replies[1].code, 250);
        EXPECT_EQ(replies[1].lines, (std::vector<std::string>{"peer", "AUTH PLAIN LOGIN", "STARTTLS"}));
        EXPECT_EQ(replies[2].code, 354);
        EXPECT_EQ(replies[3].lines.front(), "5.7.8 nope");
        EXPECT_EQ(reader.state(), SmtpReplyReader::State::Idle);
    }
}

TEST(SmtpReplyReaderTest, MalformedStreamsFailForGood)
{
    const std::string cases[] = {
        "hello\r\n",
        "25\r\n",
        "250x\r\n",
        "250-a\r\n251 b\r\n",
        "150 not an SMTP code\r\n",
        std::string(SmtpReplyReader::kMaxLine + 10, '2'),
    };
    for (const std::string& c : cases) {
        SmtpReplyReader reader;
        reader.push(c.data(), c.size());
        EXPECT_TRUE(reader.failed()) << c.substr(0, 40);
        EXPECT_TRUE(reader.checkInvariants());
        SmtpReply reply;
        EXPECT_FALSE(reader.pull(reply));
        reader.push("250 ok\r\n", 8);
        EXPECT_FALSE(reader.pull(reply));
    }
}

} // namespace
