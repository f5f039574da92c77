// The AI attribute search and the OCR search: start on the device (token
// and announced count), status polls every 500 ms until "Completed", then
// results pages of the device's declared size (at most 100), each page
// answered at once with isContinue set on all but the last. A failed
// exchange ends the search with a final answer of code 0 and what was
// gathered (the screens show it), logged with the real code.

#include "DeviceAiSearch.h"

#include "Log.h"
#include "MorvaxDeviceClientImpl.h"
#include "cgis/AiSearchCgi.h"

#include <boost/asio/post.hpp>

#include <memory>
#include <utility>

namespace Corvane::Device {

namespace {

constexpr unsigned kAiTimeoutSec = 10;
constexpr int kLargestPage = 100;

// The client went before the search started: nothing was searched.
std::shared_ptr<DeviceMetaAttributeSearchResponse> GoneClientAnswer()
{
    auto response = std::make_shared<DeviceMetaAttributeSearchResponse>();
    response->errorCode = ErrorCode::NetworkError;
    return response;
}

void Answer(const std::shared_ptr<AiSearchRun>& run, const std::shared_ptr<DeviceMetaAttributeSearchResponse>& response)
{
    Reply(run->handler, response);
}

} // namespace

int AiSearchRun::PageSize(int declaredLimit)
{
    // A device that declares no limit (0) is paged by the largest page.
    return declaredLimit > 0 && declaredLimit < kLargestPage ? declaredLimit : kLargestPage;
}

void MorvaxDeviceClientImpl::DeviceMetaAttributeSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request,
                                                       const ResponseHandler& handler)
{
    auto run = std::make_shared<AiSearchRun>();
    run->request = request;
    run->handler = handler;
    run->ocr = false;
    boost::asio::post(m_strand, [weak = weak_from_this(), run] {
        if (auto self = weak.lock())
            self->aiSearchStart(run);
        else
            Reply(run->handler, GoneClientAnswer());
    });
}

void MorvaxDeviceClientImpl::DeviceOcrSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request,
                                             const ResponseHandler& handler)
{
    auto run = std::make_shared<AiSearchRun>();
    run->request = request;
    run->handler = handler;
    run->ocr = true;
    boost::asio::post(m_strand, [weak = weak_from_this(), run] {
        if (auto self = weak.lock())
            self->aiSearchStart(run);
        else
            Reply(run->handler, GoneClientAnswer());
    });
}

void MorvaxDeviceClientImpl::aiSearchStart(const std::shared_ptr<AiSearchRun>& run)
{
    const auto& r = *run->request;
    const char* name = run->ocr ? "DeviceOcrSearch" : "DeviceMetaAttributeSearch";
    if (run->ocr)
        CLOG_DEBUG(m_logPrefix.c_str(), "DeviceOcrSearch(), fromDate={} toDate={}", r.fromDate, r.toDate);
    else
        CLOG_DEBUG(m_logPrefix.c_str(), "DeviceMetaAttributeSearch(), fromDate={} toDate={}  classType={}", r.fromDate,
                   r.toDate, r.classType);
    run->generation = beginSearchGeneration();
    if (r.channelIDList.empty() || r.fromDate == 0 || r.toDate == 0) {
        CLOG_DEBUG(m_logPrefix.c_str(), "{}() channelSize={} from={} to={}", name, r.channelIDList.size(), r.fromDate,
                   r.toDate);
        endSearch(run->generation);
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(run->handler, response);
        return;
    }
    std::shared_ptr<AiSearchControl> command;
    if (run->ocr)
        command = std::make_shared<AiOcrSearchControl>(m_logPrefix, run->request);
    else
        command = std::make_shared<AiMetaAttributeSearchControl>(m_logPrefix, run->request);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), run, command, name](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || run->generation != self->m_searchGeneration.load())
                return;
            auto response = std::make_shared<DeviceMetaAttributeSearchResponse>();
            if (reply->errorCode != ErrorCode::Success) {
                CLOG_WARN(self->logPrefix().c_str(), "{}() control failed, error={}", name,
                          static_cast<int>(reply->errorCode));
                self->endSearch(run->generation);
                Answer(run, response);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(), run->ocr ? "DeviceOcrSearch() AiOcrSearchControl isSuccess totalCount={} "
                                                          : "DeviceMetaAttributeSearch() AiMetaAttributeSearchControl isSuccess totalCount={} ",
                       command->totalCount());
            if (command->totalCount() <= 0) {
                self->endSearch(run->generation);
                Answer(run, response);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(),
                       run->ocr ? "DeviceOcrSearch() AiOcrSearchControl isSuccess 1 totalCount={} "
                                : "DeviceMetaAttributeSearch() AiMetaAttributeSearchControl isSuccess 1 totalCount={} ",
                       command->totalCount());
            run->token = command->searchToken();
            run->totalCount = command->totalCount();
            run->deviceId = self->deviceUUID();
            response->totalCount = run->totalCount;
            run->response = response;
            if (run->ocr)
                self->ocrSearchViewStatus(run);
            else
                self->metaAttributeSearchViewStatus(run);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kAiTimeoutSec);
}

