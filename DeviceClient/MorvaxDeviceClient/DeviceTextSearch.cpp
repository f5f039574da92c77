// The text (POS) search: start on the device, status polls until
// "Completed", every hit in one name=value results reply, one answer, then
// the release of the token. A failed exchange answers error code 0 with no
// hits (the screen shows an empty table), the real code logged at warning.
// Also the POS configuration view, which names the tills and their
// character sets.

#include "DeviceTextSearch.h"

#include "Log.h"
#include "MorvaxDeviceClientImpl.h"
#include "cgis/RecordingCgi.h"
#include "cgis/RecordingTextSearchCgi.h"

#include <Responses/DeviceSearchResponses.h>

#include <boost/asio/post.hpp>

#include <functional>
#include <memory>
#include <utility>

namespace Corvane::Device {

namespace {

constexpr unsigned kTextTimeoutSec = 10;

// The failure answer: error code 0 and no hits.
void AnswerEmpty(const std::shared_ptr<TextSearchRun>& run)
{
    Reply(run->handler, std::make_shared<DeviceTextSearchResultResponse>());
}

} // namespace

void MorvaxDeviceClientImpl::DeviceTextSearch(const std::shared_ptr<DeviceTextSearchRequest>& request,
                                              const ResponseHandler& handler)
{
    auto run = std::make_shared<TextSearchRun>();
    run->request = request;
    run->handler = handler;
    run->deviceID = request->deviceID;
    boost::asio::post(m_strand, [weak = weak_from_this(), run] {
        if (auto self = weak.lock()) {
            self->textSearchStart(run);
            return;
        }
        // The client went before the search started: nothing was searched.
        auto gone = std::make_shared<DeviceTextSearchResultResponse>();
        gone->errorCode = ErrorCode::NetworkError;
        Reply(run->handler, gone);
    });
}

void MorvaxDeviceClientImpl::textSearchStart(const std::shared_ptr<TextSearchRun>& run)
{
    const auto& r = *run->request;
    CLOG_DEBUG(m_logPrefix.c_str(), "DeviceTextSearch(), deviceID={}, fromDate={}, toDate={}", run->deviceID,
               r.fromDate, r.toDate);
    run->generation = beginSearchGeneration();
    if (r.fromDate == 0 || r.toDate == 0) {
        CLOG_DEBUG(m_logPrefix.c_str(), "DeviceTextSearch(), deviceID={}, fromDate={}, toDate={}", run->deviceID,
                   r.fromDate, r.toDate);
        endSearch(run->generation);
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(run->handler, response);
        return;
    }
    auto command = std::make_shared<RecordingTextSearchControl>(m_logPrefix, run->request);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), run, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || run->generation != self->m_searchGeneration.load())
                return;
            if (reply->errorCode != ErrorCode::Success) {
                CLOG_WARN(self->logPrefix().c_str(), "DeviceTextSearch() control failed, deviceID={}, error={}",
                          run->deviceID, static_cast<int>(reply->errorCode));
                self->endSearch(run->generation);
                AnswerEmpty(run);
                return;
            }
            run->token = command->searchToken();
            CLOG_DEBUG(self->logPrefix().c_str(),
                       "DeviceTextSearch - GetToken(): isSuccess=success, deviceID={}, searchToken={} ", run->deviceID,
                       run->token);
            self->textSearchViewStatus(run);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kTextTimeoutSec);
}

void MorvaxDeviceClientImpl::textSearchViewStatus(const std::shared_ptr<TextSearchRun>& run)
{
    if (!searchIsCurrent(run->generation))
        return;
    auto command = std::make_shared<RecordingTextSearchView>(m_logPrefix, run->deviceID, run->token);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), run, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || run->generation != self->m_searchGeneration.load())
                return;
            if (reply->errorCode != ErrorCode::Success) {
                CLOG_WARN(self->logPrefix().c_str(), "DeviceTextSearch() status failed, deviceID={}, error={}",
                          run->deviceID, static_cast<int>(reply->errorCode));
                self->endSearch(run->generation);
                AnswerEmpty(run);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(),
                       "DeviceTextSearch - Status(): deviceID={}, searchToken={}, totalCount={}, status={} ",
                       run->deviceID, command->searchToken(), command->totalCount(), command->status());
            if (command->status() == "Completed") {
                self->textSearchViewResult(run, std::string());
                return;
            }
            self->StartTextSearchStatusTimer(run, self->m_timings.textSearchStatusInterval);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kTextTimeoutSec);
}

