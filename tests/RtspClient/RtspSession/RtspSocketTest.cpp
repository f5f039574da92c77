/*
 * Runs an RtspSocket against a TCP peer on loopback and checks what reaches its callbacks: replies
 * matched by CSeq, the digest retry, interleaved media, time-outs, lost connections and closing.
 * The test thread plays the device: it sends a request through the socket, reads it at the peer,
 * answers with the CSeq found there, and waits on a Collector that the callbacks fill from the
 * pool's threads. The connection is made by the first request, so a test sends before it accepts.
 * Where nothing more may arrive, a test pauses for a moment and then looks at the count again.
 */
#include "../Support/ScriptedPeer.h"

#include "RtspSession/RtspSocket.h"

#include "ThreadPool.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace Corvane::Rtsp;
using CorvaneTest::Collector;
using CorvaneTest::HeaderOf;
using CorvaneTest::ScriptedPeer;

namespace {

class RecordingSink : public IInterleavedSink
{
public:
    int RtpChannel() const override { return 2; }
    int RtcpChannel() const override { return 3; }
    void ReadRawRtpData(const uint8_t* d, std::size_t n) override
    {
        // The length is passed on, so a zero byte inside a payload does not cut the recorded
        // string short.
        rtp.Add(std::string(reinterpret_cast<const char*>(d), n));
    }
    void ReadRawRtcpData(const uint8_t* d, std::size_t n) override
    {
        rtcp.Add(std::string(reinterpret_cast<const char*>(d), n));
    }
    Collector<std::string> rtp, rtcp;
};

// Builds one interleaved frame: '$', a channel byte, then the payload length in two bytes, high
// byte first. A payload of 1400 bytes gets 0x05 0x78. The length has 16 bits, so a payload may
// hold at most 65535 bytes.
std::string Frame(uint8_t channel, const std::string& payload)
{
    std::string f = "$";
    f += static_cast<char>(channel);
    f += static_cast<char>(payload.size() >> 8);
    f += static_cast<char>(payload.size() & 0xFF);
    return f + payload;
}

// The blank line that ends the headers follows extra directly, so extra must be empty or whole
// header lines, each with its own line end. There is no Content-Length, hence no body.
std::string Ok(const std::string& cseq, const std::string& extra = "")
{
    return "RTSP/1.0 200 OK\r\nCSeq: " + cseq + "\r\n" + extra + "\r\n";
}

struct SocketFixture : ::testing::Test {
    Corvane::ThreadPool pool{2};
    ScriptedPeer peer;
    std::shared_ptr<RtspSocket> socket;
    Collector<std::shared_ptr<RtspSocketResponse>> responses;
    Collector<int> events;

