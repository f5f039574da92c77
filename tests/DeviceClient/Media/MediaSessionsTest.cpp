// Device media sessions against the RTSP emulator: sharing of one stream by
// several players, the error mapping of failed opens, the playback limit,
// recorder session keys, closing, steps and dropped streams.

#include "MediaRig.h"

#include "DeviceObjectComposer.h"
#include "Events/MediaDisconnectedEvent.h"
#include "RtspSession/RtspRequestText.h"
#include "media/DeviceMediaSessions.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest::Media;
using CorvaneTest::Impl::Answers;
using CorvaneTest::Impl::EventLog;

namespace {

// Keeps the order in which answers arrived, not the order of the requests. Tests that expect
// different codes therefore wait for one answer before sending the next request, or they read a
// single entry by its index.
std::vector<int> Codes(const Answers& answers)
{
    std::vector<int> out;
    for (const auto& entry : answers.all())
        out.push_back(Code(entry));
    return out;
}

// The channel is "1" whatever channel the media was opened on. The recorder test closes "b",
// opened on channel 2, through this and still expects its key back, so the media id has to be
// enough to find the player.
std::shared_ptr<DeviceMediaCloseRequest> CloseRequest(const std::string& mediaID)
{
    auto request = std::make_shared<DeviceMediaCloseRequest>();
    request->channelID = "1";
    request->mediaID = mediaID;
    return request;
}

} // namespace

TEST(DeviceMediaSessions, PlayersOfOneLiveProfileShareOneSessionAndTheSameFrames)
{
    RtspEmulator emulator({"--describe", "av", "--stream-on-play", "--packets", "400"});
    MediaRig rig(emulator, {});
    Answers answers;
    // Locals are destroyed in reverse order, so these logs go before the rig and its client. The
    // closes at the end of the test must be answered while the logs still exist.
    FrameLog first, second, third;
    auto a = rig.openRequest("a", 1);
    a->mediaRequestInfo.mediaStreamHandler = first.handler();
    auto b = rig.openRequest("b", 1);
    b->mediaRequestInfo.mediaStreamHandler = second.handler();
    rig.impl->DeviceMediaOpen(a, answers.response());
    rig.impl->DeviceMediaOpen(b, answers.response()); // while the first is still opening
    ASSERT_TRUE(answers.waitCount(2));
    EXPECT_EQ(Codes(answers), (std::vector<int>{0, 0}));
    // The third comes after the open: answered at once.
    auto c = rig.openRequest("c", 1);
    c->mediaRequestInfo.mediaStreamHandler = third.handler();
    rig.impl->DeviceMediaOpen(c, answers.response());
    ASSERT_TRUE(answers.waitCount(3));
    EXPECT_EQ(Code(answers.all()[2]), 0);
    // One agent, one DESCRIBE and one PLAY for three players: neither the open that came during
    // the first one nor the one after it caused any RTSP traffic of its own.
    EXPECT_EQ(rig.agentCount(), 1u);
    EXPECT_EQ(emulator.count("REQ DESCRIBE"), 1u);
    EXPECT_EQ(emulator.count("REQ PLAY"), 1u);

    // The third player joined last, so its oldest frame should be in the first player's log as
    // well. Waiting for five frames puts that oldest one well in the past before the logs are
    // compared.
    ASSERT_TRUE(third.waitCount(5));
    ASSERT_TRUE(first.waitCount(10));
    ASSERT_TRUE(second.waitCount(10));
    // The very frame objects, shared and not copied.
    const auto ours = third.frames();
    // Addresses are compared, not contents. The logs own their frames through shared pointers, so
    // no frame can be freed and its address reused by another while the test runs.
    std::set<const void*> seenByFirst;
    for (const auto& frame : first.frames())
        seenByFirst.insert(frame.get());
    for (const auto& frame : second.frames())
        EXPECT_TRUE(seenByFirst.count(frame.get()) || frame == second.frames().back());
    EXPECT_TRUE(seenByFirst.count(ours.front().get()));

    // Closing one player keeps the stream for the others; the last closes it
    // (over TCP without TEARDOWN).
    for (const char* id : {"a", "b", "c"})
        rig.impl->DeviceMediaClose(CloseRequest(id), answers.response());
    // Three opens and three closes make six answers.
    ASSERT_TRUE(answers.waitCount(6));
    EXPECT_EQ(Codes(answers), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rig.agentCount(), 0u);
    // A request that must not come cannot be waited for, so the emulator gets a moment in which a
    // TEARDOWN would show up in its log.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(emulator.count("REQ TEARDOWN"), 0u);
}

