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

#include <cstdint>
#include <functional>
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
    // Closes the senders and the receive socket; a pending receive is
    // dropped without calling its handler.
    void Close();

    // One datagram as it arrived; `data` is valid during the handler only.
    struct Datagram {
        const std::uint8_t* data = nullptr;
        std::size_t length = 0;
        boost::asio::ip::udp::endpoint sender;
    };
    using ReceiveHandler = std::function<void(const boost::system::error_code&, const Datagram&)>;
    // Arms one receive on the receive socket; false when none is open. The
    // handler runs on the strand, never for a receive that Close() or a new
    // receive socket ended. The buffer lives with the pending receive, so the
    // set and its owner may be destroyed while one is pending.
    bool ReceiveOne(ReceiveHandler handler);

    boost::asio::ip::udp::socket* receiveSocket() { return m_receiveSocket ? &*m_receiveSocket : nullptr; }
    const DiscoveryTransport& transport() const { return m_transport; }

private:
    struct SendSocket {
        explicit SendSocket(const Strand& strand) : socket(strand) {}
        boost::asio::ip::udp::socket socket;
        Discovery::Frame buffer;
    };

    struct ReceiveState {
        std::vector<std::uint8_t> buffer;
        boost::asio::ip::udp::endpoint sender;
        std::uint64_t generation = 0;
    };

    Strand m_strand;
    DiscoveryTransport m_transport;
    std::shared_ptr<ReceiveState> m_receive;
    std::vector<std::shared_ptr<SendSocket>> m_senders;
    std::optional<boost::asio::ip::udp::socket> m_receiveSocket;
};

} // namespace Corvane::Core
