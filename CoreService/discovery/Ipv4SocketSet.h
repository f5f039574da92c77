#pragma once

// The IPv4 sockets every discovery-protocol operation opens: one receive
// socket on the reply port, and one broadcasting send socket per local
// IPv4 address, each sending the operation's request once. Used only on
// its owner's strand.

#include "DiscoveryDatagram.h"
#include "DiscoveryTransport.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/strand.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Core {

class Ipv4SocketSet
{
public:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    Ipv4SocketSet(Strand strand, DiscoveryTransport transport);
    ~Ipv4SocketSet();
    Ipv4SocketSet(const Ipv4SocketSet&) = delete;
    Ipv4SocketSet& operator=(const Ipv4SocketSet&) = delete;

    // A new receive socket in place of the old one; false with the reason
    // when it cannot be opened, configured or bound.
    bool OpenReceiveSocket(std::string& error);
    // Sends `frame` from every local IPv4 source; `sentLine` and
    // `failedLine` are the owner's log texts ("{}" for the address, then
    // the error).
    void SendFromEverySource(const Discovery::Frame& frame, const char* sentLine, const char* failedLine);
    // Closes the senders and the receive socket; a pending receive completes
    // as aborted.
    void Close();

    boost::asio::ip::udp::socket* receiveSocket() { return m_receiveSocket ? &*m_receiveSocket : nullptr; }
    const DiscoveryTransport& transport() const { return m_transport; }

private:
    struct SendSocket {
        explicit SendSocket(const Strand& strand) : socket(strand) {}
        boost::asio::ip::udp::socket socket;
        Discovery::Frame buffer;
    };

    Strand m_strand;
    DiscoveryTransport m_transport;
    std::vector<std::shared_ptr<SendSocket>> m_senders;
    std::optional<boost::asio::ip::udp::socket> m_receiveSocket;
};

} // namespace Corvane::Core
