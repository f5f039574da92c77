/*
 * Checks how a media session turns the frames that pass through it into audit entries with a start
 * and an end time. A test opens the session, feeds frames to the wrapped handler as a stream
 * would, and ends the session. Frames come out again in a list of forwarded ones, while the time
 * span goes to the log manager. Reading the entries closes the manager, so that is the last step
 * of each test.
 */
#include "LogTestSupport.h"

#include <LogManagerAuditRecords.h>
#include <MediaSession.h>

#include <Media/AudioSourceFrame.h>
#include <Media/VideoSourceFrame.h>

#include <gtest/gtest.h>

#include <vector>

using namespace Corvane;
using namespace Corvane::Core;
using namespace std::chrono_literals;
using CorvaneTest::CompactJson;
using CorvaneTest::LogManagerHarness;

namespace {

// 10:00 UTC in milliseconds; the other times of day in these tests are counted from it.
constexpr std::int64_t TenOClock = 1700042400000;

// One zero byte is payload enough: the tests depend only on the kind of frame and its timestamp.
std::shared_ptr<Media::MediaSourceFrameBase> Video(std::int64_t time)
{
    const std::uint8_t payload[1] = {0};
    auto frame = std::make_shared<Media::VideoSourceFrame>(payload, 1);
    frame->timestampMsec = time;
    return frame;
}

std::shared_ptr<Media::MediaSourceFrameBase> Audio(std::int64_t time)
{
    const std::uint8_t payload[1] = {0};
    auto frame = std::make_shared<Media::AudioSourceFrame>(payload, 1);
    frame->timestampMsec = time;
    return frame;
}

struct MediaFixture : ::testing::Test
{
    MediaFixture()
    {
        // The database is opened before a session exists that could write to it.
        EXPECT_TRUE(h.manager->OpenDatabase());
        session = std::make_shared<MediaSession>(h.manager, "sess", "alice", "127.0.0.1");
    }

    // Opens the session and returns the handler the stream would call.
    Media::MediaSourceFrameHandler Open(int streamType, std::uint32_t track = 0)
    {
        // Open comes before WrapFrameHandler, and its callback records what the session lets
        // through.
        session->Open(streamType, track, "dev", "1", [this](const auto& frame) { forwarded.push_back(frame); });
        return session->WrapFrameHandler();
    }

    // The audit entries written, as "action detail", oldest first.
    std::vector<std::string> Written()
    {
        // Closing writes out the entries still waiting in the manager, so a session has to be
        // closed or dropped before this call.
        h.manager->Close();
        std::vector<std::string> rows;
        for (const auto& log : h.ReadAuditTable()) {
            EXPECT_EQ(log.sessionID, "sess");
            EXPECT_EQ(log.itemID, "1");
            EXPECT_EQ(log.parentID, "dev");
            rows.push_back(log.actionType + " " + CompactJson(log.action));
        }
        return rows;
    }

    // Leaves the JSON object open on purpose: live entries add only "}", playback entries add the
    // trackID first.
    static std::string Span(std::int64_t start, std::int64_t end)
    {
        return R"({"startUtcTimeMsec":)" + std::to_string(start) + R"(,"endUtcTimeMsec":)" + std::to_string(end);
    }

    // An hour between flushes leaves the writing to Close. The harness is declared before the
    // session and so is destroyed after it.
    LogManagerHarness h{1h};
    std::shared_ptr<MediaSession> session;
    std::vector<std::shared_ptr<Media::MediaSourceFrameBase>> forwarded;
};

} // namespace

TEST_F(MediaFixture, LiveStreamWritesOneEntryAtCloseWithTheVideoSpan)
{
    auto handler = Open(1);
    handler(Video(TenOClock));
    handler(Audio(TenOClock - 100000)); // audio never moves the span
    handler(Video(TenOClock + 300000));
    // Older than the frame before it, so the end stays at the latest time seen, 300000 ms after
    // the start.
    handler(Video(TenOClock + 100000));
    EXPECT_EQ(forwarded.size(), 4u);
    session->Close();
    EXPECT_EQ(Written(), (std::vector<std::string>{"Watching Live " + Span(TenOClock, TenOClock + 300000) + "}"}));
}

