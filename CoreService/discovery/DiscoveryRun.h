#pragma once

// The timing of one discovery run, shared by the IPv4 and the IPv6
// discovery: records collected on the owner's strand go out every
// aggregation period as a continued response, and when the run times out a
// final response carries the rest. A run that a new start supersedes gets
// its final response at once, so no caller is left waiting.

#include "DiscoveryTransport.h"

#include <Records/DiscoveryDeviceInfo.h>
#include <Requests/ServiceDeviceRequests.h>
#include <ResponseBase.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Corvane::Core {

class DiscoveryRun : public std::enable_shared_from_this<DiscoveryRun>
{
public:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    DiscoveryRun(Strand strand, DiscoveryTransport transport);
    DiscoveryRun(const DiscoveryRun&) = delete;
    DiscoveryRun& operator=(const DiscoveryRun&) = delete;

    // All of these run on the owner's strand.
    // `onEnd` closes the owner's sockets when the run ends by itself.
    void Begin(std::shared_ptr<DiscoverDevicesRequest> request, ResponseHandler handler, std::function<void()> onEnd);
    // Answers the current caller with what was collected (final) and ends the run.
    void Supersede();
    // One response with NetworkError, then the run ends.
    void Fail();
    void Add(DiscoveryDeviceInfo info);
    bool running() const { return static_cast<bool>(m_handler); }

private:
    void Stop();
    void ArmAggregation();
    void SendResponse(bool isContinue, bool failed);

    Strand m_strand;
    DiscoveryTransport m_transport;
    std::function<void()> m_onEnd;
    boost::asio::steady_timer m_timeoutTimer;
    boost::asio::steady_timer m_aggregationTimer;
    std::shared_ptr<DiscoverDevicesRequest> m_request;
    ResponseHandler m_handler;
    std::vector<DiscoveryDeviceInfo> m_collected;
    std::uint64_t m_generation = 0;
};

} // namespace Corvane::Core
