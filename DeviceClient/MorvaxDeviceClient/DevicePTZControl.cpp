// Entries of pan/tilt/zoom and focus movement, stop, auxiliary commands and
// the focus mode: one control command each, over the PTZ session.

#include "DevicePTZCommandFlow.h"
#include "cgis/ImageCgi.h"
#include "cgis/PtzControlCgi.h"

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DevicePTZContinuous(const std::shared_ptr<DevicePTZContinuousRequest>& request,
                                                 const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlContinuous>(
                                         client.logPrefix(), request, client.attributes().normalizedSpeed);
                                 });
}

void MorvaxDeviceClientImpl::DevicePTZFocus(const std::shared_ptr<DevicePTZFocusRequest>& request,
                                            const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlFocus>(client.logPrefix(), request);
                                 });
}

void MorvaxDeviceClientImpl::DevicePTZStopControl(const std::shared_ptr<DevicePTZStopRequest>& request,
                                                  const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlStopControl>(client.logPrefix(), request);
                                 });
}

void MorvaxDeviceClientImpl::DeviceImageFocusMode(const std::shared_ptr<DeviceImageFocusModeRequest>& request,
                                                  const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<ImageFocusModeControl>(client.logPrefix(), request);
                                 });
}

void MorvaxDeviceClientImpl::DevicePTZAuxControl(const std::shared_ptr<DevicePTZAuxControlRequest>& request,
                                                 const ResponseHandler& handler)
{
    // The text is not checked against the device's list of auxiliary
    // commands: the device answers an unknown one itself.
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlAux>(client.logPrefix(), request);
                                 });
}

} // namespace Corvane::Device
