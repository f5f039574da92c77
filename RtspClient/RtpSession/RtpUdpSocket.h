#pragma once

// One UDP socket of an RTP session: receives RTP (put back into order) or
// RTCP, accepts datagrams only from the RTSP server, and sends back-channel
// packets. Its own strand serialises receiving, the reorder timer and closing.
// Internal header of the RTSP client.

#include "RtpReorderBuffer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace Corvane::Rtsp {

class IRtpPacketReceiver
{
public:
    virtual ~IRtpPacketReceiver() = default;
    virtual void ReadRawRtpData(const uint8_t* data, std::size_t length) = 0;
    virtual void ReadRawRtcpData(const uint8_t* data, std::size_t length) = 0;
    // A receive problem worth knowing about (the socket keeps receiving
    // unless `fatal`).
    virtual void OnUdpError(const std::string& what, bool fatal) = 0;
};

class RtpUdpSocket : public std::enable_shared_from_this<RtpUdpSocket>
{
public:
    using Udp = boost::asio::ip::udp;
    static constexpr int kMaxConsecutiveErrors = 50;
    // At most one log line per interval about datagrams from a foreign address.
    static constexpr std::chrono::seconds kForeignSenderLogInterval{10};

    RtpUdpSocket(std::weak_ptr<IRtpPacketReceiver> owner, boost::asio::io_context& ioContext, uint16_t port,
                 bool ipv6);
    virtual ~RtpUdpSocket();

    // Opens and binds on the port; a busy port falls back to one the system picks.
    void MakeBindSocket(uint16_t port);
    uint16_t GetLocalPort() const;
    // Joins the group for multicast and sets the remote endpoint; false (with
    // `error`) when the group cannot be joined.
    bool Open(const std::string& serverAddress, uint16_t serverPort, bool multicast, std::string& error);
    // Hop limit of what this socket sends to a group.
    void SetMulticastTtl(int ttl);
    // Only datagrams from this address are accepted (the RTSP server's).
    void SetExpectedSender(const std::string& address);
    void Start();
    void Close();
    void WriteBackChannelData(const uint8_t* data, std::size_t length);

    void SetReorderWindow(std::chrono::milliseconds window) { m_reorder = RtpReorderBuffer(window); }
    std::size_t rejectedDatagrams() const { return m_rejected.load(); }

    bool isRtcpSocket = false;
    bool rtcpMux = false;

private:
    void Receive();
    void OnReceive(const boost::system::error_code& ec, std::size_t bytes);
    void ArmReorderTimer();
    void Deliver(uint8_t* data, std::size_t length);
    void NoteForeignSender();

    std::weak_ptr<IRtpPacketReceiver> m_owner;
    boost::asio::io_context& m_ioContext;
    boost::asio::strand<boost::asio::io_context::executor_type> m_strand;
    bool m_ipv6 = false;
    std::shared_ptr<Udp::socket> m_socket;
    std::optional<Udp::endpoint> m_remoteEndpoint;
    std::optional<boost::asio::ip::address> m_expectedSender;
    Udp::endpoint m_senderEndpoint;
    std::string m_serverAddress;
    uint16_t m_serverPort = 0;
    bool m_multicast = false;
    boost::asio::steady_timer m_reorderTimer;
    RtpReorderBuffer m_reorder;
    std::shared_ptr<std::array<uint8_t, 65535>> m_receiveBuffer;
    std::atomic<bool> m_closed{false};
    std::atomic<std::size_t> m_rejected{0};
    int m_consecutiveErrors = 0;
    std::size_t m_rejectedSinceLog = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastForeignLog;
};

} // namespace Corvane::Rtsp
