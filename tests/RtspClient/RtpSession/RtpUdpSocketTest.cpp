/*
 * Sends real loopback datagrams to an RtpUdpSocket and checks that those from an unexpected
 * address are counted and logged but not delivered. Accepted packets reach a Receiver on a pool
 * thread, which records their sequence numbers for the test thread. The log is captured by
 * swapping the process-wide default logger for the length of the test.
 */
#include "../Support/ScriptedPeer.h"

#include "RtpSession/RtpUdpSocket.h"

#include "ThreadPool.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

using namespace Corvane::Rtsp;
using CorvaneTest::Collector;

namespace {

class Receiver : public IRtpPacketReceiver
{
public:
    void ReadRawRtpData(const uint8_t* data, std::size_t) override { rtp.Add((data[2] << 8) | data[3]); }
    void ReadRawRtcpData(const uint8_t*, std::size_t) override {}
    void OnUdpError(const std::string&, bool) override {}
    Collector<int> rtp;
};

// What the default logger writes while the object lives.
class LogCapture
{
public:
    // Keeps the old default logger and installs one that writes bare messages into `m_stream`. The
    // destructor puts the old one back before the stream, a member, is destroyed, so the default
    // logger never points at a dead stream.
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        sink->set_pattern("%v");
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    std::string text()
    {
        spdlog::default_logger()->flush();
        return m_stream.str();
    }

private:
    std::ostringstream m_stream;
    std::shared_ptr<spdlog::logger> m_previous;
};

// Sends one 12-byte RTP packet with sequence number `seq` from `from`.
void SendFrom(const char* from, uint16_t toPort, uint16_t seq)
{
    // A new socket for each call, bound to `from` with port 0: the source address is the chosen
    // one, while the system picks the port. That is why the expected log text stops after "port ".
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << from;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(toPort);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    uint8_t packet[12] = {0x80, 96, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq)};
    ASSERT_EQ(::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 12);
    ::close(fd);
}

} // namespace

TEST(RtpUdpSocket, DatagramsFromAnotherAddressAreDroppedWithOneLogLineNamingIt)
{
    LogCapture log;
    Corvane::ThreadPool pool{2};
    pool.start();
    auto receiver = std::make_shared<Receiver>();
    auto socket = std::make_shared<RtpUdpSocket>(receiver, pool.ioContext(), 0, false);
    socket->SetReorderWindow(std::chrono::milliseconds(20));
    // Set before Start, so that no datagram is read while the filter is still missing.
    socket->SetExpectedSender("127.0.0.1");
    socket->Start();
    const uint16_t port = socket->GetLocalPort();
    // 127.0.0.2 is a loopback address too, but not the server's.
    for (uint16_t seq = 1; seq <= 5; ++seq)
        SendFrom("127.0.0.2", port, seq);
    // Sent last: had any of the five been let through, its lower number would show up beside 6 in
    // the receiver's list.
    SendFrom("127.0.0.1", port, 6);
    ASSERT_TRUE(receiver->rtp.WaitFor(1));
    EXPECT_EQ(receiver->rtp.Values(), std::vector<int>{6});
    EXPECT_EQ(socket->rejectedDatagrams(), 5u);
    socket->Close();
    // The pool stops before the log is read, so its threads no longer write to the stream.
    pool.stop();

    const std::string text = log.text();
    // The line is written at the first drop and therefore says 1, although the counter goes on to
    // 5.
    const std::string line = "Dropped 1 datagram(s) from 127.0.0.2 port ";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(": not the RTSP server 127.0.0.1; local port " + std::to_string(port), at), std::string::npos)
        << text;
    EXPECT_EQ(text.find("Dropped ", at + 1), std::string::npos) << "rate-limited to one line: " << text;
}
