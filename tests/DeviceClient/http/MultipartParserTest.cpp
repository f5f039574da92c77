/*
 * Feeds multipart streams to the parser and checks the chunks it hands back, its state and its
 * invariants. A table of inputs goes through whole, split in two at every offset and byte by byte,
 * and each run must give the same normalised result. Other tests use small size limits to drive
 * the parser into its failed state, or push a long stream in random pieces. Pushing and pulling
 * are separate steps: a push takes in bytes, and pulls repeat until no chunk is left.
 */
#include "MultipartParser.h"

#include <gtest/gtest.h>

#include <random>

using Corvane::Device::MultipartChunk;
using Corvane::Device::MultipartParser;

namespace {

// Joins every delivered body per content type change, so results of whole
// and split feeds compare equal however the text was batched; JSON
// documents stay one entry each.
std::vector<std::string> Normalise(const std::vector<MultipartChunk>& chunks)
{
    std::vector<std::string> out;
    std::string text;
    std::string textType;
    for (const auto& c : chunks) {
        if (c.contentType.find("json") != std::string::npos) {
            // Pending text goes out before the JSON document, which keeps the stream's order and
            // stops text on either side of a document from merging.
            if (!text.empty())
                out.push_back(std::exchange(text, {}));
            out.push_back(c.contentType + "|" + c.body);
            continue;
        }
        // An open entry holds at least its "|", so empty text means that none is open and the old
        // textType no longer counts.
        if (text.empty() || textType != c.contentType) {
            if (!text.empty())
                out.push_back(std::exchange(text, {}));
            textType = c.contentType;
            text = c.contentType + "|";
        }
        text += c.body;
    }
    if (!text.empty())
        out.push_back(text);
    return out;
}

// Cuts must ascend and stay within the input. For "--B\r\n" and the cut 3, the parser gets "--B",
// is drained, then gets "\r\n".
std::vector<MultipartChunk> Feed(MultipartParser& parser, const std::string& input,
                                 const std::vector<std::size_t>& cuts, bool finish)
{
    std::vector<MultipartChunk> out;
    std::size_t pos = 0;
    auto pullAll = [&] {
        MultipartChunk c;
        while (parser.pull(c)) {
            EXPECT_FALSE(c.body.empty());
            out.push_back(c);
        }
        EXPECT_TRUE(parser.checkInvariants());
    };
    for (std::size_t cut : cuts) {
        parser.push(std::string_view(input).substr(pos, cut - pos));
        pullAll();
        pos = cut;
    }
    // Pushes what follows the last cut, or the whole input when there are no cuts.
    parser.push(std::string_view(input).substr(pos));
    pullAll();
    if (finish) {
        // Ending the stream can release one more chunk, such as a last line "B=2" without a line
        // end, so the parser is drained again.
        parser.finish();
        pullAll();
    }
    return out;
}

struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> expected; // Normalise() form
};

const std::string B = "--B\r\n";

std::vector<Case> Cases()
{
    // The expected bodies fix several rules: text lines end in CR LF even if they came with a bare
    // line feed, blank lines add nothing, and a part without headers keeps the previous part's
    // type, or text/plain if there was none.
    return {
        {"one text part", B + "Content-Type: text/plain\r\n\r\nChannel.0.MotionDetection=True\r\n\r\n",
         {"text/plain|Channel.0.MotionDetection=True\r\n"}},
        {"json switches the type for later parts",
         B + "Content-Type: application/json\r\n\r\n{\"a\":1}\r\n\r\n" + B + "\r\n{\"b\":\"}{\"}\r\n",
         {"application/json|{\"a\":1}", "application/json|{\"b\":\"}{\"}"}},
        {"two json documents in one part stay apart", B + "Content-Type: application/json\r\n\r\n{\"a\":[1,2]}{\"b\":2}\r\n",
         {"application/json|{\"a\":[1,2]}", "application/json|{\"b\":2}"}},
        {"pretty json spans lines", B + "Content-Type: application/json\r\n\r\n{\r\n    \"a\": \"x\\\"y\"\r\n}\r\n",
         {"application/json|{\r\n    \"a\": \"x\\\"y\"\r\n}"}},
        {"part Content-Length is not delivered as text",
         B + "Content-Type: text/plain\r\nContent-Length: 10\r\n\r\nA=1\r\nB=2\r\n" + B,
         {"text/plain|A=1\r\nB=2\r\n"}},
        {"closing boundary ends the stream", B + "\r\nA=1\r\n--B--\r\nEpilogue=1\r\n", {"text/plain|A=1\r\n"}},
        {"boundary prefix of a longer word is text", B + "\r\n--BX=1\r\n", {"text/plain|--BX=1\r\n"}},
        {"quirk: no blank line after the headers", B + "Content-Type: text/plain\r\nA=1\r\n", {"text/plain|A=1\r\n"}},
        {"quirk: lines before any boundary", "A=1\r\nB=2\r\n", {"text/plain|A=1\r\nB=2\r\n"}},
        {"bare line feeds", "--B\nContent-Type: text/plain\n\nA=1\n", {"text/plain|A=1\r\n"}},
        {"truncated json is dropped at the boundary",
         B + "Content-Type: application/json\r\n\r\n{\"a\":\r\n" + B + "\r\n{\"b\":1}\r\n",
         {"application/json|{\"b\":1}"}},
        {"last line without CR LF at the end of the body", B + "\r\nA=1\r\nB=2", {"text/plain|A=1\r\nB=2\r\n"}},
    };
}

} // namespace

