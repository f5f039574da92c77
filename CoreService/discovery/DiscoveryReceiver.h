#pragma once

// The one socket on the discovery protocol's reply port. Discovery, IP
// setting and first passwords all wait for answers on that port; with a
// socket each, bound with address reuse, the kernel hands a unicast answer
// to the last bound socket only, so one of two operations running at once
// lost its answers. Here every datagram goes to every listener, and each
// listener picks out what belongs to its requests. The socket is open while
// at least one listener is registered. Thread-safe.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/strand.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Core {

class DiscoveryReceiver : public std::enable_shared_from_this<DiscoveryReceiver>
{
public:
    struct Datagram {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes; // empty on an error
        boost::asio::ip::udp::endpoint sender;
    };
    // Called on the receiver's strand; a listener that works on a strand of
    // its own posts there. An error other than a cancel ends the socket and
    // every registration: the listeners are told once, then dropped.
    using Listener = std::function<void(const boost::system::error_code&, const Datagram&)>;

    // Always held by a shared pointer: pending receives refer to it weakly.
    DiscoveryReceiver(boost::asio::io_context& ioContext, std::uint16_t port);
    ~DiscoveryReceiver();
    DiscoveryReceiver(const DiscoveryReceiver&) = delete;
    DiscoveryReceiver& operator=(const DiscoveryReceiver&) = delete;

    // Registers `listener`, opening the socket for the first one. 0 with the
    // reason when the socket cannot be opened, configured or bound.
    std::uint64_t Add(Listener listener, std::string& error);
    // Unregisters; the last one closes the socket. Unknown ids are ignored.
    void Remove(std::uint64_t id);

    std::uint16_t port() const { return m_port; }

private:
    bool OpenLocked(std::string& error);
    void CloseLocked();
    void ArmLocked();
    void OnReceived(std::uint64_t generation, const boost::system::error_code& ec, std::size_t length);

    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
    Strand m_strand;
    const std::uint16_t m_port;
    std::mutex m_mutex;
    std::optional<boost::asio::ip::udp::socket> m_socket;
    struct ReceiveState {
        std::vector<std::uint8_t> buffer;
        boost::asio::ip::udp::endpoint sender;
    };
    std::shared_ptr<ReceiveState> m_receive;
    std::map<std::uint64_t, Listener> m_listeners;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_generation = 0; // a completion of a closed socket is dropped
};

} // namespace Corvane::Core
