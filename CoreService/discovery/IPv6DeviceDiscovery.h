#pragma once

// IPv6 discovery of the maker's devices on the local link: the 374-byte
// request goes by link-local multicast from every local IPv6 address, and
// each per-address socket also receives the replies sent to it. Batching and
// the run's end are those of the IPv4 discovery (DiscoveryRun).

#include "DiscoveryTransport.h"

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

class IPv6DeviceDiscovery : public std::enable_shared_from_this<IPv6DeviceDiscovery>
{
public:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    explicit IPv6DeviceDiscovery(boost::asio::io_context& ioContext, DiscoveryTransport transport = {});
    ~IPv6DeviceDiscovery();
    IPv6DeviceDiscovery(const IPv6DeviceDiscovery&) = delete;
    IPv6DeviceDiscovery& operator=(const IPv6DeviceDiscovery&) = delete;

    void Start(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler);

private:
    struct SendSocket {
        explicit SendSocket(const Strand& strand) : socket(strand) {}
        boost::asio::ip::udp::socket socket;
        std::vector<std::uint8_t> sendBuffer;
        std::vector<std::uint8_t> receiveBuffer;
        boost::asio::ip::udp::endpoint senderEndpoint;
    };

    void Cancel();
    void OpenSockets();
    void asyncRecvFromIPv6(const std::shared_ptr<SendSocket>& socket);

    boost::asio::io_context& m_ioContext;
    Strand m_strand;
    DiscoveryTransport m_transport;
    std::shared_ptr<DiscoveryRun> m_run;
    std::vector<std::shared_ptr<SendSocket>> m_senders;
    std::uint64_t m_socketGeneration = 0;
};

} // namespace Corvane::Core