TEST(MultipartParserTest, SameResultWholeAndSplitAtEveryOffset)
{
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        MultipartParser whole("B");
        EXPECT_EQ(Normalise(Feed(whole, c.input, {}, true)), c.expected);
        // Starting at 1 and stopping before the size leaves both pieces non-empty. Each cut needs
        // a new parser, because the content type carries over between parts.
        for (std::size_t cut = 1; cut < c.input.size(); ++cut) {
            MultipartParser split("B");
            ASSERT_EQ(Normalise(Feed(split, c.input, {cut}, true)), c.expected) << "cut at " << cut;
        }
        MultipartParser bytes("B");
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < c.input.size(); ++i)
            everyByte.push_back(i);
        EXPECT_EQ(Normalise(Feed(bytes, c.input, everyByte, true)), c.expected);
    }
}

TEST(MultipartParserTest, IncompleteLineWaitsForMoreBytes)
{
    MultipartParser parser("B");
    parser.push(B + "\r\nChannel.0.Motion");
    MultipartChunk c;
    // Nothing is delivered while the line lacks its end, so a caller never sees half a setting.
    EXPECT_FALSE(parser.pull(c));
    parser.push("Detection=True\r\n");
    ASSERT_TRUE(parser.pull(c));
    EXPECT_EQ(c.body, "Channel.0.MotionDetection=True\r\n");
    EXPECT_TRUE(parser.checkInvariants());
}

TEST(MultipartParserTest, OversizedLineOrPartFailsAndHoldsNothing)
{
    MultipartParser line("B", 64);
    // The 100 bytes have no line end yet, so the limit of 64 must also apply to a line still being
    // collected.
    EXPECT_FALSE(line.push(B + "\r\n" + std::string(100, 'x')));
    EXPECT_EQ(line.state(), MultipartParser::State::Failed);
    EXPECT_TRUE(line.checkInvariants());

    MultipartParser part("B", 64);
    // The declared length alone exceeds the limit, so the push fails before any body byte arrives.
    EXPECT_FALSE(part.push(B + "Content-Length: 1000\r\n\r\n"));
    EXPECT_TRUE(part.checkInvariants());

    MultipartParser json("B", 64);
    json.push(B + "Content-Type: application/json\r\n\r\n{\r\n");
    // Each line is 18 bytes, well under 64, so it is the unclosed document's growing total that
    // must fail: 3 bytes plus four lines make 75.
    for (int i = 0; i < 10 && json.state() != MultipartParser::State::Failed; ++i)
        json.push("\"k\": 1234567890,\r\n");
    EXPECT_EQ(json.state(), MultipartParser::State::Failed);
    EXPECT_TRUE(json.checkInvariants());
}

TEST(MultipartParserTest, LongStreamMemoryStaysBoundedAndResetStartsClean)
{
    MultipartParser parser("B", 4096);
    std::mt19937 rng(7);
    std::size_t lines = 0;
    std::string pending;
    // Each part takes 42 to 45 bytes, so the stream passes 200,000 bytes, far beyond the parser's
    // limit of 4096.
    for (int part = 0; part < 5000; ++part)
        pending += B + "Content-Type: text/plain\r\n\r\nSeq=" + std::to_string(part) + "\r\n\r\n";
    std::size_t pos = 0;
    MultipartChunk c;
    while (pos < pending.size()) {
        const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 300)(rng);
        // substr shortens the last piece, while pos may run past the end and so stop the loop.
        ASSERT_TRUE(parser.push(std::string_view(pending).substr(pos, n)));
        pos += n;
        while (parser.pull(c))
            lines += static_cast<std::size_t>(std::count(c.body.begin(), c.body.end(), '\n'));
        ASSERT_TRUE(parser.checkInvariants());
    }
    // One line feed per Seq line; the blank line after it is not delivered.
    EXPECT_EQ(lines, 5000u);

    // Leaves an unfinished line in the parser, which would show up before "New=1" if reset kept
    // it.
    parser.push("Half=li");
    parser.reset("C");
    parser.push("--C\r\n\r\nNew=1\r\n");
    ASSERT_TRUE(parser.pull(c));
    EXPECT_EQ(c.body, "New=1\r\n");
}

TEST(MultipartParserTest, BoundaryFromContentType)
{
    // Covers spaces around the value, quotes, a following parameter, and a missing boundary, which
    // gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"multipart/x-mixed-replace; boundary= SampleBoundary ", "SampleBoundary"},
        {"multipart/x-mixed-replace;boundary=\"quoted\"", "quoted"},
        {"multipart/mixed; boundary=abc; charset=utf-8", "abc"},
        {"multipart/mixed", ""},
    };
    for (const auto& [contentType, boundary] : cases)
        EXPECT_EQ(MultipartParser::BoundaryFromContentType(contentType), boundary) << contentType;
}

TEST(MultipartParserTest, NoDeliveryPassesThePartLimit)
{
    // Found by fuzzing: a line filling the limit plus its CR LF, and a JSON
    // document closed on the line that took it over the limit.
    const std::string inputs[] = {
        B + "\r\n" + std::string(15, 'x') + "\r\n",
        B + "Content-Type: application/json\r\n\r\n{\"a\":\"0123456789abcdef\"}\r\n",
    };
    for (const auto& input : inputs) {
        // With a limit of 16, fifteen x's would fit, but the CR LF makes the body 17 bytes.
        MultipartParser parser("B", 16);
        parser.push(input);
        MultipartChunk c;
        EXPECT_FALSE(parser.pull(c)) << c.body;
        EXPECT_EQ(parser.state(), MultipartParser::State::Failed);
        EXPECT_TRUE(parser.checkInvariants());
    }
}
