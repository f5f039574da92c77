// Session set-up of the device client: pointing a session at the device,
// the event-status stream, and the end of a connect (the entry and the
// strategies are in MorvaxDeviceClientStrategies*.cpp).

#include "MorvaxDeviceClientImpl.h"

#include "DeviceObjectComposer.h"
#include "EventStatusDispatcher.h"
#include "HttpSession.h"
#include "Log.h"
#include "SchemaBasedEventStatusDispatcher.h"
#include "WeakCallback.h"

#include <Responses/DeviceConnectResponses.h>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

namespace Corvane::Device {

namespace asio = boost::asio;

void MorvaxDeviceClientImpl::setHttpConnection(const std::shared_ptr<HttpSession>& session,
                                               const Core::DeviceConnectionInfo& info, int32_t connectTimeoutSec)
{
    m_logPrefix = "[MorvaxClient](" + m_deviceUUID + ")(" + info.host + ") ";
    CLOG_DEBUG(m_logPrefix.c_str(), "setHttpConnection ip:{}, isSSL:{}, port:{}, sslPort:{}, id:{}, mac:{}", info.host,
               info.isSSL, info.httpPort, info.httpsPort, info.user, info.macAddress);
    const uint16_t port = info.isSSL ? info.httpsPort : info.httpPort;
    // The dialled address; a record that only names a host dials the host.
    const std::string& address = info.ip.empty() ? info.host : info.ip;
    session->setConnectionInfo(address, port, info.user, info.password, info.macAddress, info.isSSL,
                               connectTimeoutSec);
}

void MorvaxDeviceClientImpl::startEventSession()
{
    m_keepEventSession = true;
    m_eventSessionRunning = true;
    setHttpConnection(m_httpEventSession, m_connectionInfo, static_cast<int32_t>(m_httpTimeout));

    const bool schemaBased = attributes().schemaBased;
    std::shared_ptr<IEventStatusDispatcher> dispatcher;
    if (schemaBased)
        dispatcher = std::make_shared<SchemaBasedEventStatusDispatcher>(m_logPrefix);
    else
        dispatcher = std::make_shared<EventStatusDispatcher>(m_logPrefix);
    // The dispatcher runs on the strand inside the stream handler, which
    // holds the client; weak bindings keep the stream from holding it, so a
    // client dropped without Release still goes away and closes the stream.
    const std::weak_ptr<MorvaxDeviceClientImpl> weak = weak_from_this();
    dispatcher->SetEventHandler([weak](const std::shared_ptr<DeviceEventBase>& event) {
        if (auto self = weak.lock())
            self->notifyDeviceEvent(event);
    });
    dispatcher->SetChangedConfigUriHandler([weak](const std::string& uri) {
        if (auto self = weak.lock())
            self->changeConfigUri(uri);
    });
    dispatcher->SetAlarmOutputStatusHandler([weak](const std::string& outputId, bool state) {
        if (auto self = weak.lock())
            self->setAlarmOutputStatus(outputId, state);
    });
    dispatcher->SetLatestStatusHandler([weak](const std::shared_ptr<DeviceEventBase>& event) {
        if (auto self = weak.lock())
            self->notifyDeviceLatestStatusEvent(event);
    });
    // Events carry the device model's UUID (the dispatcher runs on the strand).
    dispatcher->SetDeviceIdSource([weak, uuid = m_deviceUUID] {
        auto self = weak.lock();
        if (!self || self->m_objectComposer->device().deviceID.empty())
            return uuid;
        return self->m_objectComposer->device().deviceID;
    });

    // Only the newest stream may clear the running flag: the abort of the
    // stream a restart replaced arrives after the restart.
    const uint64_t generation = ++m_eventStreamGeneration;
    m_httpEventSession->requestEventStatus(
        schemaBased, true,
        [weak, strand = m_strand, dispatcher, generation](const std::shared_ptr<HttpResponse>& delivery) {
            if (weak.expired())
                return;
            asio::post(strand, [weak, dispatcher, generation, delivery] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->onEventStreamDelivery(*dispatcher, generation, *delivery);
            });
        },
        10);
}

void MorvaxDeviceClientImpl::onEventStreamDelivery(IEventStatusDispatcher& dispatcher, uint64_t generation,
                                                   const HttpResponse& delivery)
{
    const bool current = generation == m_eventStreamGeneration;
    if (!delivery.isFailed) {
        dispatcher.Dispatch(delivery.body);
        // A stream the device ended carries no more events: let keep-alive
        // start a new one.
        if (!delivery.hasMore && current)
            m_eventSessionRunning = false;
        return;
    }
    if (delivery.errorCode == asio::error::operation_aborted)
        CLOG_DEBUG(m_logPrefix.c_str(), "HttpMonitorRequest operation aborted..");
    else
        CLOG_INFO(m_logPrefix.c_str(), "Failed to connect event session of MorvaxDeviceClient :: error={}, status={}",
                  delivery.errorCode.message(), delivery.statusCode);
    if (current)
        m_eventSessionRunning = false;
}

void MorvaxDeviceClientImpl::changeConfigUri(const std::string& configUri)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] changeConfigUri : {}", configUri);
    if (!m_hasConnected) {
        CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] device connection is not completed, discard changeConfigUri, configUri : {}",
                   configUri);
        return;
    }
    if (m_configUriHandler)
        m_configUriHandler(configUri);
}

void MorvaxDeviceClientImpl::setConfigUriHandler(std::function<void(const std::string&)> handler)
{
    m_configUriHandler = std::move(handler);
}

void MorvaxDeviceClientImpl::setConnectSequence(ConnectSequence sequence)
{
    m_connectSequence = std::move(sequence);
}

void MorvaxDeviceClientImpl::finishConnect(const std::shared_ptr<ResponseBase>& response,
                                           const ResponseHandler& handler)
{
    m_isConnecting = false;
    if (m_connectFinalDone) {
        // The connect sequence has completed the connect and set up the sessions.
        m_connectFinalDone = false;
        Reply(handler, response);
        return;
    }
    if (response->errorCode == ErrorCode::Success) {
        m_hasConnected = true;
        // The sequence has composed the device model; a scripted one may
        // only have answered with the records.
        auto& status = m_objectComposer->deviceStatus();
        if (auto connected = std::dynamic_pointer_cast<DeviceConnectResponse>(response))
            status = connected->deviceStatus;
        status.deviceID = m_deviceUUID;
        if (!m_objectComposer->isConnected())
            status.status = static_cast<int32_t>(Core::DeviceStatusType::Connected);
        startEventSession();
    }
    Reply(handler, response);
}

} // namespace Corvane::Device