    void SetUp() override
    {
        pool.start();
        Make("rtsp://127.0.0.1:" + std::to_string(peer.port()) + "/stream");
    }
    // The callbacks hold a pointer to the fixture and write to its collectors. Members are
    // destroyed in reverse order, collectors before socket and pool, so the socket is closed and
    // the pool stopped here, while all of them still exist.
    void TearDown() override
    {
        if (socket)
            socket->Close();
        pool.stop();
    }
    // Points the fixture at another URL with a new socket. The collectors are kept, so responses
    // go on counting across sockets: after one earlier response, the new socket's first one is at
    // index 1.
    void Make(const std::string& url, const std::string& user = "admin", const std::string& password = "pw")
    {
        socket = std::make_shared<RtspSocket>(pool.ioContext(), url, user, password);
        socket->Open(10, 554, TransportTcp);
        socket->SetEventCallback([this](const std::shared_ptr<RtspEvent>& e) { events.Add(e->eventType); });
    }
    // Returns before the reply is there; it has to, because the same test thread then goes on to
    // read the request and answer it.
    void Send(const std::string& method)
    {
        socket->Write(method, "rtsp://127.0.0.1/stream", "",
                      [this](const std::shared_ptr<RtspSocketResponse>& r) { responses.Add(r); });
    }
};

// A loopback listener whose accept queue is full: the system drops further
// connection requests, so a connect to it neither completes nor fails until
// the connecting side gives up.
class FullBacklogListener
{
public:
    // Port 0 in the bind lets the system pick a free port, which getsockname reads back. If a step
    // fails, port() gives 0, and the test checks for that before it goes on.
    FullBacklogListener()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listen, 0) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // The system completes this connection without an accept, so the filler stays in the queue
        // and takes the only place that a backlog of 0 leaves.
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(m_filler, reinterpret_cast<sockaddr*>(&address), length) != 0)
            m_port = 0;
    }
    ~FullBacklogListener()
    {
        for (int fd : {m_listen, m_filler, m_accepted})
            if (fd >= 0)
                ::close(fd);
    }
    int port() const { return m_port; }
    // Takes the next connection off the queue (the filler first).
    int Accept(std::chrono::milliseconds timeout)
    {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1)
            return -1;
        // The listener owns the accepted descriptor and keeps one at a time: the next call closes
        // the former, so callers must not close it themselves.
        if (m_accepted >= 0)
            ::close(m_accepted);
        m_accepted = ::accept(m_listen, nullptr, nullptr);
        return m_accepted;
    }

private:
    int m_listen = -1, m_filler = -1, m_accepted = -1;
    int m_port = 0;
};

} // namespace

