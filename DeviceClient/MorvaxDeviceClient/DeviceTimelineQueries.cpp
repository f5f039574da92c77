// What a recorder holds, asked view by view: the days of a month with
// recordings, the overlapped recording ids of a range, the first and last
// recorded instants, and the recorded periods of a range (for one overlapped
// id, or for each id the device reports, one answer per id).

#include "DeviceOperationTask.h"

#include "Log.h"
#include "cgis/RecordingTimelineCgi.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <memory>

namespace Corvane::Device {

namespace {

constexpr unsigned kViewTimeoutSec = 10;
constexpr unsigned kTimelineTimeoutSec = 60;

// Every requested channel with one empty list under `overlappedId`.
std::shared_ptr<DeviceGetTimelineResponse> EmptyTimelines(const DeviceGetTimelineRequest& request, int overlappedId)
{
    auto response = std::make_shared<DeviceGetTimelineResponse>();
    for (const auto& id : request.channelIDList)
        response->timelineInfo.channelTimelines[id].try_emplace(overlappedId);
    return response;
}

} // namespace

void MorvaxDeviceClientImpl::DeviceCalendarSearch(const std::shared_ptr<DeviceCalendarSearchRequest>& request,
                                                  const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceCalendarSearchResponse>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        CLOG_DEBUG(client.logPrefix().c_str(), "DeviceCalendarSearch():: month={}", request->month);
        auto command = std::make_shared<RecordingCalendarsearchView>(client.logPrefix(), request);
        client.asyncRequest(client.httpConfigSession(), command, handler, nullptr, AsyncRequestType::Get, false,
                            nullptr, kViewTimeoutSec);
    });
}

void MorvaxDeviceClientImpl::DeviceGetOverlappedId(const std::shared_ptr<DeviceGetOverlappedIdRequest>& request,
                                                   const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceGetOverlappedIdResponse>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        CLOG_DEBUG(client.logPrefix().c_str(), "DeviceGetOverlappedId():: from={}, to={}", request->fromDate,
                   request->toDate);
        auto command = std::make_shared<RecordingOverlappedView>(client.logPrefix(), request);
        client.asyncRequest(client.httpConfigSession(), command, handler, nullptr, AsyncRequestType::Get, false,
                            nullptr, kViewTimeoutSec);
    });
}

void MorvaxDeviceClientImpl::DeviceGetRecordingPeriod(const std::shared_ptr<DeviceGetRecordingPeriodRequest>& request,
                                                      const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceGetRecordingPeriodResponse>(
        *this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
            CLOG_DEBUG(client.logPrefix().c_str(), "DeviceGetRecordingPeriod()");
            auto command = std::make_shared<RecordingSearchRecordingPeriodView>(client.logPrefix(), request);
            client.asyncRequest(client.httpConfigSession(), command, handler, nullptr, AsyncRequestType::Get, false,
                                nullptr, kViewTimeoutSec);
        });
}

void MorvaxDeviceClientImpl::DeviceGetTimeline(const std::shared_ptr<DeviceGetTimelineRequest>& request,
                                               const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceGetTimelineResponse>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        CLOG_DEBUG(client.logPrefix().c_str(), "DeviceGetTimeline():: from={}, to={}, overlappedId={}",
                   request->fromDate, request->toDate, request->overlappedId);
        if (request->overlappedId != -1) {
            auto command = std::make_shared<RecordingTimelineView>(client.logPrefix(), request);
            client.asyncRequest(client.httpConfigSession(), command, handler, nullptr, AsyncRequestType::GetMultipart,
                                false, nullptr, kTimelineTimeoutSec);
            return;
        }
        // Every overlapped id of the range: ask for the ids, then one
        // timeline per id, each answering the caller by itself.
        auto idRequest = std::make_shared<DeviceGetOverlappedIdRequest>();
        static_cast<DeviceRequestBase&>(*idRequest) = static_cast<const DeviceRequestBase&>(*request);
        idRequest->channelIDList = request->channelIDList;
        idRequest->fromDate = request->fromDate;
        idRequest->toDate = request->toDate;
        auto command = std::make_shared<RecordingOverlappedView>(client.logPrefix(), idRequest);
        auto onIds = [weak = client.weak_from_this(), request, handler](const std::shared_ptr<ResponseBase>& reply) {
            if (reply->errorCode != ErrorCode::Success) {
                auto response = std::make_shared<DeviceGetTimelineResponse>();
                response->errorCode = reply->errorCode;
                Reply(handler, response);
                return;
            }
            const auto& ids = static_cast<const DeviceGetOverlappedIdResponse&>(*reply).overlappedIdInfo.overlappedIdList;
            std::vector<int> wanted;
            for (const int id : ids)
                if (id != -1)
                    wanted.push_back(id);
            auto self = weak.lock();
            // A list of nothing but -1 asks for nothing: answered as no ids, so
            // the caller still gets its answer.
            if (wanted.empty() || !self) {
                auto response = EmptyTimelines(*request, -1);
                if (!self && !wanted.empty())
                    response->errorCode = ErrorCode::NetworkError;
                Reply(handler, response);
                return;
            }
            for (const int id : wanted) {
                auto perId = std::make_shared<DeviceGetTimelineRequest>(*request);
                perId->overlappedId = id;
                auto timeline = std::make_shared<RecordingTimelineView>(self->logPrefix(), perId);
                self->asyncRequest(self->httpConfigSession(), timeline, handler, nullptr,
                                   AsyncRequestType::GetMultipart, false, nullptr, kTimelineTimeoutSec);
            }
        };
        client.asyncRequest(client.httpConfigSession(), command, onIds, nullptr, AsyncRequestType::Get, false, nullptr,
                            kViewTimeoutSec);
    });
}

} // namespace Corvane::Device
