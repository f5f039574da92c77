// The event search: the overlapped recording ids of the range first, then
// one long device search per id (start, status polls, results in pages of
// the device's declared size, release), merged into one answer in id order.

#include "DeviceEventSearch.h"

#include "Log.h"
#include "MorvaxDeviceClientImpl.h"
#include "cgis/RecordingEventSearchCgi.h"
#include "cgis/RecordingTimelineCgi.h"

#include <boost/asio/post.hpp>

#include <memory>
#include <utility>

namespace Corvane::Device {

namespace {

constexpr unsigned kControlTimeoutSec = 10;
constexpr unsigned kResultsTimeoutSec = 60;

} // namespace

void MorvaxDeviceClientImpl::DeviceEventSearch(const std::shared_ptr<DeviceEventSearchRequest>& request,
                                               const ResponseHandler& handler)
{
    boost::asio::post(m_strand, [weak = weak_from_this(), request, handler] {
        auto self = weak.lock();
        if (!self) {
            auto response = std::make_shared<DeviceEventSearchResponse>();
            response->errorCode = ErrorCode::NetworkError;
            Reply(handler, response);
            return;
        }
        CLOG_DEBUG(self->logPrefix().c_str(), "DeviceEventSearch(), fromDate={} toDate={}", request->fromDate,
                   request->toDate);
        auto run = std::make_shared<EventSearchRun>();
        run->generation = self->beginSearchGeneration();
        if (request->fromDate == 0 || request->toDate == 0) {
            self->endSearch(run->generation);
            auto response = std::make_shared<ResponseBase>();
            response->errorCode = ErrorCode::InvalidRequest;
            Reply(handler, response);
            return;
        }
        run->request = request;
        run->merged = std::make_shared<DeviceEventSearchResponse>();
        run->handler = handler;
        auto ids = std::make_shared<DeviceGetOverlappedIdRequest>();
        static_cast<DeviceRequestBase&>(*ids) = static_cast<const DeviceRequestBase&>(*request);
        ids->channelIDList = request->channelIDList;
        ids->fromDate = request->fromDate;
        ids->toDate = request->toDate;
        self->DeviceGetOverlappedId(ids, [weak, run](const std::shared_ptr<ResponseBase>& reply) {
            const auto& list = static_cast<const DeviceGetOverlappedIdResponse&>(*reply).overlappedIdInfo.overlappedIdList;
            if (reply->errorCode == ErrorCode::Success && !list.empty())
                run->ids = list;
            else
                run->ids = {-1};
            if (auto alive = weak.lock())
                alive->eventSearchNextOverlapped(run, 0);
        });
    });
}

void MorvaxDeviceClientImpl::eventSearchNextOverlapped(const std::shared_ptr<EventSearchRun>& run, std::size_t index)
{
    // A search taken over by a newer one ends here, unanswered.
    if (run->generation != m_searchGeneration.load())
        return;
    if (index < run->ids.size()) {
        eventSearchStartOverlapped(run, index);
        return;
    }
    Reply(run->handler, run->merged);
}

void MorvaxDeviceClientImpl::eventSearchStartOverlapped(const std::shared_ptr<EventSearchRun>& run, std::size_t index)
{
    m_searchRunning.exchange(true);
    auto idRun = std::make_shared<EventSearchIdRun>();
    idRun->search = run;
    idRun->index = index;
    idRun->overlappedId = run->ids[index];
    idRun->response = std::make_shared<DeviceEventSearchResponse>();
    auto command = std::make_shared<RecordingEventSearchControl>(m_logPrefix, run->request, idRun->overlappedId);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), idRun, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || idRun->search->generation != self->m_searchGeneration.load())
                return;
            if (reply->errorCode != ErrorCode::Success) {
                self->endSearch(idRun->search->generation);
                idRun->response->errorCode = reply->errorCode;
                self->eventSearchMerge(idRun);
                return;
            }
            idRun->token = command->searchToken();
            CLOG_DEBUG(self->logPrefix().c_str(), "DeviceEventSearch() isSuccess token={}", idRun->token);
            self->eventSearchViewStatus(idRun);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kControlTimeoutSec);
}

