/*
 * Moves datagrams between one bound UDP socket and its owner. The constructor binds at once; Open,
 * SetExpectedSender and the public flags belong before Start, which posts the first receive and,
 * for RTP, the reorder timer. Each receive handler checks the sender, passes the bytes to the
 * owner as RTCP or to the reorder buffer as RTP, and then arms the next receive, so one at a time
 * is pending. Because these handlers share m_strand, the buffer, m_reorder and the error counters
 * need no lock. m_closed stops handlers that were already queued when Close ran.
 */
#include "RtpUdpSocket.h"

#include "Log.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/post.hpp>

namespace Corvane::Rtsp {

namespace asio = boost::asio;

namespace {
constexpr const char* kRtpUdpSocketTag = "[RTP-UDP] ";

// Turns an IPv4-mapped IPv6 address into plain IPv4, so that both forms of the same sender compare
// equal.
asio::ip::address Normalise(const asio::ip::address& a)
{
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    return a;
}
} // namespace

RtpUdpSocket::RtpUdpSocket(std::weak_ptr<IRtpPacketReceiver> owner, asio::io_context& ioContext, uint16_t port,
                           bool ipv6)
    : m_owner(std::move(owner))
    , m_ioContext(ioContext)
    , m_strand(asio::make_strand(ioContext))
    , m_ipv6(ipv6)
    , m_reorderTimer(ioContext)
    , m_receiveBuffer(std::make_shared<std::array<uint8_t, 65535>>())
{
    MakeBindSocket(port);
    boost::system::error_code ec;
    // A large kernel buffer absorbs bursts between two receives. The system may grant another
    // size, so the real one is read back for the log; a refusal is not an error.
    m_socket->set_option(asio::socket_base::receive_buffer_size(1024000), ec);
    if (!ec) {
        asio::socket_base::receive_buffer_size size;
        m_socket->get_option(size, ec);
        CLOG_DEBUG(kRtpUdpSocketTag, "RtpUdpSocket::RtpUdpSocket(), bufferSize={}", size.value());
    }
    CLOG_DEBUG(kRtpUdpSocketTag, "RtpUdpSocket::RtpUdpSocket()");
}

RtpUdpSocket::~RtpUdpSocket()
{
    CLOG_DEBUG(kRtpUdpSocketTag, "RtpUdpSocket::~RtpUdpSocket()");
}

void RtpUdpSocket::MakeBindSocket(uint16_t port)
{
    // The wanted port is tried first, then 0, which lets the system choose. If 5000 is busy, the
    // second pass may bind 49152, and only GetLocalPort() tells the caller. When 0 was asked for,
    // the second pass is a plain retry.
    for (uint16_t tryPort : {port, uint16_t(0)}) {
        boost::system::error_code ec;
        auto socket = std::make_shared<Udp::socket>(m_ioContext);
        const Udp protocol = m_ipv6 ? Udp::v6() : Udp::v4();
        socket->open(protocol, ec);
        // Each step runs only if the one before it succeeded, so the last check of ec covers open,
        // option and bind together.
        if (!ec)
            socket->set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            socket->bind(Udp::endpoint(protocol, tryPort), ec);
        if (!ec) {
            m_socket = socket;
            if (tryPort == 0 && port != 0)
                CLOG_WARN(kRtpUdpSocketTag, "RtpUdpSocket::MakeBindSocket() new port port:{} end", GetLocalPort());
            return;
        }
        CLOG_WARN(kRtpUdpSocketTag, "RtpUdpSocket::MakeBindSocket() exception2...use anoymous port:{}", tryPort);
        m_socket = socket; // keep an object even when everything failed; receiving then reports the error
    }
}

uint16_t RtpUdpSocket::GetLocalPort() const
{
    boost::system::error_code ec;
    auto endpoint = m_socket->local_endpoint(ec);
    // 0 stands for a socket that is not open; the port pair search relies on it to spot a failed
    // bind.
    return ec ? 0 : endpoint.port();
}

void RtpUdpSocket::SetExpectedSender(const std::string& address)
{
    std::string host = address;
    if (host.size() >= 2 && host.front() == '[')
        host = host.substr(1, host.size() - 2);
    boost::system::error_code ec;
    auto parsed = asio::ip::make_address(host, ec);
    // Stored in normalised form, since OnReceive() normalises the address it compares with this
    // one.
    if (!ec)
        m_expectedSender = Normalise(parsed);
}

bool RtpUdpSocket::Open(const std::string& serverAddress, uint16_t serverPort, bool multicast, std::string& error)
{
    m_serverAddress = serverAddress;
    m_serverPort = serverPort;
    m_multicast = multicast;
    std::string host = serverAddress;
    if (host.size() >= 2 && host.front() == '[')
        host = host.substr(1, host.size() - 2);
    boost::system::error_code ec;
    auto address = asio::ip::make_address(host, ec);
    if (ec) {
        CLOG_ERROR(kRtpUdpSocketTag, "can not resolve server ip::{}, port::{}", serverAddress, serverPort);
        return true; // receiving still works; only back-channel sending has no target
    }
    if (multicast) {
        // A failed join returns before m_remoteEndpoint is set, so this socket also has no target
        // for sending.
        m_socket->set_option(asio::ip::multicast::join_group(address), ec);
        if (ec) {
            error = "multicast join of " + host + " failed: " + ec.message();
            CLOG_ERROR(kRtpUdpSocketTag, "{}", error);
            return false;
        }
    }
    m_remoteEndpoint = Udp::endpoint(address, serverPort);
    return true;
}

void RtpUdpSocket::SetMulticastTtl(int ttl)
{
    boost::system::error_code ec;
    m_socket->set_option(asio::ip::multicast::hops(ttl), ec);
    // A failure is only logged: the system's hop limit then stays in force, and receiving does not
    // depend on it.
    if (ec)
        CLOG_WARN(kRtpUdpSocketTag, "multicast ttl {} not set: {}", ttl, ec.message());
}

void RtpUdpSocket::Start()
{
    asio::post(m_strand, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->m_closed)
            return;
        self->m_reorder.Reset();
        // RTCP bypasses the reorder buffer, so its socket has nothing for the timer to release.
        if (!self->isRtcpSocket)
            self->ArmReorderTimer();
        self->Receive();
    });
}

