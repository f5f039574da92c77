// Entries of the stored traces of a channel: read, start one, stop one.

#include "DevicePTZCommandFlow.h"
#include "cgis/PtzConfigCgi.h"
#include "cgis/PtzControlCgi.h"

#include <Responses/DevicePtzResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceGetTrace(const std::shared_ptr<ChannelRequestBase>& request,
                                            const ResponseHandler& handler)
{
    SendPTZCommand<DeviceGetTraceResponse>(
        *this, PTZCommandSession::Ptz, request, handler,
        [request](MorvaxDeviceClientImpl& client) {
            return std::make_shared<PTZConfigTraceView>(client.logPrefix(), request);
        },
        "DevicePTZTrace::DeviceGetTrace()");
}

void MorvaxDeviceClientImpl::DeviceMoveTrace(const std::shared_ptr<DeviceMoveTraceRequest>& request,
                                             const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlMoveTrace>(client.logPrefix(), request);
                                 });
}

void MorvaxDeviceClientImpl::DeviceStopTrace(const std::shared_ptr<DeviceStopTraceRequest>& request,
                                             const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlStopTrace>(client.logPrefix(), request);
                                 });
}

} // namespace Corvane::Device
