/*
 * Runs the client against a real GStreamer server over TCP, UDP, HTTP and HTTPS tunnels and
 * multicast, then with other codecs and with a server that falls silent or dies. ClientHarness
 * turns the client's callbacks into collectors and its asynchronous commands into blocking calls,
 * so a test reads as Setup, Play, a wait for frames and a check. The server is created before the
 * harness, so the client closes while the server object still exists.
 */
#include "../Support/ScriptedPeer.h"
#include "GstServer.h"

#include "RtspClient.h"

#include "Media/AudioSourceFrame.h"
#include "Media/VideoSourceFrame.h"
#include "ThreadPool.h"

#include <PrivateNetwork.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Corvane::Rtsp;
using namespace Corvane::Media;
using CorvaneTest::Collector;

namespace {

// Holds copies of the few values the checks need, so no frame has to be kept alive. For audio
// frameType stays 0, and for a frame that is neither video nor audio codec does too.
struct FrameInfo {
    int mediaType;
    int codec;
    int frameType;
    int32_t sequence;
    std::size_t size;
};

// The callbacks capture this, so a harness must stay where it was built until its destructor has
// stopped the pool. Members are destroyed in reverse order, which lets the client and collectors
// go before the pool.
struct ClientHarness {
    Corvane::ThreadPool pool{4};
    std::shared_ptr<RtspClient> client;
    Collector<FrameInfo> frames;
    Collector<int> events;

    // Kept so that Run can wait longer than the client does: 5 seconds here means up to 15 there.
    int timeoutSec;

    ClientHarness(const std::string& url, int transport, int mode = 0, int requestTimeoutSec = 5)
        : timeoutSec(requestTimeoutSec)
    {
        pool.start();
        client = std::make_shared<RtspClient>(pool.ioContext());
        // The credentials equal the defaults of GstServerOptions; a test that changes them on the
        // server has to change them here too.
        client->Initialize(mode, url, transport, "admin", "pw", requestTimeoutSec, "");
        client->SetCallbacks([this](const std::shared_ptr<RtspEvent>& e) { events.Add(e->eventType); },
                             [this](const std::shared_ptr<MediaSourceFrameBase>& f) {
                                 FrameInfo info{f->getMediaType(), 0, 0, f->frameSequence, f->dataSize};
                                 if (auto* v = dynamic_cast<VideoSourceFrame*>(f.get())) {
                                     info.codec = v->videoCodec;
                                     info.frameType = v->frameType;
                                 } else if (auto* a = dynamic_cast<AudioSourceFrame*>(f.get())) {
                                     info.codec = a->audioCodec;
                                 }
                                 frames.Add(info);
                             });
    }
    ~ClientHarness()
    {
        // Close comes first so that the client winds down while the pool can still run its
        // handlers; the short sleep gives those already under way time to finish.
        client->Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pool.stop();
    }
    std::shared_ptr<RtspResponse> Run(std::function<void(ResponseCallback)> command)
    {
        // Lives on this stack frame and is captured by reference, so the callback has to arrive
        // before Run returns.
        Collector<std::shared_ptr<RtspResponse>> done;
        command([&done](const std::shared_ptr<RtspResponse>& r) { done.Add(r); });
        // Every command ends by its reply or its request time-out.
        EXPECT_TRUE(done.WaitFor(1, std::chrono::seconds(timeoutSec + 10)));
        auto values = done.Values();
        // An empty response stands in when nothing arrived, so callers can use -> on the result
        // without a null check.
        return values.empty() ? std::make_shared<RtspResponse>() : values[0];
    }
};

// Stops a process and waits until every one of its threads is stopped: a
// signal takes effect in each thread on its own way back to user space.
bool StopProcess(pid_t pid)
{
    ::kill(pid, SIGSTOP);
    // Linux lists each thread of the process here, with a stat file of its own.
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        bool allStopped = true;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            std::ifstream stat(task.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // The thread name stands in parentheses and may itself contain spaces or ")", so the
            // last ")" is the one to look for. In "1234 (python3) S 1" it is at index 13 and the
            // state letter at 15.
            const auto close = line.rfind(')');
            // A thread that ended during the scan gives an empty line and so '?', which counts as
            // not stopped and leads to another round.
            const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
            allStopped = allStopped && (state == 'T' || state == 't');
        }
        // If the task folder cannot be opened the loop has no entries and allStopped stays true;
        // the error check keeps that from passing as success.
        if (allStopped && !error)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Frames of one stream over about `seconds`: the codec, key frames and no gap in the sequence.
void ExpectCleanVideo(const std::vector<FrameInfo>& frames, int codec, std::size_t atLeast)
{
    // A failure here leaves only this helper and the calling test goes on. It also keeps front()
    // away from an empty vector, as long as atLeast is not 0.
    ASSERT_GE(frames.size(), atLeast);
    EXPECT_EQ(frames.front().frameType, 1) << "first frame is a key frame";
    int keyFrames = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].codec, codec);
        keyFrames += frames[i].frameType == 1;
        // Sequences 7, 8, 10 fail at index 2, where 9 was due; the first frame may carry any
        // number.
        if (i > 0) {
            EXPECT_EQ(frames[i].sequence, frames[i - 1].sequence + 1) << "frame lost before " << i;
        }
    }
    EXPECT_GE(keyFrames, 1);
}

