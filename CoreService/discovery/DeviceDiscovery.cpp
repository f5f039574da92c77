#include "DeviceDiscovery.h"

#include "DiscoveryDatagram.h"
#include "DiscoveryRun.h"

#include <Log.h>
#include <WeakCallback.h>

#include <boost/asio/post.hpp>

namespace Corvane::Core {

namespace asio = boost::asio;

DeviceDiscovery::DeviceDiscovery(asio::io_context& ioContext, DiscoveryTransport transport,
                                 std::shared_ptr<DiscoveryReceiver> receiver)
    : m_ioContext(ioContext)
    , m_strand(asio::make_strand(ioContext))
    , m_sockets(m_strand, transport, std::move(receiver))
{
    m_run = std::make_shared<DiscoveryRun>(m_strand, std::move(transport));
    CLOG_INFO(LogTag::Service, "Create a new DeviceDiscovery instance");
}

DeviceDiscovery::~DeviceDiscovery()
{
    CLOG_INFO(LogTag::Service, "Destroy a DeviceDiscovery instance");
}

void DeviceDiscovery::Start(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler)
{
    CLOG_DEBUG(LogTag::Service, "Start discovery");
    std::weak_ptr<DeviceDiscovery> weak = shared_from_this();
    asio::post(m_strand, weak_callback(shared_from_this(), [this, weak, request, handler] {
        m_run->Supersede();
        Cancel();
        m_run->Begin(request, handler, weak_callback(weak.lock(), [this] { Cancel(); }));
        OpenSockets();
    }));
}

void DeviceDiscovery::Cancel()
{
    CLOG_DEBUG(LogTag::Service, "Cancel all discovery task");
    m_sockets.Close();
}

void DeviceDiscovery::OpenSockets()
{
    std::string error;
    const bool listening = m_sockets.Listen(
        weak_callback(shared_from_this(),
                      [this](const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram) {
                          OnDatagram(ec, datagram);
                      }),
        error);
    if (!listening) {
        CLOG_WARN(LogTag::Service, "Can not open discovery receive socket, port={}, what={}",
                  m_sockets.transport().replyPort, error);
        m_run->Fail();
        return;
    }
    m_sockets.SendFromEverySource(Discovery::MakeDiscoveryRequest(),
                                  "Send discovery broadcast for morvax device with ip={}",
                                  "Send discovery message failed, ip={}, ec={}");
}

void DeviceDiscovery::OnDatagram(const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram)
{
    if (ec) {
        CLOG_WARN(LogTag::Service, "Failed to receive morvax discovery message, what={}", ec.message());
        // Nothing more arrives for this run; it ends when its time is up.
        Cancel();
        return;
    }
    if (auto info = Discovery::ParseDiscoveryReply(datagram.data, datagram.length))
        m_run->Add(std::move(*info));
}

} // namespace Corvane::Core
