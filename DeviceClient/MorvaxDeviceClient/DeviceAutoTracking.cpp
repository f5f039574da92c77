// Entries of area zoom, auto tracking (read, switch, lock onto a point) and
// digital auto tracking, over the general session.

#include "DevicePTZCommandFlow.h"
#include "cgis/EventSourcesCgi.h"
#include "cgis/PtzControlCgi.h"

#include <Responses/DevicePtzResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceAreaZoom(const std::shared_ptr<DeviceAreaZoomRequest>& request,
                                            const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::General, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlAreaZoomControl>(
                                         client.logPrefix(), request, client.attributes().areaZoomProfile);
                                 });
}

void MorvaxDeviceClientImpl::DeviceGetAutoTracking(const std::shared_ptr<ChannelRequestBase>& request,
                                                   const ResponseHandler& handler)
{
    SendPTZCommand<DeviceGetAutoTrackingResponse>(
        *this, PTZCommandSession::General, request, handler, [request](MorvaxDeviceClientImpl& client) {
            return std::make_shared<EventsourcesAutoTrackingView>(client.logPrefix(), request);
        });
}

void MorvaxDeviceClientImpl::DeviceSetAutoTracking(const std::shared_ptr<DeviceSetAutoTrackingRequest>& request,
                                                   const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::General, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<EventsourcesAutoTrackingSet>(client.logPrefix(), request);
                                 });
}

void MorvaxDeviceClientImpl::DeviceSetDigitalAutoTracking(
    const std::shared_ptr<DeviceSetDigitalAutoTrackingRequest>& request, const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::General, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlDigitalAutoTrackingControl>(
                                         client.logPrefix(), request, client.attributes().digitalAutoTrackingProfile);
                                 });
}

void MorvaxDeviceClientImpl::DeviceSetTargetLockCoodinate(
    const std::shared_ptr<DeviceSetTargetLockCoordinateRequest>& request, const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::General, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<EventsourcesAutoTrackingTargetLockCoordinateControl>(
                                         client.logPrefix(), request);
                                 });
}

} // namespace Corvane::Device
