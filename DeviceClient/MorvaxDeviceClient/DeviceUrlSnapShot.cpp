// Pictures at addresses the device handed out, fetched one after another in
// list order over this device's own session, answered once with all of them.

#include "DeviceOperationTask.h"

#include "Log.h"
#include "cgis/UrlSnapshotCgi.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <cstddef>
#include <memory>

namespace Corvane::Device {

namespace {

constexpr unsigned kSnapshotTimeoutSec = 10;

struct UrlSnapShotRun {
    std::shared_ptr<DeviceUrlSnapShotRequest> request;
    std::shared_ptr<DeviceUrlSnapShotResponse> response;
    ResponseHandler handler;
    std::size_t next = 0; // index of the address to fetch
};

void urlSnapShotRequest(MorvaxDeviceClientImpl& client, const std::shared_ptr<UrlSnapShotRun>& run);

void urlSnapShotResult(MorvaxDeviceClientImpl& client, const std::shared_ptr<UrlSnapShotRun>& run,
                       const std::shared_ptr<UrlSnapshotView>& command, const std::shared_ptr<ResponseBase>& reply)
{
    if (reply->errorCode != ErrorCode::Success) {
        run->response->errorCode = reply->errorCode;
        Reply(run->handler, run->response);
        return;
    }
    if (!command->stored()) {
        // A reply that is no picture: the n-th picture would never be
        // stored and the same address asked for ever.
        CLOG_WARN(client.logPrefix().c_str(), "urlSnapShotResult() the reply holds no picture");
        run->response->errorCode = ErrorCode::InvalidRequest;
        Reply(run->handler, run->response);
        return;
    }
    if (run->next < run->request->urlList.size()) {
        urlSnapShotRequest(client, run);
        return;
    }
    CLOG_DEBUG(client.logPrefix().c_str(), "urlSnapShotResult() final");
    run->response->errorCode = ErrorCode::Success;
    Reply(run->handler, run->response);
}

void urlSnapShotRequest(MorvaxDeviceClientImpl& client, const std::shared_ptr<UrlSnapShotRun>& run)
{
    const std::string& url = run->request->urlList[run->next];
    const std::string target = UrlSnapshotView::TargetOf(url);
    if (target.empty()) {
        CLOG_WARN(client.logPrefix().c_str(), "urlSnapShotRequest() not a picture address of this device; not sent");
        run->response->errorCode = ErrorCode::InvalidRequest;
        Reply(run->handler, run->response);
        return;
    }
    ++run->next;
    auto command = std::make_shared<UrlSnapshotView>(client.logPrefix(), target, url, run->response);
    client.asyncRequest(
        client.httpConfigSession(), command,
        [weak = client.weak_from_this(), run, command](const std::shared_ptr<ResponseBase>& reply) {
            if (auto self = weak.lock()) {
                urlSnapShotResult(*self, run, command, reply);
                return;
            }
            run->response->errorCode = ErrorCode::NetworkError;
            Reply(run->handler, run->response);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kSnapshotTimeoutSec);
}

} // namespace

void MorvaxDeviceClientImpl::DeviceUrlSnapShot(const std::shared_ptr<DeviceUrlSnapShotRequest>& request,
                                               const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceUrlSnapShotResponse>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        CLOG_DEBUG(client.logPrefix().c_str(), "DeviceUrlSnapShot():: urlList.size()={}", request->urlList.size());
        auto run = std::make_shared<UrlSnapShotRun>();
        run->request = request;
        run->response = std::make_shared<DeviceUrlSnapShotResponse>();
        run->handler = handler;
        if (request->urlList.empty()) {
            Reply(handler, run->response); // nothing to fetch
            return;
        }
        urlSnapShotRequest(client, run);
    });
}

} // namespace Corvane::Device