void MorvaxDeviceClientImpl::eventSearchViewStatus(const std::shared_ptr<EventSearchIdRun>& idRun)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "eventSearchViewStatus() seachToken={}", idRun->token);
    if (!searchIsCurrent(idRun->search->generation)) {
        CLOG_DEBUG(m_logPrefix.c_str(), "eventSearchViewStatus() search is canceled");
        return;
    }
    auto command = std::make_shared<RecordingEventSearchView>(m_logPrefix, idRun->token, false, 0, 0, idRun->response);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), idRun, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || idRun->search->generation != self->m_searchGeneration.load())
                return;
            if (reply->errorCode != ErrorCode::Success) {
                idRun->response->errorCode = reply->errorCode;
                self->eventSearchCancelInternal(idRun->search->generation, idRun->token);
                self->eventSearchMerge(idRun);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(), "eventSearchViewStatus() isSuccess isResult={} m_isComplete={}",
                       command->isResult(), command->isComplete());
            if (command->isResult() || command->isComplete()) {
                idRun->pageSize = self->attributes().eventSearchMaxResults;
                self->eventSearchViewResult(idRun, 1, idRun->pageSize);
                return;
            }
            self->StartEventSearchStatusTimer(idRun, self->m_timings.eventSearchStatusInterval);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kControlTimeoutSec);
}

void MorvaxDeviceClientImpl::StartEventSearchStatusTimer(const std::shared_ptr<EventSearchIdRun>& idRun,
                                                         std::chrono::milliseconds interval)
{
    armSearchStatusTimer(idRun->search->generation, interval, "StartEventSearchStatusTimer",
                         [weak = weak_from_this(), idRun] {
                             if (auto self = weak.lock())
                                 self->OnEventSearchStatusTimer(idRun);
                         });
}

void MorvaxDeviceClientImpl::OnEventSearchStatusTimer(const std::shared_ptr<EventSearchIdRun>& idRun)
{
    eventSearchViewStatus(idRun);
}

void MorvaxDeviceClientImpl::eventSearchViewResult(const std::shared_ptr<EventSearchIdRun>& idRun, int firstIndex,
                                                   int pageSize)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "eventSearchViewResult() seachToken={} startIndex={} maxCount={}", idRun->token,
               firstIndex, pageSize);
    if (!searchIsCurrent(idRun->search->generation)) {
        CLOG_DEBUG(m_logPrefix.c_str(), "eventSearchViewResult() search is canceled");
        return;
    }
    auto command = std::make_shared<RecordingEventSearchView>(m_logPrefix, idRun->token, true, firstIndex, pageSize,
                                                              idRun->response);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), idRun, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || idRun->search->generation != self->m_searchGeneration.load())
                return;
            if (reply->errorCode != ErrorCode::Success) {
                idRun->response->errorCode = reply->errorCode;
                self->eventSearchCancelInternal(idRun->search->generation, idRun->token);
                self->eventSearchMerge(idRun);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(), "eventSearchViewResult() response seachToken={}", idRun->token);
            idRun->response->errorCode = ErrorCode::Success;
            const auto gathered = idRun->response->results.size();
            const auto total = command->totalCount();
            // A page that adds nothing, or hits that reach or pass the total,
            // end this id's paging: a device short of its announced total
            // would otherwise be asked the same page for ever.
            const bool final = command->added() == 0 || total < 0 || gathered >= static_cast<std::size_t>(total);
            if (!final) {
                self->eventSearchViewResult(idRun, static_cast<int>(gathered) + 1, idRun->pageSize);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(), "eventSearchViewResult() final");
            self->eventSearchCancelInternal(idRun->search->generation, idRun->token);
            self->eventSearchMerge(idRun);
        },
        nullptr, AsyncRequestType::GetMultipart, false, nullptr, kResultsTimeoutSec);
}

void MorvaxDeviceClientImpl::eventSearchCancelInternal(uint64_t generation, const std::string& token)
{
    endSearch(generation);
    releaseSearchToken(std::make_shared<RecordingEventSearchControlCancel>(m_logPrefix, token), "eventSearchCancelInternal", token,
                       kControlTimeoutSec);
}

void MorvaxDeviceClientImpl::eventSearchMerge(const std::shared_ptr<EventSearchIdRun>& idRun)
{
    auto& merged = *idRun->search->merged;
    if (idRun->response->errorCode != ErrorCode::Success) {
        merged.errorCode = idRun->response->errorCode;
    } else {
        merged.results.insert(merged.results.end(), idRun->response->results.begin(), idRun->response->results.end());
    }
    eventSearchNextOverlapped(idRun->search, idRun->index + 1);
}

} // namespace Corvane::Device
