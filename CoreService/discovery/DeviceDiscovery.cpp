#include "DeviceDiscovery.h"

#include <Log.h>
#include <Responses/ServiceDeviceResponses.h>
#include <WeakCallback.h>

#include <boost/asio/post.hpp>

namespace Corvane::Core {

DeviceDiscovery::DeviceDiscovery(boost::asio::io_context& ioContext)
    : m_ioContext(ioContext)
{
}

void DeviceDiscovery::Start(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler)
{
    boost::asio::post(m_ioContext, weak_callback(shared_from_this(), [request, handler] {
        (void)request; // kept alive until the round is over
        CLOG_WARN(LogTag::Service, "DeviceDiscovery::Start: not available in this build");
        auto response = std::make_shared<DiscoverDevicesResponse>();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
    }));
}

} // namespace Corvane::Core
