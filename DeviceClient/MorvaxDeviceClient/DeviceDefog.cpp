// Entries of the defog image enhancement of a channel: read and set, over
// the general session. The level goes out as given; the device's attributes
// name its range, and the device answers a level outside it.

#include "DevicePTZCommandFlow.h"
#include "cgis/ImageCgi.h"

#include <Responses/DevicePtzResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceGetDefog(const std::shared_ptr<ChannelRequestBase>& request,
                                            const ResponseHandler& handler)
{
    SendPTZCommand<DeviceGetDefogResponse>(*this, PTZCommandSession::General, request, handler,
                                           [request](MorvaxDeviceClientImpl& client) {
                                               return std::make_shared<ImageImageEnhancementsView>(client.logPrefix(),
                                                                                                   request);
                                           });
}

void MorvaxDeviceClientImpl::DeviceSetDefog(const std::shared_ptr<DeviceSetDefogRequest>& request,
                                            const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::General, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<ImageImageEnhancementsSetDefog>(client.logPrefix(),
                                                                                             request);
                                 });
}

} // namespace Corvane::Device