void MorvaxDeviceClientImpl::StartTextSearchStatusTimer(const std::shared_ptr<TextSearchRun>& run,
                                                        std::chrono::milliseconds interval)
{
    armSearchStatusTimer(run->generation, interval, "StartTextSearchStatusTimer", [weak = weak_from_this(), run] {
        if (auto self = weak.lock())
            self->textSearchViewStatus(run);
    });
}

void MorvaxDeviceClientImpl::textSearchViewResult(const std::shared_ptr<TextSearchRun>& run,
                                                  const std::string& maxResults)
{
    if (!searchIsCurrent(run->generation))
        return;
    auto command =
        std::make_shared<RecordingTextSearchResultView>(m_logPrefix, run->deviceID, run->token, maxResults);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), run, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || run->generation != self->m_searchGeneration.load())
                return;
            self->endSearch(run->generation);
            if (reply->errorCode != ErrorCode::Success) {
                CLOG_WARN(self->logPrefix().c_str(), "DeviceTextSearch() results failed, deviceID={}, error={}",
                          run->deviceID, static_cast<int>(reply->errorCode));
                AnswerEmpty(run);
                return;
            }
            auto response = std::make_shared<DeviceTextSearchResultResponse>();
            if (command->totalCount() > 0 && command->totalResultsFound() > 0) {
                response->searchToken = run->token;
                response->searchTokenExpiryTime = command->searchTokenExpiryTime();
                response->intervalFrom = command->intervalFrom();
                response->intervalTo = command->intervalTo();
                response->totalResultsFound = command->totalResultsFound();
                response->totalCount = command->totalCount();
                response->results = command->results();
            }
            Reply(run->handler, response);
            self->textSearchCancelInternal(run->token);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kTextTimeoutSec);
}

void MorvaxDeviceClientImpl::textSearchCancelInternal(const std::string& token)
{
    releaseSearchToken(std::make_shared<RecordingTextSearchControlCancel>(m_logPrefix, token), "textSearchCancelInternal", token,
                       kTextTimeoutSec);
}

void MorvaxDeviceClientImpl::DeviceTextPosConf(const std::shared_ptr<DeviceTextPosConfRequest>& request,
                                               const ResponseHandler& handler)
{
    boost::asio::post(m_strand, [weak = weak_from_this(), request, handler] {
        auto self = weak.lock();
        if (!self) {
            auto gone = std::make_shared<DeviceTextPosConfResponse>();
            gone->errorCode = ErrorCode::NetworkError;
            Reply(handler, gone);
            return;
        }
        CLOG_DEBUG(self->logPrefix().c_str(), "DeviceTextPosConf(), deviceID={}", request ? request->deviceID : "");
        // The view hands nothing back on success (its result is read here);
        // a failure comes to the answer handler with the view's response.
        auto view = std::make_shared<RecordingTextPosConfView>(
            self->logPrefix(), std::make_shared<DeviceTextPosConfResponse>(), false, false);
        // A device without the view has no tills: an empty list.
        ResponseHandler failed = [weak, handler](const std::shared_ptr<ResponseBase>& reply) {
            if (auto alive = weak.lock())
                CLOG_WARN(alive->logPrefix().c_str(), "DeviceTextPosConf() failed, error={}",
                          reply ? static_cast<int>(reply->errorCode) : -1);
            Reply(handler, std::make_shared<DeviceTextPosConfResponse>());
        };
        std::function<void()> succeeded = [weak, view, handler] {
            if (auto alive = weak.lock())
                CLOG_DEBUG(alive->logPrefix().c_str(), "DeviceTextPosConf - success");
            auto response = std::make_shared<DeviceTextPosConfResponse>();
            for (const auto& entry : view->result())
                response->posConfList.push_back(
                    {entry.posID, entry.deviceName, entry.enable, entry.encodingType, entry.channelIDList});
            Reply(handler, response);
        };
        self->asyncRequest(self->m_httpConfigSession, view, std::move(failed), std::move(succeeded),
                           AsyncRequestType::Get, false, nullptr, kTextTimeoutSec);
    });
}

} // namespace Corvane::Device
