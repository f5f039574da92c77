// Switching one alarm output, on the general session. The client keeps the
// last known state of each output (from its own successful switches and
// from the event stream) and sends nothing that would not change it. The
// table is emptied whenever the client disconnects (closeAll): a device
// that rebooted meanwhile has its outputs back at their idle state, so the
// old entries would wrongly swallow the next switch.

#include "DeviceOperationTask.h"

#include "Log.h"
#include "cgis/IoCgi.h"

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceSetAlarmOutput(const std::shared_ptr<DeviceSetAlarmOutputRequest>& request,
                                                  const ResponseHandler& handler)
{
    RunOnClientStrand<ResponseBase>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        auto command = std::make_shared<IoAlarmOutputControl>(client.logPrefix(), request);
        auto& states = client.alarmOutputStatesOnStrand();
        const auto known = states.find(request->alarmOutputID);
        if (known != states.end() && known->second == request->on) {
            command->response()->errorCode = ErrorCode::Success;
            Reply(handler, command->response());
            return;
        }
        auto onReply = [weak = client.weak_from_this(), request,
                        handler](const std::shared_ptr<ResponseBase>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            if (response && response->errorCode == ErrorCode::Success)
                self->alarmOutputStatesOnStrand()[request->alarmOutputID] = request->on;
            Reply(handler, response);
        };
        client.asyncRequest(client.httpConfigSession(), command, std::move(onReply), nullptr, AsyncRequestType::Get,
                            false, nullptr, 10);
    });
}

} // namespace Corvane::Device