TEST_F(MediaFixture, FarJumpsSplitThePlaybackSpanAndNearOnesDoNot)
{
    const std::int64_t nine = TenOClock - 3600000;
    auto handler = Open(3, 2);
    handler(Video(nine));
    handler(Video(nine + 10000));
    // The target is 40 seconds past the span's end at nine + 10000, so the same span goes on and
    // OnSeek reports no jump.
    session->Seek(nine + 50000); // within a minute of the span
    EXPECT_FALSE(session->OnSeek());
    handler(Video(nine + 50000));

    session->Seek(nine + 3 * 3600000); // 12:00
    // Arrives after Seek but before OnSeek and counts for neither span: the first one still ends
    // at nine + 50000.
    handler(Video(nine + 51000)); // a late frame from before the jump
    EXPECT_TRUE(session->OnSeek());
    handler(Video(nine + 3 * 3600000 + 2000));
    // The span's start is the smallest time seen, so it moves from 12:00:02 back to 11:59:59 while
    // the end stays.
    handler(Video(nine + 3 * 3600000 - 1000)); // reverse playback moves the start back
    session->Close();
    EXPECT_EQ(Written(), (std::vector<std::string>{
                             "Watching Playback " + Span(nine, nine + 50000) + R"(,"trackID":2})",
                             "Watching Playback " + Span(nine + 3 * 3600000 - 1000, nine + 3 * 3600000 + 2000) +
                                 R"(,"trackID":2})",
                         }));
}

TEST_F(MediaFixture, NoVideoFrameOrAnUnknownStreamTypeWritesNothing)
{
    // Two separate cases: a session that gets only audio, and then stream type 7, which writes
    // nothing even with a video frame.
    auto handler = Open(5);
    handler(Audio(TenOClock));
    session->Close();
    auto other = std::make_shared<MediaSession>(h.manager, "sess", "alice", "127.0.0.1");
    other->Open(7, 0, "dev", "1", {});
    // The session was opened with an empty handler, so the wrapped one must accept a frame with
    // nowhere to pass it on.
    other->WrapFrameHandler()(Video(TenOClock));
    other->Close();
    EXPECT_TRUE(Written().empty());
}

TEST_F(MediaFixture, ADroppedSessionStillWritesItsSpanAndFramesStillFlow)
{
    auto handler = Open(2);
    handler(Video(TenOClock));
    handler(Video(TenOClock + 5000));
    // Dropping the last reference writes the span. The handler outlives the session and must not
    // keep it alive: otherwise the next frame would move the end from 5000 to 6000.
    session.reset(); // replaced under the same media id, never closed
    handler(Video(TenOClock + 6000));
    EXPECT_EQ(forwarded.size(), 3u) << "the picture does not stop with the audit";
    EXPECT_EQ(Written(), (std::vector<std::string>{"Watching Live " + Span(TenOClock, TenOClock + 5000) + "}"}));
}

TEST_F(MediaFixture, OpenForARequestInstallsTheWrappedHandler)
{
    ::Corvane::Device::DeviceMediaOpenRequest request;
    request.deviceID = "dev";
    request.channelID = "1";
    request.mediaRequestInfo.streamType = 4;
    request.mediaRequestInfo.overlappedId = 3;
    request.mediaRequestInfo.mediaStreamHandler = [this](const auto& frame) { forwarded.push_back(frame); };
    // Open replaces the handler inside the request with the wrapped one, so the call below goes
    // through the session first. The overlappedId 3 comes back as the entry's trackID.
    session->Open(request);
    request.mediaRequestInfo.mediaStreamHandler(Video(TenOClock));
    session->Close();
    session->Close(); // once only
    EXPECT_EQ(forwarded.size(), 1u);
    // A single frame gives a span whose start and end are equal, and the second Close adds no
    // second entry.
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"Watching Playback " + Span(TenOClock, TenOClock) + R"(,"trackID":3})"}));
}
