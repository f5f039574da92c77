#pragma once

// IPv4 discovery of the maker's devices on the local networks: the discovery
// request goes out by broadcast from every local IPv4 address, replies are
// collected for the run's time and handed out in batches (DiscoveryRun).
// Everything runs on the object's strand; completions hold weak references.

#include "DiscoveryTransport.h"
#include "Ipv4SocketSet.h"

#include <Requests/ServiceDeviceRequests.h>
#include <ResponseBase.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/strand.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Corvane::Core {

class DiscoveryRun;

class DeviceDiscovery : public std::enable_shared_from_this<DeviceDiscovery>
{
public:
    // `receiver`: the reply port's socket shared with IP setting and first
    // passwords; without one the discovery makes its own.
    explicit DeviceDiscovery(boost::asio::io_context& ioContext, DiscoveryTransport transport = {},
                             std::shared_ptr<DiscoveryReceiver> receiver = nullptr);
    ~DeviceDiscovery();
    DeviceDiscovery(const DeviceDiscovery&) = delete;
    DeviceDiscovery& operator=(const DeviceDiscovery&) = delete;

    // Starts a run and returns at once. A run still going is answered with
    // its final response before the new one begins.
    void Start(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler);

    // The reply port's socket, for the other operations of the protocol.
    const std::shared_ptr<DiscoveryReceiver>& Receiver() const { return m_sockets.receiver(); }

private:
    void Cancel();
    void OpenSockets();
    void OnDatagram(const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram);

    boost::asio::io_context& m_ioContext;
    Ipv4SocketSet::Strand m_strand;
    std::shared_ptr<DiscoveryRun> m_run;
    Ipv4SocketSet m_sockets;
};

} // namespace Corvane::Core