void MorvaxDeviceClientImpl::metaAttributeSearchViewStatus(const std::shared_ptr<AiSearchRun>& run)
{
    ocrSearchViewStatus(run); // one flow; the names and texts follow run->ocr
}

void MorvaxDeviceClientImpl::ocrSearchViewStatus(const std::shared_ptr<AiSearchRun>& run)
{
    CLOG_DEBUG(m_logPrefix.c_str(), run->ocr ? "ocrSearchViewStatus() seachToken={}" : "metaAttributeSearchViewStatus() seachToken={}",
               run->token);
    if (!searchIsCurrent(run->generation))
        return;
    std::shared_ptr<AiSearchView> command;
    if (run->ocr)
        command = std::make_shared<AiOcrSearchView>(m_logPrefix, run->response, run->token, false, 1, 100, run->deviceId);
    else
        command = std::make_shared<AiMetaAttributeSearchView>(m_logPrefix, run->response, run->token, false, 1, 100,
                                                              run->deviceId);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), run, command](const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || run->generation != self->m_searchGeneration.load())
                return;
            if (reply->errorCode != ErrorCode::Success) {
                CLOG_WARN(self->logPrefix().c_str(), "{}() status failed, error={}",
                          run->ocr ? "ocrSearchViewStatus" : "metaAttributeSearchViewStatus",
                          static_cast<int>(reply->errorCode));
                self->endSearch(run->generation);
                Answer(run, run->response);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(),
                       run->ocr ? "ocrSearchViewStatus() isSuccess isResult={} " : "metaAttributeSearchViewStatus() isSuccess isResult={} ",
                       command->isComplete());
            if (command->isComplete()) {
                const auto& attributes = self->attributes();
                run->pageSize = AiSearchRun::PageSize(run->ocr ? attributes.ocrSearchMaxResults
                                                               : attributes.metaAttributeSearchMaxResults);
                if (run->ocr)
                    self->ocrSearchViewResult(run, 1, run->pageSize, run->response);
                else
                    self->metaAttributeSearchViewResult(run, 1, run->pageSize, run->response);
                return;
            }
            if (run->ocr)
                self->StartOcrSearchStatusTimer(run, self->m_timings.aiSearchStatusInterval);
            else
                self->StartAiSearchStatusTimer(run, self->m_timings.aiSearchStatusInterval);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kAiTimeoutSec);
}

void MorvaxDeviceClientImpl::StartAiSearchStatusTimer(const std::shared_ptr<AiSearchRun>& run,
                                                      std::chrono::milliseconds interval)
{
    armSearchStatusTimer(run->generation, interval, "StartAiSearchStatusTimer", [weak = weak_from_this(), run] {
        if (auto self = weak.lock())
            self->metaAttributeSearchViewStatus(run);
    });
}