void RtpUdpSocket::ArmReorderTimer()
{
    // Four checks per window, but never less than 5 ms apart: 100 ms gives 25 ms, while 12 ms
    // would give 3 and is raised to 5.
    m_reorderTimer.expires_after(std::max(m_reorder.window() / 4, std::chrono::milliseconds(5)));
    m_reorderTimer.async_wait(asio::bind_executor(m_strand, [weak = weak_from_this()](const boost::system::error_code& ec) {
        auto self = weak.lock();
        // Cancelling sets ec, but a handler that was already queued arrives without an error;
        // m_closed catches that one.
        if (!self || self->m_closed || ec)
            return;
        self->m_reorder.Poll(RtpReorderBuffer::Clock::now(),
                             [&](uint8_t* d, std::size_t n) { self->Deliver(d, n); });
        self->ArmReorderTimer();
    }));
}

void RtpUdpSocket::Receive()
{
    // The handler holds its own references to the buffer and the socket, so both last until it has
    // run, while the weak pointer lets this object go in the meantime.
    auto buffer = m_receiveBuffer;
    auto socket = m_socket;
    socket->async_receive_from(
        asio::buffer(*buffer), m_senderEndpoint,
        asio::bind_executor(m_strand, [weak = weak_from_this(), buffer, socket](const boost::system::error_code& ec,
                                                                                std::size_t n) {
            auto self = weak.lock();
            if (!self || self->m_closed)
                return;
            self->OnReceive(ec, n);
        }));
}

void RtpUdpSocket::Deliver(uint8_t* data, std::size_t length)
{
    // Locking keeps the owner alive during the call; once it is gone, packets are dropped.
    if (auto owner = m_owner.lock())
        owner->ReadRawRtpData(data, length);
}

