#include "Ipv4SocketSet.h"

#include <Log.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>

namespace Corvane::Core {

namespace asio = boost::asio;
using asio::ip::udp;

Ipv4SocketSet::Ipv4SocketSet(Strand strand, DiscoveryTransport transport, std::shared_ptr<DiscoveryReceiver> receiver)
    : m_strand(std::move(strand))
    , m_transport(std::move(transport))
    , m_receiver(receiver ? std::move(receiver)
                          : std::make_shared<DiscoveryReceiver>(m_strand.get_inner_executor().context(),
                                                                  m_transport.replyPort))
    , m_generation(std::make_shared<std::atomic<std::uint64_t>>(0))
{
}

Ipv4SocketSet::~Ipv4SocketSet()
{
    Close();
}

bool Ipv4SocketSet::Listen(ReceiveHandler handler, std::string& error)
{
    StopListening();
    const std::uint64_t generation = *m_generation;
    auto current = m_generation;
    auto shared = std::make_shared<ReceiveHandler>(std::move(handler));
    m_listenId = m_receiver->Add(
        [strand = m_strand, current, generation, shared](const boost::system::error_code& ec,
                                                           const DiscoveryReceiver::Datagram& datagram) {
            // Onto the owner's strand; dropped there when the owner closed
            // or listened anew meanwhile.
            asio::post(strand, [current, generation, shared, ec, datagram] {
                if (*current != generation)
                    return;
                const auto* bytes = datagram.bytes ? datagram.bytes.get() : nullptr;
                (*shared)(ec, Datagram{bytes ? bytes->data() : nullptr, bytes ? bytes->size() : 0, datagram.sender});
            });
        },
        error);
    return m_listenId != 0;
}

void Ipv4SocketSet::StopListening()
{
    ++*m_generation;
    if (m_listenId != 0)
        m_receiver->Remove(m_listenId);
    m_listenId = 0;
}

void Ipv4SocketSet::SendFromEverySource(const Discovery::Frame& frame, const char* sentLine, const char* failedLine)
{
    m_senders.clear();
    boost::system::error_code ec;
    const auto destinationAddress = asio::ip::make_address_v4(m_transport.ipv4Destination, ec);
    if (ec) {
        CLOG_WARN(LogTag::Service, "Can not make ipv4 address from {}. skip it.", m_transport.ipv4Destination);
        return;
    }
    const udp::endpoint destination(destinationAddress, m_transport.requestPort);
    const auto sources = m_transport.Ipv4Sources();
    if (sources.empty())
        CLOG_WARN(LogTag::Service, "No IPv4 network interface that is up and can broadcast: nothing sent to {}",
                  m_transport.ipv4Destination);
    for (const auto& source : sources) {
        const auto address = asio::ip::make_address_v4(source.address, ec);
        if (ec) {
            CLOG_WARN(LogTag::Service, "Can not make ipv4 address from {}. skip it.", source.address);
            continue;
        }
        auto sender = std::make_shared<SendSocket>(m_strand);
        sender->socket.open(udp::v4(), ec);
        if (ec) {
            CLOG_WARN(LogTag::Service, "Can not open send socket. ip={}, what={}", source.address, ec.message());
            continue;
        }
        sender->socket.bind(udp::endpoint(address, 0), ec);
        if (ec) {
            CLOG_WARN(LogTag::Service, "Can not bind send socket, ip={}, what={}", source.address, ec.message());
            continue;
        }
        sender->socket.set_option(asio::socket_base::broadcast(true), ec);
        if (ec) {
            CLOG_WARN(LogTag::Service, "Set broadcast send socket, ip={}, what={}", source.address, ec.message());
            continue;
        }
        m_senders.push_back(sender);
        sender->buffer = frame;
        CLOG_DEBUG(LogTag::Service, fmt::runtime(sentLine), source.address);
        // The completion keeps the socket and its buffer alive until the
        // send is over, also when a cancel closed the socket meanwhile.
        sender->socket.async_send_to(asio::buffer(sender->buffer), destination,
                                     [sender, ip = source.address, failedLine](const boost::system::error_code& error,
                                                                               std::size_t) {
                                         if (error && error != asio::error::operation_aborted)
                                             CLOG_WARN(LogTag::Service, fmt::runtime(failedLine), ip, error.message());
                                     });
    }
}

void Ipv4SocketSet::Close()
{
    boost::system::error_code ignored;
    for (auto& sender : m_senders)
        sender->socket.close(ignored);
    m_senders.clear();
    StopListening();
}

} // namespace Corvane::Core
