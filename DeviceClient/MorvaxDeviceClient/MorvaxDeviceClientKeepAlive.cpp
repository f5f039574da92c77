// Keep-alive of a device client: a timer wakes a check on the strand that
// restarts a dropped event stream, polls the device-information view when
// nothing was heard for a while, limits relayed P2P links and reconnects a
// device that dropped out. Durations are counted in m_timings.second.

#include "MorvaxDeviceClientImpl.h"

#include "ErrorCodeText.h"
#include "Events/DeviceStatusEvent.h"
#include "HttpSession.h"
#include "Log.h"
#include "WeakCallback.h"
#include "cgis/SystemCgi.h"

#include <Responses/DeviceConnectResponses.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

namespace Corvane::Device {

namespace asio = boost::asio;

namespace {
constexpr const char* Tag = "[KEEP ALIVE DEVICESESSION] ";

// Both states count as a live session; any other status sends the check down the reconnect path.
bool IsConnected(Core::DeviceStatusType status)
{
    return status == Core::DeviceStatusType::Connected || status == Core::DeviceStatusType::ConnectedAfterConfigChange;
}
} // namespace

// A keepAliveTime of 0 asks for the default: m_keepAliveTime when it is positive, otherwise
// m_timings.retrySec. That request also resets the count of failed logins, so callers pass 0 after
// a successful connect and an explicit delay for a retry.
void MorvaxDeviceClientImpl::StartKeepAliveTimer(uint64_t keepAliveTime, bool isLoginFail)
{
    CLOG_DEBUG(m_idPrefix.c_str(), "{}StartKeepAliveTimer#1 keepAliveTime={} isLoginFail={} m_loginFailRetryCount={}",
               Tag, keepAliveTime, isLoginFail, m_loginFailRetryCount.load());
    if (keepAliveTime == 0) {
        keepAliveTime = m_keepAliveTime > 0 ? static_cast<uint64_t>(m_keepAliveTime) : m_timings.retrySec;
        m_loginFailRetryCount.exchange(0);
    }
    // The timer belongs to the strand: arming it from the core's thread
    // while the strand cancels it would race.
    asio::dispatch(m_strand, weak_callback(shared_from_this(),
                                           [this, keepAliveTime] { armKeepAliveTimer(keepAliveTime); }));
}

// Must run on the strand. The value serves twice: as the delay until the check and as the
// threshold of silence that CheckKeepAlive compares against.
void MorvaxDeviceClientImpl::armKeepAliveTimer(uint64_t seconds)
{
    if (m_keepAliveStopped)
        return;
    // Setting a new expiry cancels a pending wait, so at most one wait is outstanding however
    // often the timer is armed. The replaced wait ends with operation_aborted and starts no check.
    // The delay scales with m_timings.second: with a unit of 10 ms, 5 means 50 ms.
    m_keepAliveTimer.expires_after(m_timings.second * static_cast<int64_t>(seconds));
    m_keepAliveTimer.async_wait(
        weak_callback(shared_from_this(), [this, seconds](const boost::system::error_code& ec) {
            if (ec) {
                if (ec == asio::error::operation_aborted)
                    CLOG_INFO(m_logPrefix.c_str(), "{}a Keep Alive Timer for a device is aborted", Tag);
                return;
            }
            // The check touches state that belongs to the strand, so it is posted there instead of
            // running in the timer's handler.
            asio::post(m_strand, weak_callback(shared_from_this(), [this, seconds] { CheckKeepAlive(seconds); }));
        }));
}

void MorvaxDeviceClientImpl::StopKeepAliveTimer()
{
    CLOG_INFO(m_idPrefix.c_str(), "{}StopKeepAliveTimer start", Tag);
    // Off the strand the dispatch only queues the stop, so this method can return before the timer
    // is cancelled.
    asio::dispatch(m_strand, weak_callback(shared_from_this(), [this] {
                       // Cancelling cannot recall a handler or a posted check that is already
                       // queued. The flag makes those return early and keeps late answers from
                       // arming the timer again.
                       m_keepAliveStopped = true;
                       m_keepAliveTimer.cancel();
                   }));
    CLOG_INFO(m_idPrefix.c_str(), "{}StopKeepAliveTimer end", Tag);
}

// The timer fires once per arming, so a path that neither arms it nor hands on to a step that does
// ends the periodic checks. Runs on the strand.
void MorvaxDeviceClientImpl::CheckKeepAlive(uint64_t threshold)
{
    if (m_keepAliveStopped)
        return;
    CLOG_DEBUG(m_logPrefix.c_str(), "{}Checking KeepAlive a device session", Tag);
    const auto status = deviceStatusType();
    // No reconnect is tried in this state, but the timer keeps running so that a later change of
    // status is noticed.
    if (status == Core::DeviceStatusType::DisconnectedByService) {
        CLOG_DEBUG(m_logPrefix.c_str(), "{}Skip because of the DisconnectedByService status.", Tag);
        StartKeepAliveTimer(m_timings.retrySec, false);
        return;
    }
    // This comes before the silence test, so a dropped event stream is restarted even when the
    // device answered a moment ago. The old session is closed before a new one starts.
    if (!m_isConnecting && !m_eventSessionRunning && m_keepEventSession && IsConnected(status)) {
        CLOG_INFO(m_logPrefix.c_str(), "{}The event session is disconnected and restarted.", Tag);
        m_httpEventSession->close();
        startEventSession();
    }
    // Dividing two durations gives a whole count, rounded toward zero. Example: armed with 30 and
    // last answered 12 units ago, 12 is below 30 and the timer is armed with retrySec. If that is
    // 5, the next check sees about 17 against a threshold of 5 and goes on.
    const auto elapsed = (std::chrono::steady_clock::now() - m_lastResponseTime) / m_timings.second;
    if (elapsed >= 0 && static_cast<uint64_t>(elapsed) < threshold) {
        CLOG_DEBUG(m_logPrefix.c_str(), "{}The elapsed time is less than {} seconds.", Tag, threshold);
        StartKeepAliveTimer(m_timings.retrySec, false);
        return;
    }
    // A connect is already under way; starting another or polling now would interfere with it.
    if (m_isConnecting) {
        CLOG_INFO(m_logPrefix.c_str(), "{}connecting to device.", Tag);
        StartKeepAliveTimer(m_timings.retrySec, false);
        return;
    }
    CLOG_DEBUG(m_logPrefix.c_str(), "{}Starts the connection status check.", Tag);
    // The timer is not armed here: the answer to the connect does that through
    // ProcessKeepAliveTimer.
    if (!IsConnected(status)) {
        tryReconnect();
        return;
    }
    if (m_allowRelay) {
        m_relayStartTime = 0;
        pollDeviceInfo();
        return;
    }
    // The relay library may take seconds to tell the link type: ask it off
    // the device I/O strands and continue here with the answer.
    auto link = m_easyConnection;
    // The empty link answers -1 without blocking, so the trip to a worker can be skipped.
    if (std::dynamic_pointer_cast<NoRemoteAccessLink>(link)) {
        continueCheckConnected(-1);
        return;
    }
    // The task holds the link itself, so the link outlives a replacement of m_easyConnection, but
    // holds the client only weakly, so a slow answer does not keep a released client alive. The
    // generation is remembered to detect a close during the wait.
    runBlocking([gate = m_strandGate, weak = weak_from_this(), link, generation = m_closeGeneration] {
        const int type = link->GetConnectionType();
        gate->post([weak, type, generation] {
            auto self = weak.lock();
            if (!self || self->m_keepAliveStopped)
                return;
            if (generation != self->m_closeGeneration || !IsConnected(self->deviceStatusType())) {
                // Closed meanwhile: look again at the next check.
                self->StartKeepAliveTimer(self->m_timings.retrySec, false);
                return;
            }
            self->continueCheckConnected(type);
        });
    });
}

// Enforces the time limit on relayed links, then polls. m_relayStartTime is 0 while no relayed
// period is being timed. With a limit of 600 and a start at 1000, a check at 1599 still polls and
// one at 1600 proceeds to disconnect.
void MorvaxDeviceClientImpl::continueCheckConnected(int connectionType)
{
    // Any type other than 1, including -1 for no open link, clears the start, so the limit applies
    // to one unbroken relayed period as seen by the checks.
    if (m_allowRelay || connectionType != 1) {
        m_relayStartTime = 0;
    } else if (m_relayStartTime == 0) {
        m_relayStartTime = wallClockSec();
    } else if (wallClockSec() - m_relayStartTime >= m_timings.relayLimitSec) {
        if (!m_hasConnected)
            return;
        CLOG_INFO(m_logPrefix.c_str(), "{}Proceed to disconnect by relay restriction.", Tag);
        disconnect(Core::DeviceStatusType::DisconnectedWithRestriction);
        return;
    }
    pollDeviceInfo();
}

// Success arms the next check directly; failure goes through ProcessKeepAliveTimer, which picks
// the new status and delay.
void MorvaxDeviceClientImpl::pollDeviceInfo()
{
    auto response = std::make_shared<DeviceConnectResponse>();
    auto command = std::make_shared<SystemDeviceInfoView>(m_logPrefix, response);
    const std::weak_ptr<MorvaxDeviceClientImpl> weak = weak_from_this();
    asyncRequest(
        m_httpConfigSession, command,
        [weak](const std::shared_ptr<ResponseBase>& answer) {
            auto self = weak.lock();
            if (!self)
                return;
            CLOG_ERROR(self->m_logPrefix.c_str(), "{}DeviceInfo was unsuccessful. ErrorCode = {}({})", Tag,
                       ErrorCodeToString(answer->errorCode), static_cast<int>(answer->errorCode));
            self->ProcessKeepAliveTimer(answer, true);
        },
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            CLOG_INFO(self->m_logPrefix.c_str(), "{}DeviceInfo was successful.", Tag);
            self->StartKeepAliveTimer(self->m_timings.retrySec, false);
        },
        AsyncRequestType::Get, true, nullptr, 10);
}

