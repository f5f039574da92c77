// Entries of the presets of a channel: read (with the channel's capacity),
// add, remove and move, over the PTZ session.

#include "DevicePTZCommandFlow.h"
#include "cgis/CgiUri.h"
#include "cgis/PtzConfigCgi.h"
#include "cgis/PtzControlCgi.h"

#include <Responses/DevicePtzResponses.h>

namespace Corvane::Device {

namespace {

// Used when the device names no capacity for the channel.
constexpr int DefaultMaxPreset = 255;

} // namespace

void MorvaxDeviceClientImpl::DeviceGetPreset(const std::shared_ptr<DeviceGetPresetRequest>& request,
                                             const ResponseHandler& handler)
{
    SendPTZCommand<DeviceGetPresetResponse>(
        *this, PTZCommandSession::Ptz, request, handler, [request](MorvaxDeviceClientImpl& client) {
            const auto& channels = client.attributes().ptzChannels;
            const auto found = channels.find(CgiUri::ChannelIndex(request->channelID));
            const int maxPreset =
                found != channels.end() && found->second.maxPreset != 0 ? found->second.maxPreset : DefaultMaxPreset;
            return std::make_shared<PTZConfigPresetView>(client.logPrefix(), request, maxPreset);
        });
}

void MorvaxDeviceClientImpl::DeviceAddPreset(const std::shared_ptr<DeviceAddPresetRequest>& request,
                                             const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZConfigPresetAdd>(client.logPrefix(), request);
                                 });
}

void MorvaxDeviceClientImpl::DeviceRemovePreset(const std::shared_ptr<DeviceRemovePresetRequest>& request,
                                                const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZConfigPresetRemove>(client.logPrefix(), request);
                                 });
}

void MorvaxDeviceClientImpl::DeviceMovePreset(const std::shared_ptr<DeviceMovePresetRequest>& request,
                                              const ResponseHandler& handler)
{
    SendPTZCommand<ResponseBase>(*this, PTZCommandSession::Ptz, request, handler,
                                 [request](MorvaxDeviceClientImpl& client) {
                                     return std::make_shared<PTZControlPresetMove>(client.logPrefix(), request);
                                 });
}

} // namespace Corvane::Device
