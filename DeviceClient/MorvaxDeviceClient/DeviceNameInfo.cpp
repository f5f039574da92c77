// The device's own name and its channels' names, read from the device on
// the general session: the device-information view, then the video-source
// view. Sent also while the device is not connected (the setup screens
// reset names of devices they cannot reach yet). A failed step answers its
// own response with the error; on success only the last step answers.

#include "DeviceOperationTask.h"

#include "cgis/MediaCgi.h"
#include "cgis/SystemCgi.h"

#include <Records/DeviceConnectResponse.h>
#include <Responses/DeviceMaintenanceResponses.h>

namespace Corvane::Device {

namespace {

// Passes only failures on: a successful view answers nothing of its own.
ResponseHandler FailuresOnly(const ResponseHandler& handler)
{
    return [handler](const std::shared_ptr<ResponseBase>& response) {
        if (response && response->errorCode != ErrorCode::Success)
            Reply(handler, response);
    };
}

void ReadChannelNames(MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceNameResponse>& answer,
                      const ResponseHandler& handler)
{
    auto view = std::make_shared<MediaVideoSourceView>(client.logPrefix(), std::make_shared<Core::DeviceConnectResponse>());
    auto onSuccess = [view, answer, handler] {
        for (const auto& [index, source] : view->result())
            answer->channelNames[std::to_string(static_cast<long long>(index) + 1)] = source.name;
        Reply(handler, answer);
    };
    client.asyncRequest(client.httpConfigSession(), view, FailuresOnly(handler), std::move(onSuccess),
                        AsyncRequestType::Get, true, nullptr, 10);
}

} // namespace

void MorvaxDeviceClientImpl::DeviceNameInfo(const std::shared_ptr<DeviceNameRequest>& request,
                                            const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceNameResponse>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        auto view = std::make_shared<SystemDeviceInfoView>(client.logPrefix(),
                                                           std::make_shared<Core::DeviceConnectResponse>());
        auto onSuccess = [weak = client.weak_from_this(), view, request, handler] {
            auto self = weak.lock();
            if (!self)
                return;
            auto answer = std::make_shared<DeviceNameResponse>();
            answer->errorCode = ErrorCode::Success;
            answer->deviceID = request->deviceID;
            answer->deviceName = view->deviceInfo().deviceName;
            ReadChannelNames(*self, answer, handler);
        };
        client.asyncRequest(client.httpConfigSession(), view, FailuresOnly(handler), std::move(onSuccess),
                            AsyncRequestType::Get, true, nullptr, 10);
    });
}

} // namespace Corvane::Device
