// A long event-status stream read through the multipart parser and handed to
// a dispatcher must give the same events, in the same order, however the
// bytes were split on the way. The one difference a split may make: the
// device time of a name=value line lasts for its own delivery, so a line cut
// off from its part's time line carries no device time.
#include "EventRecorder.h"
#include "EventStatusDispatcher.h"
#include "MultipartParser.h"
#include "SchemaBasedEventStatusDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace Corvane::Device;
using EventStatusTest::Recorder;
using Lines = std::vector<std::string>;

namespace {

const char* const Boundary = "SampleBoundary";

// Each body gets a boundary line, a Content-Type header and an empty line before it. The closing
// boundary, with "--" on both sides, ends the last part.
std::string Stream(const std::vector<std::string>& bodies, const char* contentType)
{
    std::string stream;
    for (const auto& body : bodies)
        stream += std::string("--") + Boundary + "\r\nContent-Type: " + contentType + "\r\n\r\n" + body + "\r\n";
    return stream + "--" + Boundary + "--\r\n";
}

// Joins parser and dispatcher for one stream. The recorder's handlers point into this object, so
// it must not be copied or moved once built.
template <typename Dispatcher>
struct Reader {
    Reader() { recorder.Attach(dispatcher); }

    // Drains the parser after each push, so the effect of a cut shows in the deliveries. A failed
    // ASSERT leaves only Push, not the test that called it.
    void Push(std::string_view bytes)
    {
        ASSERT_TRUE(parser.push(bytes));
        ASSERT_TRUE(parser.checkInvariants());
        MultipartChunk chunk;
        while (parser.pull(chunk))
            dispatcher.Dispatch(chunk.body);
    }

    Dispatcher dispatcher{"[test] "};
    MultipartParser parser{Boundary};
    Recorder recorder;
};

// Events of the stream pushed in pieces cut at the given offsets.
template <typename Dispatcher>
Lines ReadSplit(const std::string& stream, std::vector<std::size_t> cuts)
{
    Reader<Dispatcher> reader;
    std::size_t from = 0;
    // The end of the stream is the last cut: with cuts {4}, a stream of 10 bytes goes in as bytes
    // 0-3 and 4-9, and with no cuts in one push. Cuts must ascend, since cut - from is unsigned.
    cuts.push_back(stream.size());
    for (std::size_t cut : cuts) {
        reader.Push(std::string_view(stream).substr(from, cut - from));
        from = cut;
    }
    // No pull follows finish, so the expected events must already have come out of the pushes.
    reader.parser.finish();
    EXPECT_EQ(reader.recorder.problems, Lines{});
    return reader.recorder.lines;
}

// Events of each body handed over as its own delivery.
template <typename Dispatcher>
Lines ReadParts(const std::vector<std::string>& bodies)
{
    // One dispatcher takes all bodies, so start/end state runs on from part to part as it does in
    // the stream.
    Dispatcher dispatcher("[test] ");
    Recorder recorder;
    recorder.Attach(dispatcher);
    // The added line end matches the one that Stream puts between a body and the next boundary.
    for (const auto& body : bodies)
        dispatcher.Dispatch(body + "\r\n");
    return recorder.lines;
}

std::string WithoutTime(const std::string& line)
{
    // Describe writes the time last, so the search runs from the end and an earlier " t=" inside a
    // value is not cut at.
    const auto at = line.rfind(" t=");
    return at == std::string::npos ? line : line.substr(0, at);
}

// Equal, except that with timeMayDrop an event may lack its device time.
testing::AssertionResult SameEvents(const Lines& got, const Lines& expected, bool timeMayDrop)
{
    // Besides catching lost or extra events, this keeps expected[i] in range in the loop below.
    if (got.size() != expected.size())
        return testing::AssertionFailure() << got.size() << " events instead of " << expected.size();
    // The allowance goes one way: an event may lack its time, but a wrong or an added time still
    // fails.
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i] && !(timeMayDrop && got[i] == WithoutTime(expected[i])))
            return testing::AssertionFailure() << "event " << i << ": " << got[i] << " instead of " << expected[i];
    return testing::AssertionSuccess();
}

