// The smart search: start on the device with the drawn areas and lines,
// status polls until "Completed", every hit in one results reply, one
// answer, then the release of the token. A failed exchange answers its
// error code with no hits and leaves the token to expire on the device.

#include "DeviceSmartSearch.h"

#include "Log.h"
#include "MorvaxDeviceClientImpl.h"
#include "cgis/RecordingSmartSearchCgi.h"

#include <boost/asio/post.hpp>

#include <memory>
#include <utility>

namespace Corvane::Device {

namespace {

constexpr unsigned kControlTimeoutSec = 10;
constexpr unsigned kResultsTimeoutSec = 60;

} // namespace

void MorvaxDeviceClientImpl::DeviceSmartSearch(const std::shared_ptr<DeviceSmartSearchRequest>& request,
                                               const ResponseHandler& handler)
{
    auto run = std::make_shared<SmartSearchRun>();
    run->request = request;
    run->handler = handler;
    boost::asio::post(m_strand, [weak = weak_from_this(), run] {
        if (auto self = weak.lock()) {
            self->smartSearchStart(run);
            return;
        }
        // The client went before the search started: nothing was searched.
        auto gone = std::make_shared<DeviceSmartSearchResponse>();
        gone->errorCode = ErrorCode::NetworkError;
        Reply(run->handler, gone);
    });
}

void MorvaxDeviceClientImpl::smartSearchStart(const std::shared_ptr<SmartSearchRun>& run)
{
    const auto& r = *run->request;
    CLOG_DEBUG(m_logPrefix.c_str(), "DeviceSmartSearch(), fromDate={} toDate={}  areaSize={}", r.fromDate, r.toDate,
               r.areas.size());
    run->generation = beginSearchGeneration();
    if (r.fromDate == 0 || r.toDate == 0) {
        CLOG_DEBUG(m_logPrefix.c_str(), "DeviceSmartSearch() from={} to={}", r.fromDate, r.toDate);
        endSearch(run->generation);
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(run->handler, response);
        return;
    }
    auto command = std::make_shared<RecordingSmartSearchControl>(m_logPrefix, run->request);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), run, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || run->generation != self->m_searchGeneration.load())
                return;
            run->response = std::make_shared<DeviceSmartSearchResponse>();
            if (reply->errorCode != ErrorCode::Success) {
                self->endSearch(run->generation);
                run->response->errorCode = reply->errorCode;
                Reply(run->handler, run->response);
                return;
            }
            run->token = command->searchToken();
            CLOG_DEBUG(self->logPrefix().c_str(), "DeviceSmartSearch() isSuccess token={} ", run->token);
            self->smartSearchViewStatus(run);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kControlTimeoutSec);
}

void MorvaxDeviceClientImpl::smartSearchViewStatus(const std::shared_ptr<SmartSearchRun>& run)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "smartSearchViewStatus() seachToken={}", run->token);
    if (!searchIsCurrent(run->generation))
        return;
    auto command = std::make_shared<RecordingSmartSearchView>(m_logPrefix, run->token, false, run->response);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), run, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || run->generation != self->m_searchGeneration.load())
                return;
            if (reply->errorCode != ErrorCode::Success) {
                self->endSearch(run->generation);
                run->response->errorCode = reply->errorCode;
                Reply(run->handler, run->response);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(), "smartSearchViewStatus() isSuccess isResult={} m_isComplete={}",
                       command->isResult(), command->isComplete());
            if (command->isResult() || command->isComplete()) {
                self->smartSearchViewResult(run);
                return;
            }
            self->StartSmartSearchStatusTimer(run, self->m_timings.smartSearchStatusInterval);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kControlTimeoutSec);
}

void MorvaxDeviceClientImpl::StartSmartSearchStatusTimer(const std::shared_ptr<SmartSearchRun>& run,
                                                         std::chrono::milliseconds interval)
{
    armSearchStatusTimer(run->generation, interval, "StartSmartSearchStatusTimer", [weak = weak_from_this(), run] {
        if (auto self = weak.lock())
            self->OnSmartSearchStatusTimer(run);
    });
}

void MorvaxDeviceClientImpl::OnSmartSearchStatusTimer(const std::shared_ptr<SmartSearchRun>& run)
{
    smartSearchViewStatus(run);
}

void MorvaxDeviceClientImpl::smartSearchViewResult(const std::shared_ptr<SmartSearchRun>& run)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "smartSearchViewResult() seachToken={} ", run->token);
    if (!searchIsCurrent(run->generation))
        return;
    auto command = std::make_shared<RecordingSmartSearchView>(m_logPrefix, run->token, true, run->response);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), run, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || run->generation != self->m_searchGeneration.load())
                return;
            if (reply->errorCode != ErrorCode::Success) {
                self->endSearch(run->generation);
                // No hits with a failure, even those a bad reply half gave.
                run->response->results.clear();
                run->response->errorCode = reply->errorCode;
                Reply(run->handler, run->response);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(), "smartSearchViewResult() response seachToken={} ", run->token);
            run->response->errorCode = ErrorCode::Success;
            CLOG_DEBUG(self->logPrefix().c_str(), "smartSearchViewResult() final");
            self->endSearch(run->generation);
            Reply(run->handler, run->response);
            self->smartSearchCancelInternal(run->response->searchToken);
        },
        // Every hit comes in this one reply; the session's body limit bounds it.
        nullptr, AsyncRequestType::GetMultipart, false, nullptr, kResultsTimeoutSec);
}

void MorvaxDeviceClientImpl::smartSearchCancelInternal(const std::string& token)
{
    releaseSearchToken(std::make_shared<RecordingSmartSearchControlCancel>(m_logPrefix, token), "smartSearchCancelInternal", token,
                       kControlTimeoutSec);
}

} // namespace Corvane::Device
