/*
 * Tests the client against two peers whose answers the tests control: an emulator process that
 * logs what it receives, and a scripted peer that answers one request at a time. The first test
 * follows a playback from its start time to a Teardown that gets no reply, then reads the
 * emulator's log to see what was sent. The second checks that queued commands go out one by one
 * and that Close silences those left over.
 */
#include "../Support/ScriptedPeer.h"

#include "RtspClient.h"

#include "Media/AudioSourceFrame.h"
#include "TestSupport.h"
#include "ThreadPool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace Corvane::Rtsp;
using namespace Corvane::Media;
using CorvaneTest::Collector;

namespace {

// Searching backwards from position 0 can match only at the line's start, so "REQ QUICKPLAY" does
// not count a "HDR QUICKPLAY" line.
int CountLines(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

} // namespace

TEST(RtspEmulator, QuickPlayPlaybackWithAbsoluteTimeKeepAliveAndUnansweredTeardown)
{
    CorvaneTest::TempDir dir;
    const int port = CorvaneTest::FreeTcpPort();
    CorvaneTest::ChildProcess emulator({"/usr/bin/python3", CorvaneTest::SourceDir() + "/tests/emulator/rtsp_emulator.py",
                                        "--port", std::to_string(port), "--auth"},
                                       dir.file("emulator.log"));
    ASSERT_TRUE(CorvaneTest::WaitForPort("127.0.0.1", port, std::chrono::seconds(5)));

    Corvane::ThreadPool pool(2);
    pool.start();
    auto client = std::make_shared<RtspClient>(pool.ioContext());
    client->Initialize(4, "rtsp://127.0.0.1:" + std::to_string(port) + "/recording/play.smp", TransportTcp, "admin",
                       "pw", 5, "");
    // Short enough for several keep-alives to fall within the 450 ms pause further down.
    client->SetKeepAliveInterval(std::chrono::milliseconds(100));
    Collector<int64_t> times;
    Collector<int> events;
    client->SetCallbacks([&](const std::shared_ptr<RtspEvent>& e) { events.Add(e->eventType); },
                         [&](const std::shared_ptr<MediaSourceFrameBase>& f) { times.Add(f->timestampMsec); });
    Collector<std::shared_ptr<RtspResponse>> done;
    auto cb = [&](const std::shared_ptr<RtspResponse>& r) { done.Add(r); };
    PlayParam param;
    param.rateControl = true;
    param.scale = 1.0f;
    // In seconds, while frame times are in milliseconds: 1700000000 is 2023-11-14 22:13:20 UTC, so
    // frames start from 1700000000000 and the Range header reads 20231114T221320Z.
    param.startTime = 1700000000;
    // Only the second flag is set, and the log check below expects it to be sent as Media-Type:
    // audio.
    client->QuickPlay(SetupParam{false, true, false}, param, cb);
    ASSERT_TRUE(done.WaitFor(1));
    ASSERT_TRUE(done.Values()[0]->isSuccess) << done.Values()[0]->errorDetails;
    ASSERT_TRUE(times.WaitFor(20));
    auto t = times.Values();
    // Times come from the header extension (20 ms a packet from the base),
    // not from the local clock. Packets that arrive before the media is
    // registered may be missed, so the first one seen need not be the first sent.
    EXPECT_GE(t[0], 1700000000000LL);
    // The upper bound leaves room for 200 missed packets, 4000 ms at 20 ms each.
    EXPECT_LT(t[0], 1700000004000LL);
    EXPECT_EQ((t[0] - 1700000000000LL) % 20, 0);
    // Ten steps of 20 ms make 200, so a packet lost or repeated among these eleven would show.
    EXPECT_EQ(t[10] - t[0], 200);
    // At 100 ms apart about four keep-alives fit in; the log check asks for three to leave some
    // slack.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));

    auto start = std::chrono::steady_clock::now();
    client->Teardown(cb);
    // The collector still holds the QuickPlay reply, so the Teardown's result is the second entry,
    // at index 1.
    ASSERT_TRUE(done.WaitFor(2));
    EXPECT_EQ(done.Values()[1]->statusCode, kStatusTimeout);
    // Shows that the time-out came from waiting, not from a request that failed at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    client->Close();
    // The callbacks refer to collectors declared after the pool, which are destroyed before it, so
    // the pool is stopped while they still exist.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pool.stop();

    const std::string log = CorvaneTest::ReadFile(dir.file("emulator.log"));
    EXPECT_EQ(CountLines(log, "REQ QUICKPLAY"), 2) << log; // challenged once, answered once
    EXPECT_GE(CountLines(log, "REQ GET_PARAMETER"), 3) << log;
    EXPECT_NE(log.find("HDR QUICKPLAY Media-Type: audio"), std::string::npos);
    EXPECT_NE(log.find("HDR QUICKPLAY Range: clock=20231114T221320Z-"), std::string::npos);
    EXPECT_NE(log.find("HDR QUICKPLAY Require: onvif-replay"), std::string::npos);
    // Neither the unanswered Teardown nor the client's own Close may be reported as an event.
    EXPECT_EQ(events.Size(), 0u);
}

// The three callbacks share one collector, so the order of its entries is the order in which the
// commands finished.
TEST(RtspClientQueue, CommandsRunInOrderAndCloseDropsTheQueued)
{
    CorvaneTest::ScriptedPeer peer;
    Corvane::ThreadPool pool(2);
    pool.start();
    auto client = std::make_shared<RtspClient>(pool.ioContext());
    client->Initialize(0, "rtsp://127.0.0.1:" + std::to_string(peer.port()) + "/s", TransportTcp, "", "", 5, "");
    Collector<std::string> order;
    // All three commands are issued before the peer accepts the connection, so they have to wait
    // in the client.
    client->Pause([&](const std::shared_ptr<RtspResponse>& r) { order.Add("pause " + std::to_string(r->isSuccess)); });
    client->Play(std::nullopt, [&](const std::shared_ptr<RtspResponse>&) { order.Add("play1"); });
    client->Play(std::nullopt, [&](const std::shared_ptr<RtspResponse>&) { order.Add("play2"); });
    ASSERT_TRUE(peer.Accept());
    for (int i = 0; i < 3; ++i) {
        std::string request = peer.ReadRequest();
        ASSERT_FALSE(request.empty());
        // Only one request is ever in flight.
        EXPECT_TRUE(peer.ReadRequest(std::chrono::milliseconds(50)).empty());
        peer.Send("RTSP/1.0 200 OK\r\nCSeq: " + CorvaneTest::HeaderOf(request, "CSeq") + "\r\n\r\n");
        // Waiting for this command's callback before the next read ties each reply to one finished
        // command.
        ASSERT_TRUE(order.WaitFor(static_cast<std::size_t>(i + 1)));
    }
    EXPECT_EQ(order.Values(), (std::vector<std::string>{"pause 1", "play1", "play2"}));

    for (int i = 0; i < 3; ++i)
        client->Play(std::nullopt, [&](const std::shared_ptr<RtspResponse>&) { order.Add("late"); });
    // Once this request is read, the first Play is in flight and the other two are still queued,
    // so Close meets both states.
    ASSERT_FALSE(peer.ReadRequest().empty());
    client->Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Still the three entries from the loop: no "late" callback ran during the 150 ms after Close.
    EXPECT_EQ(order.Size(), 3u);
    pool.stop();
}
