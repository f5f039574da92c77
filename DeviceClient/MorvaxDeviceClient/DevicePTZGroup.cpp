// Entries of the preset groups of a channel: read, start one, stop one.

#include "DevicePTZCommandFlow.h"
#include "cgis/PtzConfigCgi.h"
#include "cgis/PtzControlCgi.h"

#include <Responses/DevicePtzResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceGetGroup(const std::shared_ptr<ChannelRequestBase>& request,
                                            const ResponseHandler& handler)
{
    SendPTZCommand<DeviceGetGroupResponse>(
        *this, PTZCommandSession::Ptz, request, handler,
        [request](MorvaxDeviceClientImpl& client) {
            return std::make_shared<PTZConfigGroupView>(client.logPrefix(), request);
        },
        "DevicePTZGroup::DeviceGetGroup()");
}

void MorvaxDeviceClientImpl::DeviceMoveGroup(const std::shared_ptr<DeviceMoveGroupRequest>& request,
                                             const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlMoveGroup>(client.logPrefix(), request);
                                 });
}

void MorvaxDeviceClientImpl::DeviceStopGroup(const std::shared_ptr<DeviceStopGroupRequest>& request,
                                             const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlStopGroup>(client.logPrefix(), request);
                                 });
}

} // namespace Corvane::Device
