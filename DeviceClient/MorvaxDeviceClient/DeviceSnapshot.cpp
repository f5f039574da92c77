// Snapshot of a channel's current picture, on the general session.

#include "DeviceOperationTask.h"

#include "Log.h"
#include "cgis/VideoCgi.h"

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceSnapshot(const std::shared_ptr<DeviceSnapshotRequest>& request,
                                            const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceSnapshotResponse>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        CLOG_DEBUG(client.logPrefix().c_str(), "DeviceSnapshot():: channel={}", request->channelID);
        if (!client.attributes().snapshot) {
            // Decided from the capability record: no traffic.
            AnswerNow<DeviceSnapshotResponse>(handler, ErrorCode::NotSupportDevice);
            return;
        }
        auto command = std::make_shared<VideoSnapshotView>(client.logPrefix(), request);
        client.asyncRequest(client.httpConfigSession(), command, handler, nullptr, AsyncRequestType::Get, false,
                            nullptr, 10);
    });
}

} // namespace Corvane::Device
