#pragma once

// The IPv4 sockets every discovery-protocol operation uses: a listening
// place on the reply port's shared receiver, and one broadcasting send
// socket per local IPv4 address, each sending the operation's request once.
// Used only on its owner's strand.

#include "DiscoveryDatagram.h"
#include "DiscoveryReceiver.h"
#include "DiscoveryTransport.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {

class Ipv4SocketSet
{
public:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    // `receiver` is the reply port's socket shared with the other
    // operations; without one the set makes its own.
    Ipv4SocketSet(Strand strand, DiscoveryTransport transport, std::shared_ptr<DiscoveryReceiver> receiver = nullptr);
    ~Ipv4SocketSet();
    Ipv4SocketSet(const Ipv4SocketSet&) = delete;
    Ipv4SocketSet& operator=(const Ipv4SocketSet&) = delete;

    // Sends `frame` from every local IPv4 source; `sentLine` and
    // `failedLine` are the owner's log texts ("{}" for the address, then
    // the error).
    void SendFromEverySource(const Discovery::Frame& frame, const char* sentLine, const char* failedLine);
    // Stops listening and closes the senders; a datagram already on its way
    // to the handler is dropped.
    void Close();

    // One datagram as it arrived; `data` is valid during the handler only.
    struct Datagram {
        const std::uint8_t* data = nullptr;
        std::size_t length = 0;
        boost::asio::ip::udp::endpoint sender;
    };
    using ReceiveHandler = std::function<void(const boost::system::error_code&, const Datagram&)>;
    // Hands every datagram that reaches the reply port to `handler`, on the
    // strand, until Close(); false with the reason when the port's socket
    // cannot be opened, configured or bound. Listening again replaces the
    // handler. A receive error is passed to the handler once; nothing more
    // arrives, and the owner closes the set before it listens again.
    bool Listen(ReceiveHandler handler, std::string& error);
    bool listening() const { return m_listenId != 0; }

    const DiscoveryTransport& transport() const { return m_transport; }
    const std::shared_ptr<DiscoveryReceiver>& receiver() const { return m_receiver; }

private:
    struct SendSocket {
        explicit SendSocket(const Strand& strand) : socket(strand) {}
        boost::asio::ip::udp::socket socket;
        Discovery::Frame buffer;
    };

    void StopListening();

    Strand m_strand;
    DiscoveryTransport m_transport;
    std::shared_ptr<DiscoveryReceiver> m_receiver;
    std::vector<std::shared_ptr<SendSocket>> m_senders;
    std::uint64_t m_listenId = 0;
    // Raised by every Close and Listen: a datagram posted for an earlier
    // listening is dropped.
    std::shared_ptr<std::atomic<std::uint64_t>> m_generation;
};

} // namespace Corvane::Core
