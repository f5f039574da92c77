#include "IPv6DeviceDiscovery.h"

#include "DiscoveryDatagram.h"
#include "DiscoveryRun.h"

#include <Log.h>
#include <WeakCallback.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/post.hpp>

namespace Corvane::Core {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {
constexpr int kHopLimit = 16;
}

IPv6DeviceDiscovery::IPv6DeviceDiscovery(asio::io_context& ioContext, DiscoveryTransport transport)
    : m_ioContext(ioContext)
    , m_strand(asio::make_strand(ioContext))
    , m_transport(std::move(transport))
    , m_run(std::make_shared<DiscoveryRun>(m_strand, m_transport))
{
    CLOG_INFO(LogTag::Service, "Create a new IPv6DeviceDiscovery instance");
}

IPv6DeviceDiscovery::~IPv6DeviceDiscovery()
{
    CLOG_INFO(LogTag::Service, "Destroy a IPv6DeviceDiscovery instance");
    Cancel();
}

void IPv6DeviceDiscovery::Start(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler)
{
    CLOG_DEBUG(LogTag::Service, "Start discovery IPv6");
    asio::post(m_strand, weak_callback(shared_from_this(), [this, request, handler] {
        m_run->Supersede();
        Cancel();
        m_run->Begin(request, handler, weak_callback(shared_from_this(), [this] { Cancel(); }));
        OpenSockets();
    }));
}

void IPv6DeviceDiscovery::Cancel()
{
    CLOG_DEBUG(LogTag::Service, "Cancel all discovery task");
    ++m_socketGeneration;
    boost::system::error_code ignored;
    for (auto& sender : m_senders)
        sender->socket.close(ignored);
    m_senders.clear();
}

void IPv6DeviceDiscovery::OpenSockets()
{
    boost::system::error_code ec;
    const auto group = asio::ip::make_address_v6(m_transport.ipv6Destination, ec);
    if (ec) {
        CLOG_WARN(LogTag::Service, "Can not make ipv6 address from {}.", m_transport.ipv6Destination);
        return;
    }
    const auto sources = m_transport.Ipv6Sources();
    if (sources.empty())
        CLOG_WARN(LogTag::Service, "No IPv6 network interface that is up and can broadcast: nothing sent to {}",
                  m_transport.ipv6Destination);
    for (const auto& source : sources) {
        auto address = asio::ip::make_address_v6(source.address, ec);
        if (ec) {
            CLOG_WARN(LogTag::Service, "Can not make ipv6 address from {}. skip it.", source.address);
            continue;
        }
        // A link-local address is bound with its interface: Linux refuses the
        // bare address, and the multicast must leave through that interface.
        address.scope_id(source.scopeId);
        const udp::endpoint local(address, m_transport.replyPort);
        auto sender = std::make_shared<SendSocket>(m_strand);
        sender->socket.open(local.protocol(), ec);
        if (ec) {
            CLOG_WARN(LogTag::Service, "Can not open send socket. what={}", ec.message());
            return;
        }
        sender->socket.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            sender->socket.set_option(asio::ip::multicast::hops(kHopLimit), ec);
        if (!ec && source.scopeId != 0)
            sender->socket.set_option(asio::ip::multicast::outbound_interface(source.scopeId), ec);
        if (ec) {
            CLOG_WARN(LogTag::Service, "Can not set up send socket, ip={}, what={}", source.address, ec.message());
            continue;
        }
        sender->socket.bind(local, ec);
        if (ec) {
            CLOG_WARN(LogTag::Service, "Can not bind send socket, what={}", ec.message());
            return;
        }
        sender->receiveBuffer.assign(Discovery::kReceiveBufferSize, 0);
        asyncRecvFromIPv6(sender);
        m_senders.push_back(sender);
        sender->sendBuffer = Discovery::MakeIpv6DiscoveryRequest();
        auto destinationAddress = group;
        if (destinationAddress.is_multicast_link_local() || destinationAddress.is_link_local())
            destinationAddress.scope_id(source.scopeId);
        CLOG_DEBUG(LogTag::Service, "Send discovery multicast for morvax device");
        sender->socket.async_send_to(asio::buffer(sender->sendBuffer),
                                     udp::endpoint(destinationAddress, m_transport.requestPort),
                                     [sender](const boost::system::error_code& error, std::size_t sent) {
                                         if (error) {
                                             if (error != asio::error::operation_aborted)
                                                 CLOG_WARN(LogTag::Service, "Send discovery message failed, ec={}",
                                                           error.message());
                                             return;
                                         }
                                         CLOG_WARN(LogTag::Service,
                                                   "Send IPv6 discovery message success, byteTransffered={}", sent);
                                     });
    }
}

void IPv6DeviceDiscovery::asyncRecvFromIPv6(const std::shared_ptr<SendSocket>& socket)
{
    const auto generation = m_socketGeneration;
    socket->socket.async_receive_from(
        asio::buffer(socket->receiveBuffer), socket->senderEndpoint,
        asio::bind_executor(m_strand, weak_callback(shared_from_this(), [this, socket, generation](
                                                                            const boost::system::error_code& ec,
                                                                            std::size_t length) {
                                if (ec == asio::error::operation_aborted) {
                                    CLOG_DEBUG(LogTag::Service, "Discovery recv aborted");
                                    return;
                                }
                                if (generation != m_socketGeneration)
                                    return;
                                if (ec) {
                                    CLOG_WARN(LogTag::Service, "Failed to receive morvax discovery message, what={}",
                                              ec.message());
                                    return;
                                }
                                if (auto info =
                                        Discovery::ParseIpv6DiscoveryReply(socket->receiveBuffer.data(), length)) {
                                    CLOG_WARN(LogTag::Service,
                                              "MORVAX IPv6 Discovery response, type={}, model={}, ipAddress={}, "
                                              "httpPort={}, passwordReset={}",
                                              info->type, info->model, info->ipAddress, info->httpPort,
                                              info->passwordReset);
                                    m_run->Add(std::move(*info));
                                }
                                asyncRecvFromIPv6(socket);
                            })));
}

} // namespace Corvane::Core
