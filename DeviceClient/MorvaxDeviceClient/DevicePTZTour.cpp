// Entries of the tour of a channel (a sequence of groups): read, start,
// stop. The cameras keep one tour, so start and stop always name tour 1.

#include "DevicePTZCommandFlow.h"
#include "cgis/PtzConfigCgi.h"
#include "cgis/PtzControlCgi.h"

#include <Responses/DevicePtzResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceGetTour(const std::shared_ptr<ChannelRequestBase>& request,
                                           const ResponseHandler& handler)
{
    SendPTZCommand<DeviceGetTourResponse>(
        *this, PTZCommandSession::Ptz, request, handler,
        [request](MorvaxDeviceClientImpl& client) {
            return std::make_shared<PTZConfigTourView>(client.logPrefix(), request);
        },
        "DevicePTZTour::DeviceGetTour()");
}

void MorvaxDeviceClientImpl::DeviceMoveTour(const std::shared_ptr<ChannelRequestBase>& request,
                                            const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlMoveTour>(client.logPrefix(), request);
                                 });
}

void MorvaxDeviceClientImpl::DeviceStopTour(const std::shared_ptr<ChannelRequestBase>& request,
                                            const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlStopTour>(client.logPrefix(), request);
                                 });
}

} // namespace Corvane::Device
