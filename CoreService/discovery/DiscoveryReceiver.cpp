#include "DiscoveryReceiver.h"

#include "DiscoveryDatagram.h"

#include <Log.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>

#include <algorithm>

namespace Corvane::Core {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {
constexpr int kReceiveBufferBytes = 102400;
}

DiscoveryReceiver::DiscoveryReceiver(asio::io_context& ioContext, std::uint16_t port)
    : m_strand(asio::make_strand(ioContext))
    , m_port(port)
    , m_receive(std::make_shared<ReceiveState>())
{
    m_receive->buffer.assign(Discovery::kReceiveBufferSize, 0);
}

DiscoveryReceiver::~DiscoveryReceiver()
{
    std::lock_guard lock(m_mutex);
    CloseLocked();
}

std::uint64_t DiscoveryReceiver::Add(Listener listener, std::string& error)
{
    std::lock_guard lock(m_mutex);
    if (!m_socket && !OpenLocked(error))
        return 0;
    const std::uint64_t id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void DiscoveryReceiver::Remove(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    if (m_listeners.erase(id) && m_listeners.empty())
        CloseLocked();
}

bool DiscoveryReceiver::OpenLocked(std::string& error)
{
    m_socket.emplace(m_strand);
    boost::system::error_code ec;
    auto& socket = *m_socket;
    socket.open(udp::v4(), ec);
    // Address reuse lets another program that speaks the protocol wait on
    // the port as well (broadcast answers reach both).
    if (!ec)
        socket.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        socket.set_option(asio::socket_base::receive_buffer_size(kReceiveBufferBytes), ec);
    if (!ec)
        socket.bind(udp::endpoint(udp::v4(), m_port), ec);
    if (ec) {
        error = ec.message();
        m_socket.reset();
        return false;
    }
    ++m_generation;
    ArmLocked();
    return true;
}

void DiscoveryReceiver::CloseLocked()
{
    ++m_generation;
    if (!m_socket)
        return;
    boost::system::error_code ignored;
    m_socket->cancel(ignored);
    m_socket->close(ignored);
    m_socket.reset();
}

void DiscoveryReceiver::ArmLocked()
{
    // The buffer lives with the pending receive, so the receiver may go
    // while one is pending.
    std::weak_ptr<DiscoveryReceiver> weak = weak_from_this();
    auto state = m_receive;
    const auto generation = m_generation;
    m_socket->async_receive_from(
        asio::buffer(state->buffer), state->sender,
        asio::bind_executor(m_strand, [weak, state, generation](const boost::system::error_code& ec,
                                                                std::size_t length) {
            if (auto self = weak.lock())
                self->OnReceived(generation, ec, length);
        }));
}

void DiscoveryReceiver::OnReceived(std::uint64_t generation, const boost::system::error_code& ec, std::size_t length)
{
    std::vector<Listener> listeners;
    Datagram datagram;
    {
        std::lock_guard lock(m_mutex);
        if (ec == asio::error::operation_aborted || generation != m_generation || !m_socket)
            return;
        for (const auto& entry : m_listeners)
            listeners.push_back(entry.second);
        if (ec) {
            // Nothing more will arrive on this socket: every listener is told
            // and dropped, and the next one to come opens a new socket.
            m_listeners.clear();
            CloseLocked();
        } else {
            const auto& buffer = m_receive->buffer;
            datagram.bytes = std::make_shared<const std::vector<std::uint8_t>>(
                buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(std::min(length, buffer.size())));
            datagram.sender = m_receive->sender;
            ArmLocked();
        }
    }
    // Outside the lock: a listener may add or remove itself.
    for (const auto& listener : listeners)
        listener(ec, datagram);
}

} // namespace Corvane::Core