// One row per transport; name becomes the last part of the test's name, as in
// Transports/GstTransport.H264WithDigestPausePlayTeardown/Tcp.
struct TransportCase {
    const char* name;
    int transport;
};

// Empty because it only carries the parameter; each test builds its own server and client.
class GstTransport : public ::testing::TestWithParam<TransportCase>
{
};

} // namespace

TEST_P(GstTransport, H264WithDigestPausePlayTeardown)
{
    CorvaneTest::GstRtspServer server;
    std::string url = server.Url("h264");
    // The tunnel uses the same server port as plain RTSP, and only the scheme of the URL differs.
    if (GetParam().transport == TransportHttp)
        url = "http://127.0.0.1:" + std::to_string(server.port()) + "/h264";
    ClientHarness h(url, GetParam().transport);
    auto setup = h.Run([&](ResponseCallback cb) { h.client->Setup(SetupParam{true, true, false}, cb); });
    ASSERT_TRUE(setup->isSuccess) << setup->statusCode << " " << setup->errorDetails;
    auto play = h.Run([&](ResponseCallback cb) { h.client->Play(std::nullopt, cb); });
    ASSERT_TRUE(play->isSuccess) << play->statusCode;
    // At 25 frames a second 40 frames are 1.6 seconds of video, which reaches past the second key
    // frame, due at frame 25.
    ASSERT_TRUE(h.frames.WaitFor(40, std::chrono::seconds(6)));
    ExpectCleanVideo(h.frames.Values(), 2, 40);

    // Only the replies are checked from here on: Play has to be accepted again after Pause, within
    // the same session.
    EXPECT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Pause(cb); })->isSuccess);
    EXPECT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Play(std::nullopt, cb); })->isSuccess);
    EXPECT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Teardown(cb); })->isSuccess);
    EXPECT_EQ(h.events.Size(), 0u);
}

// GoogleTest needs these names to be unique and free of spaces or punctuation, since they become
// part of the test names.
INSTANTIATE_TEST_SUITE_P(Transports, GstTransport,
                         ::testing::Values(TransportCase{"Tcp", TransportTcp}, TransportCase{"Udp", TransportUdp},
                                           TransportCase{"HttpTunnel", TransportHttp}),
                         [](const auto& info) { return std::string(info.param.name); });

