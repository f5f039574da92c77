// Restarting the expiry period of the device account's password, on the
// general session.

#include "DeviceOperationTask.h"

#include "Log.h"
#include "cgis/SecurityCgi.h"

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceExtendPasswordExpiration(const std::shared_ptr<DeviceRequestBase>& request,
                                                            const ResponseHandler& handler)
{
    RunOnClientStrand<ResponseBase>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        CLOG_DEBUG(client.logPrefix().c_str(), "DeviceExtendPasswordExpiration():: deviceID={}", request->deviceID);
        auto command = std::make_shared<DeviceExtendPasswordExpirationAction>(client.logPrefix());
        client.asyncRequest(client.httpConfigSession(), command, handler, nullptr, AsyncRequestType::Get, false,
                            nullptr, 10);
    });
}

} // namespace Corvane::Device
