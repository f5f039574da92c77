// Whether the device account's password has expired, on the general session.

#include "DeviceOperationTask.h"

#include "Log.h"
#include "cgis/SecurityCgi.h"

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceGetPasswordExpiry(const std::shared_ptr<DeviceRequestBase>& request,
                                                     const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceGetPasswordExpiryResponse>(
        *this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
            CLOG_DEBUG(client.logPrefix().c_str(), "DevicePasswordExpiryView():: deviceID={}", request->deviceID);
            auto command = std::make_shared<DevicePasswordExpiryView>(client.logPrefix());
            client.asyncRequest(client.httpConfigSession(), command, handler, nullptr, AsyncRequestType::Get, false,
                                nullptr, 10);
        });
}

} // namespace Corvane::Device
