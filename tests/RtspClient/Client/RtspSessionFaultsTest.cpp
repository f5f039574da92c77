/*
 * Runs a real RtspClient on a ThreadPool and checks how its Setup and QuickPlay commands end when
 * the device or the URL misbehaves. Set-up faults come from a Python emulator in a child process,
 * whose log shows which requests got through, while the QUICKPLAY case scripts the peer byte by
 * byte. Replies, events and frames arrive through callbacks into Collectors, and the test thread
 * waits on those before it checks anything. The client is closed before the pool that runs its
 * handlers is stopped.
 */
#include "../Support/ScriptedPeer.h"

#include "RtspClient.h"

#include "TestSupport.h"
#include "ThreadPool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace Corvane::Rtsp;
using namespace Corvane::Media;
using CorvaneTest::Collector;

namespace {

// Counts the lines that begin with `prefix`. Searching backwards from position 0 can only match at
// the start of the line, so a request name quoted further along a log line is not counted.
int CountLines(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

// Builds one RTP packet inside the RTSP interleaved framing: '$', the channel, a 16-bit big-endian
// length, then the packet. The packet is 12 header bytes plus 160 samples, 172 in all, so the
// length bytes are 0x00 0xAC.
std::string InterleavedPcmu(uint8_t channel, uint16_t seq)
{
    // The list of characters keeps the zero bytes; a plain string literal would end at the first
    // one.
    std::string packet = {'\x80', '\x00', static_cast<char>(seq >> 8), static_cast<char>(seq & 0xFF)};
    // 160 samples are 20 ms at 8000 Hz, so the timestamp advances in step with the sequence
    // number: packet 3 carries 480.
    const uint32_t timestamp = seq * 160u;
    for (int shift = 24; shift >= 0; shift -= 8)
        packet += static_cast<char>((timestamp >> shift) & 0xFF);
    packet += std::string("\x12\x34\x56\x78", 4) + std::string(160, '\xff');
    std::string frame = "$";
    frame += static_cast<char>(channel);
    frame += static_cast<char>(packet.size() >> 8);
    frame += static_cast<char>(packet.size() & 0xFF);
    return frame + packet;
}

} // namespace

// Error paths of set-up against the device emulator, one line per case: what
// the command answers and which requests reached the device.
TEST(RtspSessionFaults, SetupErrorPathsEndToEnd)
{
    struct Case {
        const char* name;
        std::vector<std::string> emulatorArgs;
        int streamMode;
        std::string path; // after "rtsp://127.0.0.1:<port>"
        int16_t status;
        // Only a prefix is compared because the text can go on with run-time values: the playback
        // case stops right before the port number.
        std::string details; // the start of errorDetails
        int describes, setups;
    };
    // The request counts show where set-up gave up. With three media described, a first reply
    // without Transport leaves one SETUP in the log, and a refusal of the second leaves two, so
    // the remaining media are not tried. The playback URL is turned down before anything is sent,
    // hence status 0 and no DESCRIBE.
    const std::vector<Case> cases = {
        {"SETUP reply without Transport", {"--describe", "three", "--setup-fault", "no-transport"}, StreamLive,
         "/profile1/media.smp", 200, "Can not find Transport field", 1, 1},
        {"SETUP fails on the second of three media", {"--describe", "three", "--setup-fault", "fail-second"},
         StreamLive, "/profile1/media.smp", 461, "", 1, 2},
        {"DESCRIBE without a usable codec", {"--describe", "unusable"}, StreamLive, "/profile1/media.smp", 200,
         "Create RTP Source failed", 1, 0},
        {"playback URL without /recording/", {"--describe", "three"}, StreamCameraPlayback, "/0/play.qmf", 0,
         "Invalid Morvax Camera RTSP URL:rtsp://127.0.0.1:", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CorvaneTest::TempDir dir;
        const int port = CorvaneTest::FreeTcpPort();
        std::vector<std::string> argv = {"/usr/bin/python3", CorvaneTest::SourceDir() + "/tests/emulator/rtsp_emulator.py",
                                         "--port", std::to_string(port)};
        argv.insert(argv.end(), c.emulatorArgs.begin(), c.emulatorArgs.end());
        CorvaneTest::ChildProcess emulator(argv, dir.file("emulator.log"));
        // The child process needs time to start listening; without this wait, Setup could meet a
        // refused connection instead of the fault under test.
        ASSERT_TRUE(CorvaneTest::WaitForPort("127.0.0.1", port, std::chrono::seconds(5)));

        Corvane::ThreadPool pool(2);
        pool.start();
        auto client = std::make_shared<RtspClient>(pool.ioContext());
        client->Initialize(c.streamMode, "rtsp://127.0.0.1:" + std::to_string(port) + c.path, TransportTcp, "", "", 5,
                           "");
        Collector<int> events;
        client->SetCallbacks([&](const std::shared_ptr<RtspEvent>& e) { events.Add(e->eventType); },
                             [](const std::shared_ptr<MediaSourceFrameBase>&) {});
        Collector<std::shared_ptr<RtspResponse>> done;
        client->Setup(SetupParam{true, true, true}, [&](const std::shared_ptr<RtspResponse>& r) { done.Add(r); });
        ASSERT_TRUE(done.WaitFor(1));
        const auto response = done.Values()[0];
        EXPECT_FALSE(response->isSuccess);
        EXPECT_EQ(response->statusCode, c.status);
        EXPECT_EQ(response->errorDetails.rfind(c.details, 0), 0u) << response->errorDetails;
        // No further request follows a failed set-up: give one a moment to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // `events` and `done` are captured by reference and are destroyed before the client and
        // the pool, so both are shut down while the collectors still exist. The log is read only
        // after the emulator has stopped.
        client->Close();
        pool.stop();
        emulator.stop();
        const std::string log = CorvaneTest::ReadFile(dir.file("emulator.log"));
        EXPECT_EQ(CountLines(log, "REQ DESCRIBE"), c.describes) << log;
        EXPECT_EQ(CountLines(log, "REQ SETUP"), c.setups) << log;
        EXPECT_EQ(CountLines(log, "REQ PLAY"), 0) << log;
        // A failed set-up is reported through the command's own callback and raises no session
        // event as well.
        EXPECT_EQ(events.Size(), 0u);
    }
}

TEST(RtspSessionFaults, UrlWithAnUnmatchedBracketFailsTheCommandClearly)
{
    Corvane::ThreadPool pool(2);
    pool.start();
    for (const std::string url : {"rtsp://a[b", "rtsp://admin:pw@a]b:554/0/H.264/media.qmf"}) {
        auto client = std::make_shared<RtspClient>(pool.ioContext());
        client->Initialize(StreamLive, url, TransportTcp, "admin", "pw", 5, "");
        Collector<std::shared_ptr<RtspResponse>> done;
        client->Setup(SetupParam{true, false, false}, [&](const std::shared_ptr<RtspResponse>& r) { done.Add(r); });
        ASSERT_TRUE(done.WaitFor(1)) << url;
        EXPECT_FALSE(done.Values()[0]->isSuccess);
        EXPECT_EQ(done.Values()[0]->errorDetails.rfind("invalid RTSP URL: rtsp://a", 0), 0u)
            << done.Values()[0]->errorDetails;
        EXPECT_EQ(done.Values()[0]->errorDetails.find("pw"), std::string::npos) << "no credentials in the details";
        client->Close();
    }
    pool.stop();
}

// The QUICKPLAY reply registers the media's channels with the socket while
// the socket is already reading the frames that follow the reply: the
// registration is handed to the socket's strand, never made beside it.
TEST(RtspSessionFaults, QuickPlayFramesRightBehindTheReply)
{
    CorvaneTest::ScriptedPeer peer;
    // Several threads, so that reading the socket and handling the reply can really overlap.
    Corvane::ThreadPool pool(4);
    pool.start();
    auto client = std::make_shared<RtspClient>(pool.ioContext());
    client->Initialize(StreamLive, "rtsp://127.0.0.1:" + std::to_string(peer.port()) + "/live", TransportTcp, "", "",
                       5, "");
    Collector<int64_t> frames;
    Collector<int> events;
    client->SetCallbacks([&](const std::shared_ptr<RtspEvent>& e) { events.Add(e->eventType); },
                         [&](const std::shared_ptr<MediaSourceFrameBase>& f) { frames.Add(f->frameSequence); });
    Collector<std::shared_ptr<RtspResponse>> done;
    client->QuickPlay(SetupParam{false, true, false}, std::nullopt,
                      [&](const std::shared_ptr<RtspResponse>& r) { done.Add(r); });
    ASSERT_TRUE(peer.Accept());
    const std::string request = peer.ReadRequest();
    ASSERT_EQ(request.rfind("QUICKPLAY ", 0), 0u) << request;
    const std::string sdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=s\r\nt=0 0\r\n"
                            "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\n"
                            "a=transport:RTP/AVP/TCP;unicast;interleaved=4-5\r\n";
    // Content-Length must equal the SDP size exactly, since it marks where the reply ends and the
    // first '$' frame begins. The CSeq is copied from the request so that the reply matches it.
    std::string burst = "RTSP/1.0 200 OK\r\nCSeq: " + CorvaneTest::HeaderOf(request, "CSeq")
                        + "\r\nSession: s1;timeout=60\r\nContent-Length: " + std::to_string(sdp.size()) + "\r\n\r\n"
                        + sdp;
    // Empty frames: as many as one read can hold, so the socket is still
    // going through them while the reply is being handled.
    while (burst.size() < 60000)
        burst += std::string("$\x04\x00\x00", 4);
    // Reply and empty frames go out in one call. Each of those frames is four bytes, channel 4
    // with length 0, so they fill the burst without adding any media data.
    peer.Send(burst);
    uint16_t seq = 1;
    ASSERT_TRUE(done.WaitFor(1));
    ASSERT_TRUE(done.Values()[0]->isSuccess);
    // Frames after the registration reach the media.
    for (int i = 0; i < 200 && frames.Size() < 20; ++i) {
        // Channel 4 is the first of the pair "interleaved=4-5" in the SDP. The loop sends at most
        // 200 packets, 5 ms apart, and stops once 20 frames have come out, so a broken
        // registration ends in a failed check and not a hang.
        peer.Send(InterleavedPcmu(4, seq++));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(frames.Size(), 20u);
    client->Close();
    // Gives an event caused by closing the time to arrive before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pool.stop();
    EXPECT_EQ(events.Size(), 0u);
}