TEST(DeviceMediaSessions, FailedOpensMapToErrorCodesAndLeaveNoAgent)
{
    // The numbers agree with the status mapping in RtspUrlTest: 12 for refused permission (401,
    // 403), 11 for too many users (560, 561), 3 for no response, and 5 for other failures,
    // including a closed connection.
    struct {
        std::vector<std::string> fault;
        int expected;
    } cases[] = {
        {{"DESCRIBE=403"}, 12}, {{"DESCRIBE=401"}, 12}, {{"DESCRIBE=561"}, 11}, {{"SETUP=560"}, 11},
        {{"SETUP=454"}, 5},     {{"PLAY=503"}, 5},      {{"DESCRIBE=none"}, 3}, {{"DESCRIBE=close"}, 5},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--describe", "av"};
        for (const auto& f : c.fault)
            args.insert(args.end(), {"--fault", f});
        // Each case gets a fresh emulator and client, so neither a fault nor a leftover agent
        // carries over into the next case.
        RtspEmulator emulator(args);
        // The "DESCRIBE=none" case can end only through the request time-out, so a short one keeps
        // the test quick.
        MediaRig rig(emulator, {}, std::chrono::milliseconds(400));
        Answers answers;
        rig.impl->DeviceMediaOpen(rig.openRequest("m", 1), answers.response());
        // Whether this open joins the first or comes after its failure, it meets the same fault,
        // so both openers must get the same code and neither may be left unanswered.
        rig.impl->DeviceMediaOpen(rig.openRequest("n", 1), answers.response());
        ASSERT_TRUE(answers.waitCount(2)) << c.fault[0];
        EXPECT_EQ(Codes(answers), (std::vector<int>{c.expected, c.expected})) << c.fault[0];
        EXPECT_EQ(rig.agentCount(), 0u) << c.fault[0];
    }
}

TEST(DeviceMediaSessions, SeventeenthPlaybackAgentIsRefusedButBackupAndSharedPlaybackAreNot)
{
    RtspEmulator emulator;
    MediaRig rig(emulator, {});
    Answers answers;
    // Opened one after the other so the order of the answers is known.
    for (int i = 0; i < 16; ++i) {
        // The session differs each time, which keeps these opens from sharing an agent: sixteen
        // opens fill the shape's default maxPlaybackChannels of 16.
        rig.impl->DeviceMediaOpen(rig.openRequest("p" + std::to_string(i), 3, "1", "", "s" + std::to_string(i)),
                                  answers.response());
        ASSERT_TRUE(answers.waitCount(static_cast<std::size_t>(i + 1)));
    }
    EXPECT_EQ(Codes(answers), std::vector<int>(16, 0));
    // Stream type 4 counts towards the same limit as the type 3 streams opened above.
    rig.impl->DeviceMediaOpen(rig.openRequest("p16", 4, "1", "", "s16"), answers.response());
    ASSERT_TRUE(answers.waitCount(17));
    EXPECT_EQ(Code(answers.all()[16]), 11);
    // A player joining an existing playback counts nothing new; backups and
    // POS playback are not limited.
    rig.impl->DeviceMediaOpen(rig.openRequest("join", 3, "1", "", "s3"), answers.response());
    ASSERT_TRUE(answers.waitCount(18));
    rig.impl->DeviceMediaOpen(rig.openRequest("backup", 5, "1", "", "b"), answers.response());
    ASSERT_TRUE(answers.waitCount(19));
    rig.impl->DeviceMediaOpen(rig.openRequest("pos", 8, "1", "", "s20"), answers.response());
    ASSERT_TRUE(answers.waitCount(20));
    auto codes = Codes(answers);
    // A camera has no POS stream (its URL is the bare address, which the
    // open then fails on): what counts is that the limit let it through.
    EXPECT_NE(codes.back(), 11);
    codes.pop_back();
    // Sixteen playbacks, then 11 for "p16", then 0 for "join" and for "backup". The POS answer was
    // taken off because only its not being 11 matters.
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0}));
    // Sixteen playbacks and the backup. "join" shares the agent of "s3", and neither the refused
    // open nor the failed POS open leaves one behind.
    EXPECT_EQ(rig.agentCount(), 17u);
}

