#pragma once

// IPv4 discovery of the maker's devices on the local networks (UDP broadcast).
//
// The UDP protocol is not in this build yet: a round answers once, from the
// discovery pool, with InvalidRequest, so that callers see a prompt and
// clear failure instead of waiting for an answer that never comes.

#include <Requests/ServiceDeviceRequests.h>
#include <ResponseBase.h>

#include <boost/asio/io_context.hpp>

#include <memory>

namespace Corvane::Core {

class DeviceDiscovery : public std::enable_shared_from_this<DeviceDiscovery>
{
public:
    explicit DeviceDiscovery(boost::asio::io_context& ioContext);
    DeviceDiscovery(const DeviceDiscovery&) = delete;
    DeviceDiscovery& operator=(const DeviceDiscovery&) = delete;

    // Starts a round on the discovery pool and returns at once; the answer
    // comes through the handler from a discovery-pool thread.
    void Start(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler);

private:
    boost::asio::io_context& m_ioContext;
};

} // namespace Corvane::Core