// Compares the deliveries of whole bodies with the stream read in one piece, then in two pieces
// for every cut, then in many random pieces. minEvents keeps two empty lists from passing as
// equal.
template <typename Dispatcher>
void CheckEverySplit(const std::vector<std::string>& bodies, const char* contentType, std::size_t minEvents,
                     bool timeMayDrop = false)
{
    EventStatusTest::QuietLog quiet;
    const std::string stream = Stream(bodies, contentType);
    const Lines expected = ReadParts<Dispatcher>(bodies);
    ASSERT_GE(expected.size(), minEvents);
    // No time may drop here, so a time missing later is due to the cut alone.
    ASSERT_EQ(ReadSplit<Dispatcher>(stream, {}), expected);
    std::size_t timesDropped = 0;
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        const Lines got = ReadSplit<Dispatcher>(stream, {cut});
        ASSERT_TRUE(SameEvents(got, expected, timeMayDrop)) << "cut at " << cut;
        // SameEvents has passed, so a remaining difference can only be a dropped time; the
        // comparison adds 1 for such a cut.
        timesDropped += got != expected;
    }
    if (timeMayDrop) {
        EXPECT_GT(timesDropped, 0u) << "some cut separates a line from its part's time line";
    }
    // The seed is fixed and the C++ standard defines the output of mt19937, so a failing round
    // number can be run again with the same cuts.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::size_t> cuts;
        // Pieces are 1 to 40 bytes long. The offset always grows, which gives ReadSplit its
        // ascending cuts, and it stops short of the end, which ReadSplit adds itself.
        for (std::size_t at = 0;;) {
            at += 1 + random() % 40;
            if (at >= stream.size())
                break;
            cuts.push_back(at);
        }
        ASSERT_TRUE(SameEvents(ReadSplit<Dispatcher>(stream, cuts), expected, timeMayDrop)) << "round " << round;
    }
}

} // namespace

TEST(EventStreamSplit, NameValueStream)
{
    const std::vector<std::string> bodies = {
        "Timestamp=2024-03-05T10:20:30Z\r\nChannel.0.Videoloss=False\r\nChannel.1.MotionDetection=False",
        "Timestamp=2024-03-05T10:20:31Z\r\nChannel.0.Videoloss=True\r\nSystemEvent.HDDFail.0=True",
        "Timestamp=2024-03-05T10:20:32+09:00\r\nAlarmOutput.1=True\r\nAlarmInput.0=True\r\nChannel.1.SDFail=True",
        "Timestamp=2024-03-05T10:20:33Z\r\nChannel.0.Videoloss=False\r\n"
        "Channel.2.ObjectDetection.Detail.Person.Count.2=True",
        "Timestamp=2024-03-05T10:20:34Z\r\nChangedConfigURI=media.cgi?msubmenu=videoprofile\r\nFoo.Bar=True",
        "Timestamp=2024-03-05T10:20:35Z\r\nChannel.3.MotionDetection.RegionID.4=True\r\n"
        "Channel.3.Tracking=True\r\nChannel.3.Tracking=False",
    };
    // By the rules of the dispatcher's own tests the six bodies give 1, 3, 5, 2, 1 and 3 lines, 15
    // in all; 12 is a lower bound.
    CheckEverySplit<EventStatusDispatcher>(bodies, "text/plain", 12, true);
}

TEST(EventStreamSplit, JsonStream)
{
    // One body spans several lines, and one has escaped quotes and braces inside a string, which
    // must not be taken for the document's structure at any cut.
    const std::vector<std::string> bodies = {
        "{\r\n  \"EventStatus\": [\r\n    {\"EventName\": \"MotionDetection\", \"Time\": \"2024-03-05T10:20:30Z\",\r\n"
        "     \"Source\": {\"Channel\": 0, \"RegionID\": 2}, \"Data\": {\"State\": true}}\r\n  ]\r\n}",
        R"({"EventStatus":[{"EventName":"AlarmOutput","Time":"2024-03-05T10:20:31Z","Source":{"Channel":1},)"
        R"("Data":{"State":true}},{"EventName":"AlarmInput","Time":"2024-03-05T19:20:32+09:00",)"
        R"("Source":{"Channel":0},"Data":{"State":false}}]})",
        R"({"EventStatus":[{"EventName":"Videoloss","Time":"2024-03-05T10:20:33Z","Source":{"Channel":2},)"
        R"("Data":{"State":false}},{"EventName":"ConfigChange","Time":"2024-03-05T10:20:33Z",)"
        R"("Source":{"ChangedConfigURI":"media.cgi?msubmenu=videoprofile"}}]})",
        R"({"EventStatus":[{"EventName":"ObjectDetection","Time":"2024-03-05T10:20:34Z","Source":{"Channel":3},)"
        R"("Data":{"State":false,"ObjectType":"Vehicle, \"big\" {one}"}}]})",
        R"({"EventStatus":[{"EventName":"SDFull","Time":"2024-03-05T10:20:35Z","Source":{"Channel":0},)"
        R"("Data":{"State":true}}]})",
    };
    // Each element carries its own Time, so no time may drop and every split must give identical
    // lines. The bodies give 8 lines, one above the minimum.
    CheckEverySplit<SchemaBasedEventStatusDispatcher>(bodies, "application/json", 7);
}
