// MediaAgent on its own: handler bookkeeping, the set-up of POS streams,
// disconnect notification, and frames that arrive after the stream's last
// player is gone.

#include "MediaRig.h"

#include "Media/AudioSourceFrame.h"
#include "Media/MetadataSourceFrame.h"
#include "RtspClient.h"
#include "ThreadPool.h"
#include "media/MediaAgent.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest::Media;

namespace {

// The bytes are static, so they stay valid for any frame made from them. Their values don't
// matter, as the tests only count deliveries.
std::shared_ptr<Corvane::Media::MediaSourceFrameBase> AudioFrame()
{
    static const uint8_t bytes[4] = {1, 2, 3, 4};
    return std::make_shared<Corvane::Media::AudioSourceFrame>(bytes, sizeof bytes);
}

// Runs the thread pool whose io context the agents work on. Tests declare the rig before the
// agent, so their own reference to the agent is released before the pool stops.
struct AgentRig {
    AgentRig() { pool.start(); }
    ~AgentRig() { pool.stop(); }
    std::shared_ptr<MediaAgent> agent(int streamType = 1)
    {
        return std::make_shared<MediaAgent>(pool.ioContext(), "dev", "1", streamType, "1", "", "mac", 2);
    }
    Corvane::ThreadPool pool{2};
};

} // namespace

TEST(MediaAgent, HandlerBookkeeping)
{
    AgentRig rig;
    auto agent = rig.agent();
    // The result says whether the agent has no handler left, not whether the ID was found; an
    // unknown ID on an empty agent therefore gives true.
    EXPECT_TRUE(agent->RemoveMediaStreamHandler("nobody")); // no handler left
    int first = 0, second = 0, other = 0;
    agent->AddMediaStreamHandler("m", [&](const auto&) { ++first; });
    agent->AddMediaStreamHandler("m", [&](const auto&) { ++second; }); // replaces the first
    agent->AddMediaStreamHandler("o", [&](const auto&) { ++other; });
    // A null handler is skipped when a frame arrives but still counts as an entry. That is why
    // removing "m" and "o" below gives false and only removing "empty" gives true.
    agent->AddMediaStreamHandler("empty", nullptr); // never called
    agent->OnMediaFrame(AudioFrame());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(other, 1);
    EXPECT_FALSE(agent->RemoveMediaStreamHandler("m"));
    EXPECT_FALSE(agent->RemoveMediaStreamHandler("o"));
    EXPECT_TRUE(agent->RemoveMediaStreamHandler("empty"));

    std::vector<std::string> dropped;
    agent->SetDisconnectCallback([&](const std::string& id) { dropped.push_back(id); });
    for (const char* id : {"c", "a", "b"})
        agent->AddMediaStreamHandler(id, [](const auto&) {});
    agent->OnRtspEvent(std::make_shared<Rtsp::RtspEvent>(), "rtsp://user:secret@h/x");
    // The IDs were added as c, a, b and are reported as a, b, c: the order is that of the IDs, not
    // of adding.
    EXPECT_EQ(dropped, (std::vector<std::string>{"a", "b", "c"}));

    // After close nothing is delivered and nothing is reported.
    agent->close();
    agent->OnMediaFrame(AudioFrame());
    agent->OnRtspEvent(std::make_shared<Rtsp::RtspEvent>(), "rtsp://h/x");
    EXPECT_EQ(second, 1);
    // Still the three reports from before close; the second event added none.
    EXPECT_EQ(dropped.size(), 3u);
}

TEST(MediaAgent, PosPlaybackSetsUpOnlyTheMetadataAndPosLiveVideoAndSound)
{
    struct {
        const char* path;
        int streamType;
        // The track of each expected SETUP, in the order of the requests. The emulator describes
        // three tracks, so the test shows which ones the stream type leaves out.
        std::vector<std::string> tracks;
    } cases[] = {
        {"/PosPlayback/0/media.qmf/session=K", 8, {"trackID=2"}},
        {"/PosLive/0/media.qmf/session=K", 7, {"trackID=0", "trackID=1"}},
    };
    for (const auto& c : cases) {
        RtspEmulator emulator({"--describe", "three"});
        AgentRig rig;
        auto agent = rig.agent(c.streamType);
        // The callback sets this promise from another thread, and the test waits on its future for
        // up to ten seconds.
        std::promise<std::shared_ptr<Rtsp::RtspResponse>> done;
        agent->RtspClientInitPlay(0, 2, "rtsp://127.0.0.1:" + std::to_string(emulator.port()) + c.path, "admin",
                                  "pw", false, std::nullopt,
                                  [&](const std::shared_ptr<Rtsp::RtspResponse>& r) { done.set_value(r); });
        auto future = done.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_TRUE(future.get()->isSuccess) << c.path;
        const auto setups = emulator.lines("URL SETUP");
        // Must be an ASSERT, since the loop below uses the same index for both lists.
        ASSERT_EQ(setups.size(), c.tracks.size()) << c.path;
        for (std::size_t i = 0; i < setups.size(); ++i)
            EXPECT_NE(setups[i].find(c.tracks[i]), std::string::npos) << setups[i];
        agent->close();
    }
}

