#include "DiscoveryRun.h"

#include <Log.h>
#include <Responses/ServiceDeviceResponses.h>

#include <boost/asio/bind_executor.hpp>

namespace Corvane::Core {

namespace asio = boost::asio;

DiscoveryRun::DiscoveryRun(Strand strand, DiscoveryTransport transport)
    : m_strand(std::move(strand))
    , m_transport(std::move(transport))
    , m_timeoutTimer(m_strand)
    , m_aggregationTimer(m_strand)
{
}

void DiscoveryRun::Begin(std::shared_ptr<DiscoverDevicesRequest> request, ResponseHandler handler,
                         std::function<void()> onEnd)
{
    Stop();
    m_onEnd = std::move(onEnd);
    m_request = std::move(request);
    m_handler = std::move(handler);
    const auto generation = m_generation;
    std::weak_ptr<DiscoveryRun> weak = shared_from_this();
    m_timeoutTimer.expires_after(m_transport.runTimeout);
    m_timeoutTimer.async_wait(asio::bind_executor(m_strand, [weak, generation](const boost::system::error_code& ec) {
        auto self = weak.lock();
        if (!self || ec || generation != self->m_generation)
            return;
        CLOG_DEBUG(LogTag::Service, "Discovery timed out! close all socket i/o.");
        self->SendResponse(false, false);
        auto onEnd = std::move(self->m_onEnd);
        self->Stop();
        if (onEnd)
            onEnd();
    }));
    ArmAggregation();
}

void DiscoveryRun::ArmAggregation()
{
    const auto generation = m_generation;
    std::weak_ptr<DiscoveryRun> weak = shared_from_this();
    m_aggregationTimer.expires_after(m_transport.aggregationPeriod);
    m_aggregationTimer.async_wait(
        asio::bind_executor(m_strand, [weak, generation](const boost::system::error_code& ec) {
            auto self = weak.lock();
            if (!self)
                return;
            if (ec == asio::error::operation_aborted) {
                CLOG_DEBUG(LogTag::Service, "Discovery aggregation aborted");
                return;
            }
            if (ec || generation != self->m_generation)
                return;
            if (!self->m_collected.empty()) {
                CLOG_DEBUG(LogTag::Service, "== MORVAX Discovered aggregation count={}", self->m_collected.size());
                self->SendResponse(true, false);
                self->m_collected.clear();
            }
            self->ArmAggregation();
        }));
}

void DiscoveryRun::Supersede()
{
    if (running())
        SendResponse(false, false);
    Stop();
}

void DiscoveryRun::Fail()
{
    if (running())
        SendResponse(false, true);
    auto onEnd = std::move(m_onEnd);
    Stop();
    if (onEnd)
        onEnd();
}

void DiscoveryRun::Add(DiscoveryDeviceInfo info)
{
    if (!running() || info.model.empty() || info.ipAddress.empty())
        return;
    m_collected.push_back(std::move(info));
}

void DiscoveryRun::Stop()
{
    ++m_generation;
    m_timeoutTimer.cancel();
    m_aggregationTimer.cancel();
    m_collected.clear();
    m_handler = nullptr;
    m_request.reset();
    m_onEnd = nullptr;
}

void DiscoveryRun::SendResponse(bool isContinue, bool failed)
{
    if (!m_handler)
        return;
    auto response = std::make_shared<DiscoverDevicesResponse>();
    if (failed) {
        response->errorCode = ErrorCode::NetworkError;
    } else {
        response->isContinue = isContinue;
        response->devices = m_collected;
    }
    m_handler(response);
}

} // namespace Corvane::Core