void MorvaxDeviceClientImpl::StartOcrSearchStatusTimer(const std::shared_ptr<AiSearchRun>& run,
                                                       std::chrono::milliseconds interval)
{
    armSearchStatusTimer(run->generation, interval, "StartAiSearchStatusTimer", [weak = weak_from_this(), run] {
        if (auto self = weak.lock())
            self->ocrSearchViewStatus(run);
    });
}

void MorvaxDeviceClientImpl::metaAttributeSearchViewResult(const std::shared_ptr<AiSearchRun>& run, int startIndex,
                                                           int maxCount,
                                                           const std::shared_ptr<DeviceMetaAttributeSearchResponse>& response)
{
    ocrSearchViewResult(run, startIndex, maxCount, response); // one flow; the names follow run->ocr
}

void MorvaxDeviceClientImpl::ocrSearchViewResult(const std::shared_ptr<AiSearchRun>& run, int startIndex, int maxCount,
                                                 const std::shared_ptr<DeviceMetaAttributeSearchResponse>& response)
{
    const char* step = run->ocr ? "ocrSearchViewResult" : "metaAttributeSearchViewResult";
    CLOG_DEBUG(m_logPrefix.c_str(), "{}() seachToken={} startIndex={} maxCount={}", step, run->token, startIndex,
               maxCount);
    if (!searchIsCurrent(run->generation))
        return;
    std::shared_ptr<AiSearchView> command;
    if (run->ocr)
        command = std::make_shared<AiOcrSearchView>(m_logPrefix, response, run->token, true, startIndex, maxCount,
                                                    run->deviceId);
    else
        command = std::make_shared<AiMetaAttributeSearchView>(m_logPrefix, response, run->token, true, startIndex,
                                                              maxCount, run->deviceId);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), run, command, response, startIndex, maxCount, step](
            const std::shared_ptr<ResponseBase>& reply) {
            auto self = weak.lock();
            if (!self || run->generation != self->m_searchGeneration.load())
                return;
            if (reply->errorCode != ErrorCode::Success) {
                CLOG_WARN(self->logPrefix().c_str(), "{}() results failed, error={}", step,
                          static_cast<int>(reply->errorCode));
                self->endSearch(run->generation);
                response->isContinue = false;
                Answer(run, response);
                return;
            }
            CLOG_DEBUG(self->logPrefix().c_str(), "{}() response seachToken={} startIndex={} maxCount={}", step,
                       run->token, startIndex, maxCount);
            response->deviceId = run->deviceId;
            response->errorCode = ErrorCode::Success;
            // Counted as the device sent them: a result left out for its
            // unreadable resolution still takes its place, or the next page
            // would start inside this one (tiles twice) or end the search
            // early.
            const auto count = static_cast<long long>(command->pageCount());
            // The last page: the one that reaches (or passes) the announced
            // count, or one that brings nothing, which would otherwise be
            // asked again for ever.
            if (count == 0 || startIndex + count - 1 >= run->totalCount) {
                CLOG_DEBUG(self->logPrefix().c_str(), "{}() final", step);
                self->endSearch(run->generation);
                response->isContinue = false;
                Answer(run, response);
                return;
            }
            // A page whose results were all left out is not answered: an
            // empty piece reads as the device's end.
            auto next = response;
            if (!response->results.empty()) {
                next = std::make_shared<DeviceMetaAttributeSearchResponse>();
                next->totalCount = run->totalCount;
                response->isContinue = true;
                Answer(run, response);
            }
            if (run->ocr)
                self->ocrSearchViewResult(run, static_cast<int>(startIndex + count), maxCount, next);
            else
                self->metaAttributeSearchViewResult(run, static_cast<int>(startIndex + count), maxCount, next);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kAiTimeoutSec);
}

} // namespace Corvane::Device
