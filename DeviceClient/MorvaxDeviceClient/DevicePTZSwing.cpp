// Entries of the swing of a channel (back and forth between two presets,
// per mode pan, tilt or pan-tilt): read, start a mode or stop.

#include "DevicePTZCommandFlow.h"
#include "cgis/PtzConfigCgi.h"
#include "cgis/PtzControlCgi.h"

#include <Responses/DevicePtzResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceGetSwing(const std::shared_ptr<ChannelRequestBase>& request,
                                            const ResponseHandler& handler)
{
    SendPTZCommand<DeviceGetSwingResponse>(
        *this, PTZCommandSession::Ptz, request, handler,
        [request](MorvaxDeviceClientImpl& client) {
            return std::make_shared<PTZConfigSwingView>(client.logPrefix(), request);
        },
        "DevicePTZSwing::DeviceGetSwing()");
}

void MorvaxDeviceClientImpl::DeviceMoveStopSwing(const std::shared_ptr<DeviceMoveStopSwingRequest>& request,
                                                 const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlMoveStopSwing>(client.logPrefix(), request);
                                 });
}

} // namespace Corvane::Device
