#include "RtspSession/RtspMessageReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::Rtsp;

namespace {

// What the reader produced, as comparable text.
std::vector<std::string> Drain(RtspMessageReader& reader)
{
    std::vector<std::string> out;
    for (;;) {
        auto item = reader.Next();
        EXPECT_TRUE(reader.checkInvariants());
        if (item == RtspMessageReader::Item::None)
            break;
        if (item == RtspMessageReader::Item::Error) {
            out.push_back("error");
            break;
        }
        if (item == RtspMessageReader::Item::Reply) {
            const auto& r = reader.reply();
            out.push_back("reply " + std::to_string(r.status) + " cseq " + std::to_string(r.cseq) + " body "
                          + r.body);
        } else {
            const auto& f = reader.frame();
            out.push_back("frame " + std::to_string(f.channel) + " "
                          + std::string(reinterpret_cast<const char*>(f.data), f.size));
        }
    }
    return out;
}

std::vector<std::string> FeedSplit(const std::string& input, std::size_t at)
{
    RtspMessageReader reader;
    std::vector<std::string> out;
    auto push = [&](const std::string& part) {
        reader.Push(reinterpret_cast<const uint8_t*>(part.data()), part.size());
        EXPECT_TRUE(reader.checkInvariants());
        for (auto& s : Drain(reader))
            out.push_back(s);
    };
    push(input.substr(0, at));
    push(input.substr(at));
    EXPECT_EQ(reader.buffered(), 0u);
    return out;
}

std::string Frame(uint8_t channel, const std::string& payload)
{
    std::string f = "$";
    f += static_cast<char>(channel);
    f += static_cast<char>(payload.size() >> 8);
    f += static_cast<char>(payload.size() & 0xFF);
    return f + payload;
}

} // namespace

TEST(RtspMessageReader, SameResultWholeAndSplitAtEveryOffset)
{
    const std::string input = "RTSP/1.0 200 OK\r\nCSeq: 3\r\nContent-Length: 5\r\n\r\nhello"
                              + Frame(0, "rtp-payload") + Frame(1, "") + "RTSP/1.0 404 Not Found\r\nCSeq: 260\r\n"
                              "Content-Length: 4\r\n\r\nnope" + Frame(2, std::string(300, 'x'))
                              + "RTSP/1.0 200 OK\r\ncseq: 5\r\n\r\n";
    const std::vector<std::string> expected = {
        "reply 200 cseq 3 body hello", "frame 0 rtp-payload", "frame 1 ",
        // A non-200 reply's body is consumed too, not read as the next message.
        "reply 404 cseq 4 body nope", "frame 2 " + std::string(300, 'x'), "reply 200 cseq 5 body "};
    for (std::size_t at = 0; at <= input.size(); ++at)
        ASSERT_EQ(FeedSplit(input, at), expected) << "split at " << at;
}

TEST(RtspMessageReader, ByteByByte)
{
    const std::string input = Frame(7, "abc") + "RTSP/1.0 401 Unauthorized\r\nCSeq: 1\r\n\r\n";
    RtspMessageReader reader;
    std::vector<std::string> out;
    for (char c : input) {
        reader.Push(reinterpret_cast<const uint8_t*>(&c), 1);
        for (auto& s : Drain(reader))
            out.push_back(s);
    }
    EXPECT_EQ(out, (std::vector<std::string>{"frame 7 abc", "reply 401 cseq 1 body "}));
}

TEST(RtspMessageReader, BadInputEndsInError)
{
    struct Case {
        const char* name;
        std::string input;
    };
    const std::vector<Case> cases = {
        {"header without end beyond bound", "RTSP/1.0 200 OK\r\n" + std::string(70000, 'a')},
        {"body beyond bound", "RTSP/1.0 200 OK\r\nContent-Length: 999999999\r\n\r\n"},
        {"length not a number", "RTSP/1.0 200 OK\r\nContent-Length: 12x\r\n\r\n"},
        {"negative length", "RTSP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        RtspMessageReader reader;
        reader.Push(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size());
        EXPECT_EQ(reader.Next(), RtspMessageReader::Item::Error) << c.name;
        EXPECT_TRUE(reader.checkInvariants()) << c.name;
        EXPECT_FALSE(reader.error().empty()) << c.name;
    }
}

TEST(RtspMessageReader, OddRepliesStillRead)
{
    struct Case {
        std::string input;
        int status;
        bool hasCseq;
        uint8_t cseq;
    };
    const std::vector<Case> cases = {
        {"garbage line\r\n\r\n", 0, false, 1},               // no status line
        {"RTSP/1.0 abc OK\r\nCSeq: x\r\n\r\n", 0, false, 1},  // status and CSeq not numbers
        {"RTSP/1.0 200\r\nCSeq: 1\r\n\r\n", 0, true, 1},      // two pieces only: no status
        {"HTTP/1.0 200 OK\r\nCSeq: 511\r\n\r\n", 200, true, 255},
    };
    for (const auto& c : cases) {
        RtspMessageReader reader;
        reader.Push(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size());
        ASSERT_EQ(reader.Next(), RtspMessageReader::Item::Reply) << c.input;
        EXPECT_EQ(reader.reply().status, c.status) << c.input;
        EXPECT_EQ(reader.reply().hasCseq, c.hasCseq) << c.input;
        EXPECT_EQ(reader.reply().cseq, c.cseq) << c.input;
    }
}

TEST(RtspMessageReader, HeaderOnlyReplyLeavesBodyToTheStream)
{
    const std::string input = "HTTP/1.0 200 OK\r\nContent-Length: 32767\r\n\r\n" + Frame(0, "x");
    RtspMessageReader reader;
    reader.SetNextReplyHeaderOnly();
    reader.Push(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    EXPECT_EQ(Drain(reader), (std::vector<std::string>{"reply 200 cseq 1 body ", "frame 0 x"}));
}

TEST(ParseResponseHeader, Table)
{
    auto table = ParseResponseHeader("RTSP/1.0 401 Unauthorized\r\nCSeq:  7 \r\n"
                                     "WWW-Authenticate: Digest realm=\"a\"\r\nwww-authenticate: Digest realm=\"b\"\r\n"
                                     "no colon line\r\nSession: 12;timeout=60\r\n\r\nAfter: end\r\n");
    EXPECT_EQ(table.find("reply")->second, "401");
    EXPECT_EQ(table.find("cseq")->second, "7");
    EXPECT_EQ(table.count("www-authenticate"), 2u);
    EXPECT_EQ(table.find("session")->second, "12;timeout=60");
    EXPECT_EQ(table.count("after"), 0u);
}
