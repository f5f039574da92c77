// Picture of thumbnails of a channel's recorded video, on the general
// session. Sent whatever the capability record says: the device decides.

#include "DeviceOperationTask.h"

#include "Log.h"
#include "cgis/VideoCgi.h"

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceThumbnail(const std::shared_ptr<DeviceThumbnailRequest>& request,
                                             const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceThumbnailResponse>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        CLOG_DEBUG(client.logPrefix().c_str(), "DeviceThumbnail():: channel={}", request->channelID);
        auto command = std::make_shared<VideoThumbnailView>(client.logPrefix(), request);
        client.asyncRequest(client.httpConfigSession(), command, handler, nullptr, AsyncRequestType::Get, false,
                            nullptr, 10);
    });
}

} // namespace Corvane::Device