TEST(DeviceMediaSessions, RecorderClaimsTheHighestFreeMiddleKeyAndReleasesIt)
{
    RtspEmulator emulator;
    // A recorder with four channels and five keys, K0 to K4. Playback draws on K1 to K3 only, so
    // three playback sessions use them up.
    MediaRig rig(emulator, {2, 4, 5});
    const auto initial = rig.keys();
    Answers answers;
    rig.impl->DeviceMediaOpen(rig.openRequest("a", 3, "1", "", "S1"), answers.response());
    ASSERT_TRUE(answers.waitCount(1));
    // Another channel of the same playback session gets the same key.
    rig.impl->DeviceMediaOpen(rig.openRequest("b", 3, "2", "", "S1"), answers.response());
    rig.impl->DeviceMediaOpen(rig.openRequest("c", 4, "1", "", "S2"), answers.response());
    rig.impl->DeviceMediaOpen(rig.openRequest("d", 3, "1", "", "S3"), answers.response());
    ASSERT_TRUE(answers.waitCount(4));
    EXPECT_EQ(Codes(answers), (std::vector<int>{0, 0, 0, 0}));
    // Keys 1 to 3 are all held by other sessions.
    rig.impl->DeviceMediaOpen(rig.openRequest("e", 3, "1", "", "S4"), answers.response());
    ASSERT_TRUE(answers.waitCount(5));
    EXPECT_EQ(Code(answers.all()[4]), 11);
    // Entries are in key order, each paired with the session holding it. S1 came first and took
    // K3, then S2 got K2 and S3 got K1.
    const auto held = rig.keys();
    EXPECT_EQ(held[3].second, "S1");
    EXPECT_EQ(held[2].second, "S2");
    EXPECT_EQ(held[1].second, "S3");
    EXPECT_EQ(held[0].second, "");
    EXPECT_EQ(held[4].second, "");
    // The emulator may write its log line after its answer went out.
    ASSERT_TRUE(emulator.waitCount("URL DESCRIBE", 4));
    // Only the first line has a known place, since "a" was answered before the others were sent.
    // The URL for channel 2 is therefore searched for in the whole log.
    const auto urls = emulator.lines("URL DESCRIBE");
    ASSERT_GE(urls.size(), 4u);
    EXPECT_NE(urls[0].find("/PlaybackChannel/0/media.qmf/session=K3"), std::string::npos) << urls[0];
    EXPECT_NE(emulator.log().find("/PlaybackChannel/1/media.qmf/session=K3"), std::string::npos);
    // Live uses key 0, backup the last.
    rig.impl->DeviceMediaOpen(rig.openRequest("live", 1, "1", "2"), answers.response());
    rig.impl->DeviceMediaOpen(rig.openRequest("backup", 6, "1", "", "B"), answers.response());
    ASSERT_TRUE(answers.waitCount(7));
    // Four playback opens plus live and backup make six. The refused "e" never reached the
    // emulator.
    ASSERT_TRUE(emulator.waitCount("URL DESCRIBE", 6));
    EXPECT_NE(emulator.log().find("/LiveChannel/0/media.qmf/profile=2&session=K0"), std::string::npos);
    EXPECT_NE(emulator.log().find("/BackupChannel/0/media.qmf/session=K4"), std::string::npos);

    for (const char* id : {"a", "b", "c", "d", "live", "backup"})
        rig.impl->DeviceMediaClose(CloseRequest(id), answers.response());
    // Seven opens, counting the refused "e", and six closes. "e" has nothing to close.
    ASSERT_TRUE(answers.waitCount(13));
    EXPECT_EQ(rig.keys(), initial);

    // Open and close a hundred times, closing before or after the open
    // result: every opener is answered once and the table is as it started.
    Answers loop;
    for (int i = 0; i < 100; ++i) {
        const std::string id = "x" + std::to_string(i);
        // The sessions rotate through L0, L1 and L2, no more than the three middle keys, so the
        // loop itself never needs a fourth key.
        rig.impl->DeviceMediaOpen(rig.openRequest(id, 3, "1", "", "L" + std::to_string(i % 3)), loop.response());
        if (i % 2) {
            // Earlier rounds account for two answers each and this open for one more: for i = 3
            // that is 7. Odd rounds thus close after the open result, while even rounds send the
            // close right behind the open.
            ASSERT_TRUE(loop.waitCount(static_cast<std::size_t>(2 * i + 1)));
        }
        rig.impl->DeviceMediaClose(CloseRequest(id), loop.response());
    }
    // A hundred opens and a hundred closes. The codes are left unchecked, because an even round's
    // close may overtake its open.
    ASSERT_TRUE(loop.waitCount(200, std::chrono::seconds(30)));
    EXPECT_EQ(rig.keys(), initial);
    EXPECT_EQ(rig.agentCount(), 0u);
}