// Both requests wait for the same connect, and each must fail by its own 300 ms limit.
TEST(RtspSocketConnect, ConnectThatNeverCompletesIsBoundedByTheRequestTimeout)
{
    FullBacklogListener listener;
    ASSERT_NE(listener.port(), 0);
    Corvane::ThreadPool pool{2};
    pool.start();
    auto socket = std::make_shared<RtspSocket>(pool.ioContext(),
                                               "rtsp://127.0.0.1:" + std::to_string(listener.port()) + "/s", "", "");
    socket->Open(10, 554, TransportTcp);
    socket->SetRequestTimeouts(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
    Collector<std::shared_ptr<RtspSocketResponse>> responses;
    auto send = [&] {
        socket->Write("OPTIONS", "rtsp://127.0.0.1/s", "",
                      [&](const std::shared_ptr<RtspSocketResponse>& r) { responses.Add(r); });
    };
    const auto start = std::chrono::steady_clock::now();
    send();
    send();
    ASSERT_TRUE(responses.WaitFor(2));
    // The system's own connect time-out is far longer than 2 s, so ending sooner shows that the
    // socket's limit stopped the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    for (auto& r : responses.Values())
        EXPECT_EQ(r->statusCode, kStatusTimeout) << r->errorDetails;

    // The abandoned connect holds nothing up: once the device can take a
    // connection, the next request makes a new one and is answered.
    ASSERT_GE(listener.Accept(std::chrono::seconds(1)), 0); // the filler
    send();
    const int connection = listener.Accept(std::chrono::seconds(2));
    ASSERT_GE(connection, 0);
    std::string request;
    char buffer[512];
    // TCP may hand over the request in pieces, so reading goes on until the blank line that ends
    // the headers. The poll keeps a silent connection from blocking the test for good.
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd p{connection, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string reply = Ok(HeaderOf(request, "CSeq"));
    ASSERT_EQ(::write(connection, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    ASSERT_TRUE(responses.WaitFor(3));
    EXPECT_TRUE(responses.Values()[2]->isSuccess);
    // No fixture cleans up here, and the callbacks refer to the local collector, so the socket is
    // closed and the threads are stopped before it goes out of scope.
    socket->Close();
    pool.stop();
}

// Request i carries (i + 1) % 256: i = 254 gives 255, i = 255 gives 0 and i = 256 gives 1 again.
// Hence 257 rounds, the fewest that show the count going on after the wrap.
TEST_F(SocketFixture, CseqWrapsAfter255)
{
    std::vector<std::string> seen;
    for (int i = 0; i < 257; ++i) {
        Send("OPTIONS");
        // All requests share the connection that the first one opens, so there is one accept.
        if (i == 0) {
            ASSERT_TRUE(peer.Accept());
        }
        std::string request = peer.ReadRequest();
        ASSERT_FALSE(request.empty()) << i;
        seen.push_back(HeaderOf(request, "CSeq"));
        peer.Send(Ok(seen.back()));
        ASSERT_TRUE(responses.WaitFor(static_cast<std::size_t>(i + 1)));
    }
    EXPECT_EQ(seen[0], "1");
    EXPECT_EQ(seen[254], "255");
    EXPECT_EQ(seen[255], "0");
    EXPECT_EQ(seen[256], "1");
    for (auto& r : responses.Values())
        EXPECT_TRUE(r->isSuccess);
}

// The first request goes out without credentials. The 401 makes the socket repeat it under the
// next CSeq, and a second 401 is final: the caller gets that one and never hears of the first.
TEST_F(SocketFixture, DigestRetryPrefersSha256AndIsAnsweredOnce)
{
    Send("DESCRIBE");
    ASSERT_TRUE(peer.Accept());
    std::string first = peer.ReadRequest();
    EXPECT_EQ(HeaderOf(first, "Authorization"), "");
    const std::string challenges =
        "WWW-Authenticate: Digest realm=\"r\", nonce=\"n1\", qop=\"auth\", algorithm=SHA-256\r\n"
        "WWW-Authenticate: Digest realm=\"r\", nonce=\"n1\", qop=\"auth\", algorithm=MD5\r\n";
    // The five body bytes must be consumed with this reply. Left in the stream, they would stand
    // in front of the next status line.
    peer.Send("RTSP/1.0 401 Unauthorized\r\nCSeq: " + HeaderOf(first, "CSeq") + "\r\n" + challenges
              + "Content-Length: 5\r\n\r\nnope!");
    std::string second = peer.ReadRequest();
    std::string auth = HeaderOf(second, "Authorization");
    EXPECT_NE(auth.find("algorithm=\"SHA-256\""), std::string::npos) << auth;
    // The digest uri is the URL the socket was made with, port included, not the one without a
    // port that Send passes to Write.
    EXPECT_NE(auth.find("uri=\"rtsp://127.0.0.1:" + std::to_string(peer.port()) + "/stream\""), std::string::npos);
    EXPECT_EQ(HeaderOf(second, "CSeq"), "2");
    peer.Send("RTSP/1.0 401 Unauthorized\r\nCSeq: 2\r\n" + challenges + "\r\n");
    ASSERT_TRUE(responses.WaitFor(1));
    EXPECT_EQ(responses.Values()[0]->statusCode, 401);
    EXPECT_FALSE(responses.Values()[0]->isSuccess);
    EXPECT_TRUE(peer.ReadRequest(std::chrono::milliseconds(200)).empty()); // no third attempt
}

// The body of 100 bytes arrives as 30, 40 and 30. The pauses make it likely that the socket sees
// each piece in a read of its own.
TEST_F(SocketFixture, BodyInPiecesThenInterleavedFrameInSameRead)
{
    auto sink = std::make_shared<RecordingSink>();
    socket->SetRtpSession(sink);
    Send("DESCRIBE");
    ASSERT_TRUE(peer.Accept());
    peer.ReadRequest();
    const std::string body(100, 'b');
    peer.Send("RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 100\r\n\r\n" + body.substr(0, 30));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Send(body.substr(30, 40));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Three whole frames follow the end of the body at once. No sink has channel 9, so that frame
    // must be skipped by its length to find the next one. The last two bytes start a fourth frame,
    // whose length is still to come.
    peer.Send(body.substr(70) + Frame(2, "rtp") + Frame(3, "rtcp") + Frame(9, "nobody") + "$\x02");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Completes the split frame with length 0x0002 and payload "xy". The explicit size is needed
    // because the text starts with a zero byte.
    peer.Send(std::string("\x00\x02", 2) + "xy");
    ASSERT_TRUE(responses.WaitFor(1));
    EXPECT_EQ(responses.Values()[0]->content, body);
    ASSERT_TRUE(sink->rtp.WaitFor(2));
    EXPECT_EQ(sink->rtp.Values(), (std::vector<std::string>{"rtp", "xy"}));
    EXPECT_EQ(sink->rtcp.Values(), (std::vector<std::string>{"rtcp"}));
    EXPECT_EQ(responses.Size(), 1u);
}

// A time-out leaves the connection open, so the late answer comes in on the same stream. Its CSeq
// matches no waiting request, and it must not be handed to the second one.
TEST_F(SocketFixture, LateReplyToTimedOutRequestIsDropped)
{
    socket->SetRequestTimeouts(std::chrono::milliseconds(150), std::chrono::milliseconds(150));
    Send("OPTIONS");
    ASSERT_TRUE(peer.Accept());
    std::string first = peer.ReadRequest();
    ASSERT_TRUE(responses.WaitFor(1));
    EXPECT_EQ(responses.Values()[0]->statusCode, kStatusTimeout);
    Send("DESCRIBE");
    std::string second = peer.ReadRequest();
    // The late answer to the first request comes before the second's.
    peer.Send(Ok(HeaderOf(first, "CSeq"), "X-Which: first\r\n") + Ok(HeaderOf(second, "CSeq"), "X-Which: second\r\n"));
    ASSERT_TRUE(responses.WaitFor(2));
    EXPECT_EQ(responses.Values()[1]->Header("x-which").value_or(""), "second");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(responses.Size(), 2u);
}

// A recorder serving many streams answers one request after another: a
// request that waits behind others fails only once the device has been
// silent towards us for a whole time-out. The time-out is judged by an
// injected clock; the real timer (100 ms) only says when to look again, so
// what happens depends on the injected times alone.
TEST_F(SocketFixture, BusyDeviceKeepsARequestWaitingSilentDeviceTimesItOut)
{
    // Injected times count from now, so that what other tests' sockets told
    // the process about this address and port lies in the past.
    const auto base = std::chrono::steady_clock::now();
    // Atomic because the test thread sets it while the pool's threads may be reading the clock.
    std::atomic<int64_t> nowMs{0};
    socket->SetClock([&] { return base + std::chrono::milliseconds(nowMs.load()); });
    socket->SetRequestTimeouts(std::chrono::milliseconds(100), std::chrono::milliseconds(100));
    // Long enough for the 100 ms timer to look about three times.
    const auto waitSomeLooks = [] { std::this_thread::sleep_for(std::chrono::milliseconds(350)); };

    Send("DESCRIBE"); // the slow one, sent at 0
    Send("OPTIONS");
    ASSERT_TRUE(peer.Accept());
    const std::string describe = peer.ReadRequest();
    const std::string options = peer.ReadRequest();
    // The clock is moved before the reply is sent, so the reply counts as heard at 80 and not at
    // 0.
    nowMs = 80;
    peer.Send(Ok(HeaderOf(options, "CSeq"))); // the device answers another request at 80
    ASSERT_TRUE(responses.WaitFor(1));
    nowMs = 150; // past the time-out since sending, 70 ms since the device was last heard
    waitSomeLooks();
    EXPECT_EQ(responses.Size(), 1u) << "a busy device's request timed out";
    peer.Send(Ok(HeaderOf(describe, "CSeq"), "X-Which: describe\r\n"));
    ASSERT_TRUE(responses.WaitFor(2));
    EXPECT_TRUE(responses.Values()[1]->isSuccess);
    EXPECT_EQ(responses.Values()[1]->Header("x-which").value_or(""), "describe");

    // Silent since the last answer (150) for a whole time-out: the request fails.
    Send("SETUP");
    peer.ReadRequest();
    // 251 - 150 is 101 ms of silence, just over the time-out of 100.
    nowMs = 251;
    ASSERT_TRUE(responses.WaitFor(3));
    EXPECT_EQ(responses.Values()[2]->statusCode, kStatusTimeout);

    // A device that answers everything but this request is given up on
    // after six time-outs.
    Send("PLAY"); // sent at 251
    peer.ReadRequest();
    std::size_t answered = 3;
    // Twelve rounds, t = 300 to 850. Each request is sent at the former time and answered 50 ms
    // later at most, so the device is never silent for long. In the last round PLAY is 599 ms old,
    // just short of six time-outs.
    for (int64_t t = 300; t < 251 + 600; t += 50) { // never 100 ms without an answer
        Send("GET_PARAMETER");
        const std::string keepAlive = peer.ReadRequest();
        nowMs = t;
        peer.Send(Ok(HeaderOf(keepAlive, "CSeq")));
        ASSERT_TRUE(responses.WaitFor(++answered));
        ASSERT_TRUE(responses.Values().back()->isSuccess) << "PLAY ended early, at " << t;
    }
    // The last answer came at 850, only 1 ms ago, so silence cannot be the cause: PLAY fails
    // because 600 ms have passed since it was sent at 251.
    nowMs = 251 + 600;
    ASSERT_TRUE(responses.WaitFor(answered + 1));
    EXPECT_EQ(responses.Values().back()->statusCode, kStatusTimeout);
}

TEST_F(SocketFixture, TeardownWithoutReplyTimesOutAfterHalfASecond)
{
    Send("TEARDOWN");
    ASSERT_TRUE(peer.Accept());
    peer.ReadRequest();
    // Timing starts after the request has been read, a little later than the socket's own count,
    // so the lower bound is 400 ms and not 500.
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(responses.WaitFor(1));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(responses.Values()[0]->statusCode, kStatusTimeout);
    EXPECT_GE(took, std::chrono::milliseconds(400));
    EXPECT_LT(took, std::chrono::milliseconds(2000));
}

// A lost connection is told once. Here the waiting request's callback reports it, so no event is
// raised; the next test has no request waiting and gets the event instead.
TEST_F(SocketFixture, PeerCloseFailsWaitingRequestThenLaterWritesFail)
{
    Send("OPTIONS");
    ASSERT_TRUE(peer.Accept());
    peer.ReadRequest();
    peer.CloseConnection();
    ASSERT_TRUE(responses.WaitFor(1));
    EXPECT_EQ(responses.Values()[0]->statusCode, kStatusPeerClosed);
    // The socket is closed now: a further command fails instead of waiting.
    Send("PLAY");
    ASSERT_TRUE(responses.WaitFor(2));
    EXPECT_FALSE(responses.Values()[1]->isSuccess);
    EXPECT_EQ(events.Size(), 0u);
}

TEST_F(SocketFixture, PeerCloseWithoutRequestRaisesOneEvent)
{
    Send("OPTIONS");
    ASSERT_TRUE(peer.Accept());
    peer.Send(Ok(HeaderOf(peer.ReadRequest(), "CSeq")));
    ASSERT_TRUE(responses.WaitFor(1));
    peer.CloseConnection();
    ASSERT_TRUE(events.WaitFor(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(events.Values(), std::vector<int>{0});
}

// A refused connect counts as closed by the peer. A host that does not resolve and a URL that
// cannot be used both give status 0, and the error text tells them apart.
TEST_F(SocketFixture, RefusedAndUnusableHosts)
{
    peer.StopListening();
    Send("OPTIONS");
    ASSERT_TRUE(responses.WaitFor(1));
    EXPECT_EQ(responses.Values()[0]->statusCode, kStatusPeerClosed);

    Make("rtsp://camera.invalid/stream");
    Send("OPTIONS");
    ASSERT_TRUE(responses.WaitFor(2));
    EXPECT_EQ(responses.Values()[1]->statusCode, 0);
    EXPECT_EQ(responses.Values()[1]->errorDetails, "connect exception!!");

    Make("rtsp://admin:pw@a]b:554/0/H.264/media.qmf");
    Send("OPTIONS");
    ASSERT_TRUE(responses.WaitFor(3));
    EXPECT_EQ(responses.Values()[2]->statusCode, 0);
    // The text repeats the URL without the user name and password it was given with.
    EXPECT_EQ(responses.Values()[2]->errorDetails, "invalid RTSP URL: rtsp://a]b:554/0/H.264/media.qmf");
}

// Closing from our side drops the waiting request silently, whereas a close by the peer fails it
// with a status.
TEST_F(SocketFixture, CloseWhileWaitingNeverCallsBack)
{
    Send("OPTIONS");
    ASSERT_TRUE(peer.Accept());
    std::string request = peer.ReadRequest();
    socket->Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    peer.Send(Ok(HeaderOf(request, "CSeq")));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(responses.Size(), 0u);
}

// The length does not fit in 32 bits. The request ends with status 0, neither the 200 of the
// status line nor a time-out spent waiting for the body.
TEST_F(SocketFixture, MalformedReplyFailsTheRequest)
{
    Send("OPTIONS");
    ASSERT_TRUE(peer.Accept());
    peer.ReadRequest();
    peer.Send("RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 99999999999\r\n\r\n");
    ASSERT_TRUE(responses.WaitFor(1));
    EXPECT_FALSE(responses.Values()[0]->isSuccess);
    EXPECT_EQ(responses.Values()[0]->statusCode, 0);
}

// One thread sends media frames while another sends requests on the same connection. Each must go
// out whole, whatever the order.
TEST_F(SocketFixture, BackChannelFramesAndRequestsNeverInterleaveMidWrite)
{
    // One answered request first, so that the connection is up before the frames are written.
    Send("OPTIONS");
    ASSERT_TRUE(peer.Accept());
    peer.Send(Ok(HeaderOf(peer.ReadRequest(), "CSeq")));
    ASSERT_TRUE(responses.WaitFor(1));
    const std::string payload(1400, 'a');
    std::thread talker([&] {
        for (int i = 0; i < 200; ++i)
            socket->WriteBackChannelData(0, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    });
    for (int i = 0; i < 5; ++i)
        Send("GET_PARAMETER");
    // Joined before the first check below: a failed ASSERT returns at once, and destroying a
    // thread that is still joinable ends the whole program.
    talker.join();
    // Walk the stream: 200 whole frames and 5 whole requests, in any order.
    int frames = 0, requests = 0;
    while (frames < 200 || requests < 5) {
        std::string head = peer.ReadBytes(1, std::chrono::seconds(3));
        ASSERT_EQ(head.size(), 1u) << frames << " " << requests;
        // No request starts with '$', so the first byte tells which kind follows. A torn write
        // would show up as a wrong length, a foreign byte in the payload or an unknown method.
        if (head == "$") {
            std::string h = peer.ReadBytes(3);
            ASSERT_EQ(h.size(), 3u);
            // The casts keep bytes from 0x80 up from turning negative where char is signed. Here
            // 0x05 and 0x78 give 1400.
            std::size_t len = (static_cast<uint8_t>(h[1]) << 8) | static_cast<uint8_t>(h[2]);
            ASSERT_EQ(len, payload.size());
            ASSERT_EQ(peer.ReadBytes(len), payload);
            ++frames;
        } else {
            // The first byte is already taken, so it is put back in front before the method name
            // is compared.
            std::string rest = peer.ReadRequest();
            ASSERT_EQ((head + rest).rfind("GET_PARAMETER ", 0), 0u);
            ++requests;
        }
    }
}