// True once `text` shows up in the file (a peer's log), within `timeout`.
static bool WaitForLogLine(const std::string& path, const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The file is read before the clock is checked, so text already there is found even with a
    // zero timeout. The match may be anywhere in the file, not just on a new line.
    while (CorvaneTest::ReadFile(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The client speaks TLS to stunnel, which decrypts and forwards to the GStreamer server's ordinary
// port, so the server sees a plain HTTP tunnel.
TEST(GstRtspClient, HttpsTunnelThroughStunnel)
{
    CorvaneTest::GstRtspServer server;
    CorvaneTest::TempDir dir;
    // -nodes leaves the key without a passphrase, so stunnel can start with nobody to type one.
    ASSERT_EQ(CorvaneTest::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=device -keyout "
                                      + dir.file("key.pem") + " -out " + dir.file("cert.pem") + " 2>/dev/null"),
              0);
    const int tlsPort = CorvaneTest::FreeTcpPort();
    // Staying in the foreground keeps stunnel the very process that ChildProcess started, with its
    // output going to the log read below.
    CorvaneTest::WriteFile(dir.file("stunnel.conf"), "foreground = yes\npid =\ndebug = 6\n[tunnel]\naccept = 127.0.0.1:"
                                                         + std::to_string(tlsPort) + "\nconnect = 127.0.0.1:"
                                                         + std::to_string(server.port()) + "\ncert = "
                                                         + dir.file("cert.pem") + "\nkey = " + dir.file("key.pem")
                                                         + "\n");
    const std::string log = dir.file("stunnel.log");
    CorvaneTest::ChildProcess stunnel({"stunnel4", dir.file("stunnel.conf")}, log);
    // Ready means our stunnel bound the port and serves it, not merely that
    // something accepts connections there.
    ASSERT_TRUE(WaitForLogLine(log, "Accepting new connections", std::chrono::seconds(20))) << CorvaneTest::ReadFile(log);
    ASSERT_TRUE(CorvaneTest::WaitForPort("127.0.0.1", tlsPort, std::chrono::seconds(5))) << CorvaneTest::ReadFile(log);

    // Each TLS connection loads the system's CA bundle inside the request
    // time-out; under sanitizers on a loaded machine that alone can take
    // seconds, so this test allows more than the default.
    ClientHarness h("https://127.0.0.1:" + std::to_string(tlsPort) + "/h264", TransportHttps, 0, 20);
    auto setup = h.Run([&](ResponseCallback cb) { h.client->Setup(SetupParam{true, false, false}, cb); });
    ASSERT_TRUE(setup->isSuccess) << setup->statusCode << " " << setup->errorDetails << "\n"
                                  << CorvaneTest::ReadFile(log);
    ASSERT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Play(std::nullopt, cb); })->isSuccess);
    ASSERT_TRUE(h.frames.WaitFor(40, std::chrono::seconds(20))) << h.frames.Size() << " frames";
    ExpectCleanVideo(h.frames.Values(), 2, 40);
    EXPECT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Teardown(cb); })->isSuccess);
}

// The server's SDP says "m=video 0"; the group's port pair is named only in
// the SETUP reply. Runs in a network namespace of its own (multicast needs an
// interface that carries it, and the server binds the pair exclusively), with
// the server in a second namespace linked to it.
TEST(GstRtspClient, MulticastReceivesOnThePortOfTheSetupReply)
{
    constexpr int kGroupPort = 5000; // the pool's only pair; no other test shares this namespace
    // Outside a private network the test only starts itself again inside one and judges that run;
    // everything after this block happens in the inner run.
    if (!CorvaneTest::InPrivateNetwork()) {
        std::string output;
        // Passing the media folder lets the inner process take the environment branch of
        // RtspMediaDir instead of preparing the files again.
        const int status = CorvaneTest::RunCurrentTestInPrivateNetwork(
            {{CorvaneTest::kRtspMediaDirEnv, CorvaneTest::RtspMediaDir()}}, output);
        EXPECT_EQ(status, 0) << output;
        // GoogleTest also exits with 0 when no test matched or the test was skipped, so the
        // summary has to show that one passed.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }
    CorvaneTest::TempDir dir;
    CorvaneTest::PeerNetwork network;
    CorvaneTest::GstServerOptions options;
    // Used both for the server to listen on and in Url(), so the client connects across the link.
    options.address = network.options().peerAddress;
    options.multicastPort = kGroupPort;
    options.launcher = network.Launcher();
    options.logFile = dir.file("server.log");
    // Called from inside the GstRtspServer constructor, before it waits for the port. The link has
    // to be up by then, or the wait could not reach the server.
    options.started = [&network](int pid) {
        std::string error;
        EXPECT_TRUE(network.Link(pid, error)) << error;
    };
    CorvaneTest::GstRtspServer server(options);
    // A constructor cannot return a failure, so a failed link or start-up is picked up here, and
    // the server's log is printed with it.
    ASSERT_FALSE(::testing::Test::HasFailure()) << CorvaneTest::ReadFile(dir.file("server.log"));

    ClientHarness h(server.Url("h264_mcast"), TransportMulticast, 0, 15);
    auto setup = h.Run([&](ResponseCallback cb) { h.client->Setup(SetupParam{true, false, false}, cb); });
    ASSERT_TRUE(setup->isSuccess) << setup->statusCode << " " << setup->errorDetails;
    // Only our sockets live in this namespace: RTP and RTCP sit on the pair
    // of the reply.
    const auto ports = CorvaneTest::BoundUdpPorts();
    // Exactly one socket on each of 5000 and 5001: 0 would mean the reply's port was ignored, 2
    // that a socket was opened twice.
    EXPECT_EQ(std::count(ports.begin(), ports.end(), kGroupPort), 1);
    EXPECT_EQ(std::count(ports.begin(), ports.end(), kGroupPort + 1), 1);

    ASSERT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Play(std::nullopt, cb); })->isSuccess);
    ASSERT_TRUE(h.frames.WaitFor(40, std::chrono::seconds(20))) << h.frames.Size() << " frames";
    ExpectCleanVideo(h.frames.Values(), 2, 40);
    EXPECT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Teardown(cb); })->isSuccess);
    EXPECT_EQ(h.events.Size(), 0u);
}