TEST(DeviceMediaSessions, RecorderWithoutFiveKeysRefusesEveryOpen)
{
    // A recorder whose attributes do not offer session keys gets none at
    // connect; one that handed out fewer than five is treated alike.
    for (int keys : {0, 4}) {
        RtspEmulator emulator;
        MediaRig rig(emulator, {2, 4, keys});
        Answers answers;
        rig.impl->DeviceMediaOpen(rig.openRequest("live", 1), answers.response());
        rig.impl->DeviceMediaOpen(rig.openRequest("play", 3, "1", "", "S"), answers.response());
        rig.impl->DeviceMediaOpen(rig.openRequest("backup", 5, "1", "", "B"), answers.response());
        ASSERT_TRUE(answers.waitCount(3));
        EXPECT_EQ(Codes(answers), (std::vector<int>{11, 11, 11})) << keys;
        // The prefix "REQ" matches requests of every kind, so the refusal came before anything was
        // sent to the device. Even live, which uses only key 0, is refused.
        EXPECT_EQ(emulator.count("REQ"), 0u);
    }
}

TEST(DeviceMediaSessions, MulticastCloseSendsTeardownAndAnswersSuccessWhenItFails)
{
    RtspEmulator emulator; // never answers TEARDOWN
    // The last value is the streaming protocol: 3 selects multicast, which gives the "/multicast/"
    // URL checked below and, unlike TCP, a TEARDOWN on close.
    MediaRig rig(emulator, {1, 1, 0, 16, 3}, std::chrono::milliseconds(400));
    Answers answers;
    rig.impl->DeviceMediaOpen(rig.openRequest("m", 1), answers.response());
    ASSERT_TRUE(answers.waitCount(1));
    ASSERT_EQ(Code(answers.all()[0]), 0);
    EXPECT_NE(emulator.log().find("URL DESCRIBE rtsp://127.0.0.1:" + std::to_string(emulator.port()) +
                                  "/multicast/profile1/media.qmf"),
              std::string::npos);
    rig.impl->DeviceMediaClose(CloseRequest("m"), answers.response());
    ASSERT_TRUE(answers.waitCount(2));
    EXPECT_EQ(Code(answers.all()[1]), 0);
    EXPECT_EQ(emulator.count("REQ TEARDOWN"), 1u);
    EXPECT_EQ(rig.agentCount(), 0u);
}

