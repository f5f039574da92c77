#include "Ipv4SocketSet.h"

#include <Log.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>

namespace Corvane::Core {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {
constexpr int kReceiveBufferBytes = 102400;
}

Ipv4SocketSet::Ipv4SocketSet(Strand strand, DiscoveryTransport transport)
    : m_strand(std::move(strand))
    , m_transport(std::move(transport))
    , m_receive(std::make_shared<ReceiveState>())
{
    m_receive->buffer.assign(Discovery::kReceiveBufferSize, 0);
}

Ipv4SocketSet::~Ipv4SocketSet()
{
    Close();
}

bool Ipv4SocketSet::OpenReceiveSocket(std::string& error)
{
    ++m_receive->generation;
    m_receiveSocket.reset();
    m_receiveSocket.emplace(m_strand);
    boost::system::error_code ec;
    auto& socket = *m_receiveSocket;
    socket.open(udp::v4(), ec);
    if (!ec)
        socket.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        socket.set_option(asio::socket_base::receive_buffer_size(kReceiveBufferBytes), ec);
    if (!ec)
        socket.bind(udp::endpoint(udp::v4(), m_transport.replyPort), ec);
    if (ec) {
        error = ec.message();
        m_receiveSocket.reset();
        return false;
    }
    return true;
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
    ++m_receive->generation;
    boost::system::error_code ignored;
    for (auto& sender : m_senders)
        sender->socket.close(ignored);
    m_senders.clear();
    if (m_receiveSocket) {
        m_receiveSocket->cancel(ignored);
        m_receiveSocket->close(ignored);
        m_receiveSocket.reset();
    }
}

bool Ipv4SocketSet::ReceiveOne(ReceiveHandler handler)
{
    if (!m_receiveSocket)
        return false;
    auto state = m_receive;
    const auto generation = state->generation;
    m_receiveSocket->async_receive_from(
        asio::buffer(state->buffer), state->sender,
        asio::bind_executor(m_strand, [state, generation, handler = std::move(handler)](
                                          const boost::system::error_code& ec, std::size_t length) {
            if (ec == asio::error::operation_aborted || generation != state->generation)
                return;
            handler(ec, Datagram{state->buffer.data(), length, state->sender});
        }));
    return true;
}

} // namespace Corvane::Core