TEST(GstRtspClient, OtherCodecsOverTcp)
{
    CorvaneTest::GstRtspServer server;
    struct Case {
        const char* mount;
        int mediaType;
        int codec;
        std::size_t atLeast;
    };
    // The codec numbers of video and audio overlap: 1 is expected for h265 with media type 1 and
    // for pcmu with media type 2, so both fields are compared.
    const std::vector<Case> cases = {{"h265", 1, 1, 20}, {"mjpeg", 1, 3, 20}, {"aac", 2, 5, 10}, {"pcmu", 2, 1, 10}};
    for (const auto& c : cases) {
        // Built anew for each mount, so the previous client has closed before the next one
        // connects to the same server.
        ClientHarness h(server.Url(c.mount), TransportTcp);
        auto setup = h.Run([&](ResponseCallback cb) { h.client->Setup(SetupParam{true, true, false}, cb); });
        ASSERT_TRUE(setup->isSuccess) << c.mount << " " << setup->errorDetails;
        ASSERT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Play(std::nullopt, cb); })->isSuccess) << c.mount;
        // Not fatal, so that the frames that did arrive are still checked; with none at all the
        // ASSERT below ends the whole test, later mounts included.
        EXPECT_TRUE(h.frames.WaitFor(c.atLeast, std::chrono::seconds(6))) << c.mount;
        auto frames = h.frames.Values();
        ASSERT_FALSE(frames.empty()) << c.mount;
        EXPECT_EQ(frames[0].mediaType, c.mediaType) << c.mount;
        EXPECT_EQ(frames[0].codec, c.codec) << c.mount;
        // Audio frames leave frameType at 0, so only video can be asked for a key frame.
        if (c.mediaType == 1) {
            EXPECT_EQ(frames[0].frameType, 1) << c.mount;
        }
    }
}

// Covers two losses that must look different: silence is reported through the command's own
// response, while a broken connection raises an event.
TEST(GstRtspClient, KilledServerRaisesOneEventSilentServerTimesOut)
{
    CorvaneTest::GstRtspServer server;
    {
        ClientHarness h(server.Url("h264"), TransportTcp);
        ASSERT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Setup(SetupParam{true, false, false}, cb); })->isSuccess);
        ASSERT_TRUE(h.Run([&](ResponseCallback cb) { h.client->Play(std::nullopt, cb); })->isSuccess);
        ASSERT_TRUE(h.frames.WaitFor(5));
        // Short time-outs only now, between commands: set-up under load may be slow.
        h.client->SetRequestTimeouts(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
        // Silent: the process stops answering but keeps the connection.
        const bool stopped = StopProcess(server.pid());
        // The server is resumed right after this and before any ASSERT can return, so a failed
        // check does not leave it suspended. Its pid is needed before Stop(), after which pid()
        // gives -1, and kill takes that as every process it may signal.
        auto pause = h.Run([&](ResponseCallback cb) { h.client->Pause(cb); });
        ::kill(server.pid(), SIGCONT);
        ASSERT_TRUE(stopped) << "the server's threads did not all stop";
        EXPECT_EQ(pause->statusCode, kStatusTimeout);
        // The time-out belongs to the Pause alone; the connection is still open, so no event is
        // due.
        EXPECT_EQ(h.events.Size(), 0u);
        // Killed: the connection ends with nothing waiting.
        server.Stop();
        ASSERT_TRUE(h.events.WaitFor(1));
        // Leaves time for a second, unwanted event, which the exact comparison with {0} would then
        // show.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(h.events.Values(), std::vector<int>{0});
        // A command after the loss fails instead of stalling the queue.
        EXPECT_FALSE(h.Run([&](ResponseCallback cb) { h.client->Play(std::nullopt, cb); })->isSuccess);
    }
}
