// What the long device searches share: the search-running flag, the
// generation of the search that owns it, the status timer and the public
// cancel (DeviceAiSearchCancel and DeviceSmartSearchCancel).

#include "MorvaxDeviceClientImpl.h"

#include "Log.h"

#include <boost/asio/post.hpp>

#include <memory>
#include <string>
#include <utility>

namespace Corvane::Device {

uint64_t MorvaxDeviceClientImpl::beginSearchGeneration()
{
    // Flag and generation together, on the strand: raised earlier on the
    // caller's thread, the flag could be cleared by the end of the search
    // still running before this one took over, and the new search would
    // then wait unanswered for ever.
    const uint64_t generation = m_searchGeneration.fetch_add(1) + 1;
    m_searchRunning.exchange(true);
    return generation;
}

bool MorvaxDeviceClientImpl::searchIsCurrent(uint64_t generation) const
{
    return generation == m_searchGeneration.load() && m_searchRunning.load();
}

void MorvaxDeviceClientImpl::endSearch(uint64_t generation)
{
    if (generation == m_searchGeneration.load())
        m_searchRunning.exchange(false);
}

void MorvaxDeviceClientImpl::armSearchStatusTimer(uint64_t generation, std::chrono::milliseconds interval,
                                                  const char* expiryLog, std::function<void()> onExpiry)
{
    // A search that has been taken over leaves the timer to the new one.
    if (generation != m_searchGeneration.load())
        return;
    if (m_timings.searchStatusWait) {
        m_timings.searchStatusWait(interval, [weak = weak_from_this(), generation, expiryLog,
                                              onExpiry = std::move(onExpiry)]() mutable {
            auto self = weak.lock();
            if (!self)
                return;
            boost::asio::post(self->m_strand, [weak, generation, expiryLog, onExpiry = std::move(onExpiry)] {
                auto alive = weak.lock();
                if (!alive || generation != alive->m_searchGeneration.load())
                    return;
                CLOG_DEBUG(alive->logPrefix().c_str(), "{}", expiryLog);
                onExpiry();
            });
        });
        return;
    }
    m_searchStatusTimer.cancel();
    m_searchStatusTimer.expires_after(interval);
    m_searchStatusTimer.async_wait([weak = weak_from_this(), generation, expiryLog,
                                    onExpiry = std::move(onExpiry)](const boost::system::error_code& ec) mutable {
        auto self = weak.lock();
        if (!self)
            return;
        if (ec) {
            // Cancelled: by the close of the client, or by a newer search
            // (whose generation then differs, and whose flag stays).
            self->endSearch(generation);
            return;
        }
        boost::asio::post(self->m_strand, [weak, expiryLog, onExpiry = std::move(onExpiry)] {
            if (auto alive = weak.lock()) {
                CLOG_DEBUG(alive->logPrefix().c_str(), "{}", expiryLog);
                onExpiry();
            }
        });
    });
}

void MorvaxDeviceClientImpl::StopAiSearchStatusTimer()
{
    m_searchStatusTimer.cancel();
}

void MorvaxDeviceClientImpl::DeviceSearchCancel(const std::shared_ptr<DeviceRequestBase>& request,
                                                const ResponseHandler& handler)
{
    // Only the flag: the running search stops at its next status or results
    // request, unanswered, and its token stays on the device.
    boost::asio::post(m_strand, [weak = weak_from_this(), request, handler] {
        auto response = std::make_shared<ResponseBase>();
        if (auto self = weak.lock()) {
            CLOG_DEBUG(self->logPrefix().c_str(), "DeviceSearchCancel(), deviceUUID={}", request ? request->deviceID : "");
            self->m_searchRunning.exchange(false);
        } else {
            response->errorCode = ErrorCode::NetworkError;
        }
        Reply(handler, response);
    });
}

void MorvaxDeviceClientImpl::releaseSearchToken(const std::shared_ptr<BaseCommand>& command, const char* caller,
                                                const std::string& token, unsigned timeoutSec)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "{}() seachToken={} ", caller, token);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), caller, token](const std::shared_ptr<ResponseBase>& reply) {
            if (auto self = weak.lock())
                CLOG_DEBUG(self->logPrefix().c_str(), "{}() response seachToken={} success={}", caller, token,
                           reply->errorCode == ErrorCode::Success);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, timeoutSec);
}

} // namespace Corvane::Device
