#include "RtpSession/RtpSession.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <gtest/gtest.h>

using namespace Corvane::Rtsp;
namespace asio = boost::asio;

// A group is heard only on its own port: when that port is taken, the
// sockets must not quietly move to a port of the system's choice, which
// would leave the media waiting for nothing.
TEST(RtpSessionMulticast, BusyGroupPortFailsInsteadOfListeningElsewhere)
{
    asio::io_context io;
    asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0)); // no SO_REUSEADDR
    const uint16_t busy = holder.local_endpoint().port();

    auto rtp = std::make_shared<RtpSession>(io);
    rtp->Initialize("rtsp://127.0.0.1/stream=0", 0, SdpMedia{}, nullptr);
    ASSERT_TRUE(rtp->CreateUDPSocket(false, 0));
    UdpTransport transport;
    transport.multicast = true;
    transport.address = "239.255.42.9";
    transport.clientRtpPort = transport.serverRtpPort = busy;
    transport.clientRtcpPort = transport.serverRtcpPort = static_cast<uint16_t>(busy + 1);
    transport.expectedSender = "127.0.0.1";
    std::string error;
    EXPECT_FALSE(rtp->SetupUdpTransport(transport, error));
    EXPECT_NE(error.find("multicast port " + std::to_string(busy)), std::string::npos) << error;
    rtp->Close();
    io.run();
}

// The sockets are remade on the pair the reply names, so the port the SDP
// (or the first free pair) gave no longer matters.
TEST(RtpSessionMulticast, RebindsToTheReplyPortPair)
{
    asio::io_context io;
    // A free even port whose successor is free too.
    uint16_t even = 0;
    for (int attempt = 0; attempt < 64 && even == 0; ++attempt) {
        asio::ip::udp::socket probe(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
        const uint16_t p = probe.local_endpoint().port();
        if (p % 2 != 0 || p == 65534)
            continue;
        boost::system::error_code ec;
        asio::ip::udp::socket next(io);
        next.open(asio::ip::udp::v4(), ec);
        next.bind(asio::ip::udp::endpoint(asio::ip::udp::v4(), static_cast<uint16_t>(p + 1)), ec);
        if (!ec)
            even = p;
    }
    ASSERT_NE(even, 0);

    auto rtp = std::make_shared<RtpSession>(io);
    rtp->Initialize("rtsp://127.0.0.1/stream=0", 0, SdpMedia{}, nullptr);
    ASSERT_TRUE(rtp->CreateUDPSocket(false, 0));
    UdpTransport transport;
    transport.multicast = false; // joining needs a multicast route; the rebind does not
    transport.address = "127.0.0.1";
    transport.clientRtpPort = transport.serverRtpPort = even;
    transport.clientRtcpPort = transport.serverRtcpPort = static_cast<uint16_t>(even + 1);
    std::string error;
    ASSERT_TRUE(rtp->SetupUdpTransport(transport, error)) << error;
    EXPECT_EQ(rtp->RtpLocalPort(), even);
    EXPECT_EQ(rtp->RtcpLocalPort(), even + 1);
    rtp->Close();
    io.run();
}