TEST(DeviceMediaSessions, OpenDuringAMulticastTeardownGetsAnAgentOfItsOwn)
{
    // The emulator never answers TEARDOWN: the old agent stays listed, in
    // its TEARDOWN, until the request times out.
    RtspEmulator emulator;
    // Longer than the 400 ms used elsewhere, so that the second open arrives while the first agent
    // is still waiting for its TEARDOWN answer.
    MediaRig rig(emulator, {1, 1, 0, 16, 3}, std::chrono::milliseconds(1500));
    EventLog events;
    rig.impl->SetDeviceEventHandler(events.handler());
    Answers answers;
    rig.impl->DeviceMediaOpen(rig.openRequest("m", 1), answers.response());
    ASSERT_TRUE(answers.waitCount(1));
    ASSERT_EQ(Code(answers.all()[0]), 0);
    rig.impl->DeviceMediaClose(CloseRequest("m"), answers.response());
    // Without this wait the open of "n" could be sent before the old agent's TEARDOWN was under
    // way, and the case would not be tested.
    ASSERT_TRUE(emulator.waitCount("REQ TEARDOWN", 1));
    rig.impl->DeviceMediaOpen(rig.openRequest("n", 1), answers.response());
    // The reopen's own answer and the close's, once its TEARDOWN timed out.
    ASSERT_TRUE(answers.waitCount(3));
    EXPECT_EQ(Codes(answers), (std::vector<int>{0, 0, 0}));
    // Two DESCRIBEs show that "n" did not join the agent being torn down.
    EXPECT_EQ(emulator.count("REQ DESCRIBE"), 2u);
    EXPECT_EQ(emulator.count("REQ TEARDOWN"), 1u);
    // The ended TEARDOWN took only its own agent.
    EXPECT_EQ(rig.agentCount(), 1u);
    // The agent list belongs to the client's strand, so it is read there. A count of one would not
    // tell which agent survived; the handler's id does.
    EXPECT_TRUE(rig.onStrand([&] {
        const auto& agents = rig.impl->mediaSessions().agents();
        return agents.size() == 1 && agents.front()->HasMediaStreamHandler("n") && !agents.front()->IsTearingDown();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Event 7 reports a lost media. A stream ended by its own close must not raise it, even when
    // the TEARDOWN times out.
    EXPECT_EQ(events.count(7), 0u);
}

TEST(DeviceMediaSessions, StepsWalkSecondBySecondAndControlNeedsAKnownMedia)
{
    RtspEmulator emulator;
    MediaRig rig(emulator, {2, 1, 5});
    Answers answers;
    rig.impl->DeviceMediaOpen(rig.openRequest("m", 3, "1", "", "S"), answers.response());
    ASSERT_TRUE(answers.waitCount(1));
    auto control = [&](const std::string& id, int type, int64_t timeMs) {
        auto request = std::make_shared<DeviceMediaControlRequest>();
        request->channelID = "1";
        request->mediaID = id;
        request->controlType = type;
        request->time = timeMs;
        request->speed = 1.0f;
        rig.impl->DeviceMediaControl(request, answers.response());
    };
    const int64_t t = 1700000100;
    // The milliseconds are cut off before stepping: 1700000100999 ms counts as second 1700000100,
    // and the step plays from 1700000101.
    control("m", 2, t * 1000 + 999);
    ASSERT_TRUE(answers.waitCount(2));
    // This step goes on from the previous one, to t + 2 and not to t + 51.
    control("m", 2, (t + 50) * 1000); // its own time is not used
    ASSERT_TRUE(answers.waitCount(3));
    // Control type 0 pauses: it accounts for the single PAUSE below and adds no PLAY range.
    control("m", 0, 0);
    ASSERT_TRUE(answers.waitCount(4));
    control("unknown", 1, 0);
    ASSERT_TRUE(answers.waitCount(5));
    EXPECT_EQ(Codes(answers), (std::vector<int>{0, 0, 0, 0, 2}));
    const auto ranges = emulator.lines("HDR PLAY Range");
    ASSERT_EQ(ranges.size(), 3u); // the open's PLAY and two steps
    EXPECT_NE(ranges[1].find("clock=" + Rtsp::FormatClockTime(t + 1) + "-"), std::string::npos) << ranges[1];
    EXPECT_NE(ranges[2].find("clock=" + Rtsp::FormatClockTime(t + 2) + "-"), std::string::npos) << ranges[2];
    EXPECT_EQ(emulator.count("REQ PAUSE"), 1u);
}

TEST(DeviceMediaSessions, DroppedStreamGivesOneEventPerMediaAndTheAgentStays)
{
    RtspEmulator emulator({"--describe", "av", "--stream-on-play", "--close-after", "15"});
    MediaRig rig(emulator, {});
    EventLog events;
    // Set before the opens, since the stream may drop soon after PLAY and its events would
    // otherwise be missed.
    rig.impl->SetDeviceEventHandler(events.handler());
    Answers answers;
    for (const char* id : {"a", "b", "c"})
        rig.impl->DeviceMediaOpen(rig.openRequest(id, 1), answers.response());
    ASSERT_TRUE(answers.waitCount(3));
    ASSERT_TRUE(events.waitFor(7, 3));
    // Time for a surplus event to arrive, so that the exact count below means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(events.count(7), 3u);
    std::set<std::string> ids;
    for (const auto& e : events.all())
        if (auto d = std::dynamic_pointer_cast<MediaDisconnectedEvent>(e)) {
            ids.insert(d->mediaID);
            EXPECT_EQ(d->channelID, "1");
            EXPECT_EQ(d->deviceID, "test-device-uuid");
        }
    // Three events with three different ids: each player was told exactly once, although all of
    // them share one agent.
    EXPECT_EQ(ids, (std::set<std::string>{"a", "b", "c"}));
    // Unlike a failed open, a stream lost after a successful open keeps its agent.
    EXPECT_EQ(rig.agentCount(), 1u);
}

TEST(DeviceMediaSessions, NothingIsAnsweredAfterTheClientIsDestroyed)
{
    RtspEmulator emulator({"--describe", "av", "--fault", "DESCRIBE=none"});
    MediaRig rig(emulator, {}, std::chrono::milliseconds(400));
    std::atomic<int> answered{0};
    rig.impl->DeviceMediaOpen(rig.openRequest("m", 1), [&](const std::shared_ptr<ResponseBase>&) { ++answered; });
    // The open has to be in flight when the client goes, or there would be no pending answer to
    // suppress.
    ASSERT_TRUE(emulator.waitCount("REQ DESCRIBE", 1));
    rig.impl.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(800)); // past the DESCRIBE time-out
    EXPECT_EQ(answered, 0);
}

TEST(DeviceMediaSessions, ReleaseAnswersWaitingOpenersAndReleasesTheirKeys)
{
    RtspEmulator emulator({"--describe", "av", "--fault", "DESCRIBE=none"});
    MediaRig rig(emulator, {2, 1, 5}, std::chrono::milliseconds(400));
    const auto initial = rig.keys();
    Answers answers;
    rig.impl->DeviceMediaOpen(rig.openRequest("m", 3, "1", "", "S"), answers.response());
    ASSERT_TRUE(emulator.waitCount("REQ DESCRIBE", 1));
    // Run on the client's strand, like other access to its media sessions, while the DESCRIBE is
    // still unanswered.
    rig.onStrand([&] { rig.impl->closeAllMediaSession(); });
    ASSERT_TRUE(answers.waitCount(1));
    EXPECT_EQ(Codes(answers), (std::vector<int>{5}));
    EXPECT_EQ(rig.keys(), initial);
    // Past the 400 ms time-out of the abandoned DESCRIBE, which must not answer the same opener a
    // second time.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(answers.all().size(), 1u);
}