void RtpUdpSocket::OnReceive(const boost::system::error_code& ec, std::size_t bytes)
{
    if (ec) {
        // These two follow from Close(). Returning without a report or a new Receive() ends the
        // loop.
        if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor)
            return;
        CLOG_INFO(kRtpUdpSocketTag, "Read error! error={}, message={}", ec.value(), ec.message());
        // ICMP port-unreachable and truncation are transient on UDP: report
        // and keep receiving, up to a bound of errors in a row.
        const bool fatal = ++m_consecutiveErrors >= kMaxConsecutiveErrors;
        if (auto owner = m_owner.lock())
            owner->OnUdpError("UDP receive error: " + ec.message(), fatal);
        if (!fatal)
            Receive();
        return;
    }
    m_consecutiveErrors = 0;
    // Only the address is compared, so the server may send from any port.
    if (m_expectedSender && Normalise(m_senderEndpoint.address()) != *m_expectedSender) {
        ++m_rejected; // not from the RTSP server
        NoteForeignSender();
        Receive();
        return;
    }
    uint8_t* data = m_receiveBuffer->data();
    // 12 bytes is the fixed RTP header. The check also guarantees that data[1] below was received.
    if (bytes < 12) {
        CLOG_ERROR(kRtpUdpSocketTag, "RTP size is too small, size={}", bytes);
    } else if (isRtcpSocket || (rtcpMux && (data[1] & 0x7F) >= 64 && (data[1] & 0x7F) <= 95)) {
        if (auto owner = m_owner.lock())
            owner->ReadRawRtcpData(data, bytes);
    } else {
        m_reorder.Push(data, bytes, RtpReorderBuffer::Clock::now(), [this](uint8_t* d, std::size_t n) { Deliver(d, n); });
    }
    // Re-armed last, because the next receive overwrites the buffer that was just being read.
    Receive();
}

void RtpUdpSocket::NoteForeignSender()
{
    // A device with several addresses may send its media from one the RTSP
    // connection does not use: the video is then lost with no other trace.
    // One line per interval keeps a stream of such datagrams from flooding the log.
    ++m_rejectedSinceLog;
    const auto now = std::chrono::steady_clock::now();
    // With drops at 0, 3, 9 and 11 s, the first is logged at once, the next two are only counted,
    // and the last logs a count of 3. The address shown is that of the latest datagram.
    if (m_lastForeignLog && now - *m_lastForeignLog < kForeignSenderLogInterval)
        return;
    m_lastForeignLog = now;
    CLOG_WARN(kRtpUdpSocketTag, "Dropped {} datagram(s) from {} port {}: not the RTSP server {}; local port {}", m_rejectedSinceLog,
              m_senderEndpoint.address().to_string(), m_senderEndpoint.port(), m_expectedSender->to_string(),
              GetLocalPort());
    m_rejectedSinceLog = 0;
}

void RtpUdpSocket::Close()
{
    // A strong reference, unlike in the other handlers: the owner may drop the socket right after
    // this call, and it must live until it is closed. Close() returns before that has happened.
    asio::post(m_strand, [self = shared_from_this()] {
        // Set first, so that handlers queued behind this one see it and leave.
        self->m_closed = true;
        boost::system::error_code ignored;
        self->m_socket->cancel(ignored);
        self->m_socket->shutdown(Udp::socket::shutdown_both, ignored);
        self->m_socket->close(ignored);
        self->m_reorderTimer.cancel();
        self->m_reorder.Reset();
    });
}

void RtpUdpSocket::WriteBackChannelData(const uint8_t* data, std::size_t length)
{
    // The post runs after this call has returned, when the caller may have freed its packet, so
    // the bytes are copied.
    auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + length);
    // Sends start on the strand too: one socket object, one thread at a time.
    asio::post(m_strand, [weak = weak_from_this(), bytes] {
        auto self = weak.lock();
        if (!self || self->m_closed || !self->m_remoteEndpoint)
            return;
        self->m_socket->async_send_to(asio::buffer(*bytes), *self->m_remoteEndpoint,
                                      [bytes, socket = self->m_socket](const boost::system::error_code& ec, std::size_t) {
                                          if (ec)
                                              CLOG_INFO(kRtpUdpSocketTag,
                                                        "RtpUdpSocket::WriteBackChannelData() error! error={}, message={}",
                                                        ec.value(), ec.message());
                                      });
    });
}

} // namespace Corvane::Rtsp