void MorvaxDeviceClientImpl::tryReconnect()
{
    CLOG_INFO(m_logPrefix.c_str(), "{}Try to recover a device connection, ip={}", Tag, m_connectionInfo.host);
    auto request = std::make_shared<DeviceConnectRequest>();
    request->deviceID = m_deviceUUID;
    request->connectionInfo = m_connectionInfo;
    if (request->connectionInfo.connectionType == 1)
        request->connectionInfo.connectedType = 1;
    // Passing false marks the answer as one to a connect, so a success is announced to listeners,
    // unlike a successful poll.
    DeviceConnect(request, [weak = weak_from_this()](const std::shared_ptr<ResponseBase>& response) {
        if (auto self = weak.lock())
            self->ProcessKeepAliveTimer(response, false);
    });
}

void MorvaxDeviceClientImpl::ProcessKeepAliveTimer(const std::shared_ptr<ResponseBase>& response, bool fromDeviceInfo)
{
    // A released client's late answers change nothing any more.
    if (m_keepAliveStopped)
        return;
    // A missing response counts as a network error and so takes the default branch below.
    const ErrorCode code = response ? response->errorCode : ErrorCode::NetworkError;
    if (code == ErrorCode::Success && fromDeviceInfo)
        return;
    CLOG_DEBUG(m_logPrefix.c_str(), "{}ProcessKeepAliveTimer response->errorcode{}", Tag, static_cast<int>(code));
    const auto status = deviceStatusType();
    switch (code) {
    case ErrorCode::Success: {
        CLOG_DEBUG(m_logPrefix.c_str(), "{}Connected", Tag);
        auto event = std::make_shared<DeviceStatusEvent>();
        event->deviceID = m_deviceUUID;
        // Only a connect response carries device details and profile; for another type the event
        // has just the client's current status.
        if (auto connected = std::dynamic_pointer_cast<DeviceConnectResponse>(response)) {
            event->device = connected->device;
            event->deviceStatus = connected->deviceStatus;
            event->profileInfo = connected->deviceProfileInfo;
        } else {
            event->deviceStatus = deviceStatus();
        }
        notifyDeviceEvent(event);
        StartKeepAliveTimer(0, false);
        return;
    }
    case ErrorCode::AuthenticationFailed:
        // When the status is already Unauthorized the disconnect is not repeated; only the next
        // try is scheduled.
        if (status != Core::DeviceStatusType::Unauthorized) {
            CLOG_ERROR(m_logPrefix.c_str(), "{}Change the device status to Unauthorized status", Tag);
            if (m_hasConnected) {
                CLOG_ERROR(m_logPrefix.c_str(), "{}Proceed to disconnect.", Tag);
                disconnect(Core::DeviceStatusType::Unauthorized);
            }
        }
        StartKeepAliveTimer(m_timings.loginFailRetrySec, true);
        return;
    case ErrorCode::AccountBlocked:
        // Only a failed poll drops the session here. A reconnect refused for a blocked account
        // leaves the status alone and waits loginFailRetrySec.
        if (fromDeviceInfo && m_hasConnected) {
            CLOG_ERROR(m_logPrefix.c_str(), "{}Proceed to disconnect.", Tag);
            disconnect(Core::DeviceStatusType::DisconnectedWithError);
        }
        StartKeepAliveTimer(m_timings.loginFailRetrySec, false);
        return;
    // Everything else, network errors included, is retried after retrySec; the next check then
    // finds the device disconnected and calls tryReconnect.
    default:
        if (status != Core::DeviceStatusType::DisconnectedWithError) {
            CLOG_ERROR(m_logPrefix.c_str(), "{}Change the device status to DisconnectedWithError status", Tag);
            if (m_hasConnected) {
                CLOG_ERROR(m_logPrefix.c_str(), "{}Proceed to disconnect.", Tag);
                disconnect(Core::DeviceStatusType::DisconnectedWithError);
            }
        }
        StartKeepAliveTimer(m_timings.retrySec, false);
        return;
    }
}

} // namespace Corvane::Device
