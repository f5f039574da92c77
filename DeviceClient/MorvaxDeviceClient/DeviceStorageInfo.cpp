// Used and total space of the device's storages, on the general session.

#include "DeviceOperationTask.h"

#include "Log.h"
#include "cgis/SystemMaintenanceCgi.h"

#include <Responses/DeviceMaintenanceResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceStorageInfo(const std::shared_ptr<DeviceStorageInfoRequest>& request,
                                               const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceStorageInfoResponse>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        CLOG_DEBUG(client.logPrefix().c_str(), "DeviceStorageInfo():: channel={}", request->deviceID);
        auto command = std::make_shared<SystemStorageInfoView>(client.logPrefix());
        client.asyncRequest(client.httpConfigSession(), command, handler, nullptr, AsyncRequestType::Get, false,
                            nullptr, 10);
    });
}

} // namespace Corvane::Device