// A recorder's POS playback: the till's text frames arrive as metadata
// frames at their recorded times, the text in the till's own character set
// and escaped as XML.
TEST(MediaAgent, PosPlaybackDeliversTheTillsTextFramesAtTheirTimes)
{
    // The text goes in as UTF-8 and is expected back in euc-kr, so the bytes in the check below
    // differ from these. The {n} becomes the frame number, counted from 0, and <A&B> arrives as
    // &lt;A&amp;B&gt;.
    RtspEmulator emulator({"--describe", "three", "--pos-frames", "3", "--pos-interval-ms", "100", "--pos-encoding",
                           "euc-kr", "--pos-text", "\xec\x98\x81\xec\x88\x98\xec\xa6\x9d {n} <A&B>",
                           "--pos-start-ms", "1714557600000"});
    AgentRig rig;
    auto agent = rig.agent(8);
    FrameLog frames;
    // Added before playback starts, so the first frame cannot slip past; the loop below relies on
    // frame 0 being the first one logged.
    agent->AddMediaStreamHandler("m", frames.handler());
    std::promise<std::shared_ptr<Rtsp::RtspResponse>> done;
    // Recorder playback (4): frames take the time of the absolute-time extension.
    agent->RtspClientInitPlay(4, 2, "rtsp://127.0.0.1:" + std::to_string(emulator.port()) +
                                        "/PosPlayback/0/media.qmf/session=K",
                              "admin", "pw", false, std::nullopt,
                              [&](const std::shared_ptr<Rtsp::RtspResponse>& r) { done.set_value(r); });
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_TRUE(future.get()->isSuccess);
    ASSERT_TRUE(frames.waitCount(3));
    const auto got = frames.frames();
    for (int n = 0; n < 3; ++n) {
        const auto* meta = dynamic_cast<const Corvane::Media::MetadataSourceFrame*>(got[n].get());
        ASSERT_NE(meta, nullptr);
        // Frames are 100 ms apart from the start time: frame 2 is expected at 1714557600200.
        EXPECT_EQ(meta->timestampMsec, 1714557600000 + n * 100);
        // The text is built with its size, so it does not depend on a terminating NUL in the data.
        const std::string text(reinterpret_cast<const char*>(meta->data.get()), meta->dataSize);
        EXPECT_NE(text.find("<tt:POSData><tt:POSFrame><content>\xbf\xb5\xbc\xf6\xc1\xf5 " + std::to_string(n) +
                            " &lt;A&amp;B&gt;</content>"),
                  std::string::npos)
            << text;
    }
    agent->close();
}

TEST(MediaAgent, QuickPlayOpensInOneRequest)
{
    RtspEmulator emulator({"--describe", "av"});
    AgentRig rig;
    auto agent = rig.agent();
    FrameLog frames;
    agent->AddMediaStreamHandler("m", frames.handler());
    std::promise<std::shared_ptr<Rtsp::RtspResponse>> done;
    // The true after the password asks for quick play; the other tests here pass false. The stream
    // then has to start from a single QUICKPLAY request, without a DESCRIBE before it.
    agent->RtspClientInitPlay(0, 2, "rtsp://127.0.0.1:" + std::to_string(emulator.port()) + "/profile1/media.qmf",
                              "admin", "pw", true, std::nullopt,
                              [&](const std::shared_ptr<Rtsp::RtspResponse>& r) { done.set_value(r); });
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(future.get()->isSuccess);
    EXPECT_TRUE(frames.waitCount(5));
    EXPECT_EQ(emulator.count("REQ QUICKPLAY"), 1u);
    EXPECT_EQ(emulator.count("REQ DESCRIBE"), 0u);
    agent->close();
}
