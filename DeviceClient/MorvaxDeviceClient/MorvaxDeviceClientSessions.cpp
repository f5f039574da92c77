// Session set-up of the device client: pointing a session at the device,
// the event-status stream, and the connect entry around the pluggable
// connect sequence.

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

void MorvaxDeviceClientImpl::DeviceConnect(const std::shared_ptr<DeviceConnectRequest>& request,
                                           const ResponseHandler& handler)
{
    asio::post(m_strand, [weak = weak_from_this(), request, handler] {
        auto self = weak.lock();
        if (!self) {
            auto response = std::make_shared<ResponseBase>();
            response->errorCode = ErrorCode::NetworkError;
            Reply(handler, response);
            return;
        }
        self->runConnect(request, handler);
    });
}

void MorvaxDeviceClientImpl::runConnect(const std::shared_ptr<DeviceConnectRequest>& request,
                                        const ResponseHandler& handler)
{
    const auto& info = request->connectionInfo;
    if (m_isConnecting) {
        CLOG_ERROR(m_logPrefix.c_str(),
                   "DeviceConnect() :: (uuid={}, host={}:{} isSSL:{}) Failed because connection is in progress.",
                   m_deviceUUID, info.host, info.isSSL ? info.httpsPort : info.httpPort, info.isSSL);
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
        return;
    }
    m_isConnecting = true;
    const auto status = deviceStatusType();
    if (status == Core::DeviceStatusType::DisconnectedByService || status == Core::DeviceStatusType::Connected)
        setDeviceStatus(Core::DeviceStatusType::DisconnectedWithError);
    const bool partnerSip = info.connectionType == 7 || info.connectionType == 8;
    m_httpTimeout = partnerSip && m_z4SipTimeout > 0 ? static_cast<unsigned>(m_z4SipTimeout) : 10u;
    m_connectStartTime = std::chrono::system_clock::now();
    m_connectionInfo = info;

    // The completion may come late or (a faulty sequence) twice: it is made
    // to run once, on the strand, and only while the client lives.
    auto once = std::make_shared<std::atomic<bool>>(false);
    // It holds nothing bound to the I/O context, so a sequence may keep it
    // past the client's end.
    ConnectCompletion completion = [weak = weak_from_this(), handler,
                                    once](const std::shared_ptr<ResponseBase>& response) {
        if (once->exchange(true))
            return;
        auto answerAlone = [&] {
            if (response->errorCode == ErrorCode::Success)
                response->errorCode = ErrorCode::NetworkError;
            Reply(handler, response);
        };
        auto owner = weak.lock();
        if (!owner) {
            answerAlone();
            return;
        }
        asio::post(owner->m_strand, [weak, handler, response] {
            if (auto self = weak.lock()) {
                self->finishConnect(response, handler);
                return;
            }
            if (response->errorCode == ErrorCode::Success)
                response->errorCode = ErrorCode::NetworkError;
            Reply(handler, response);
        });
    };
    m_connectSequence(*this, request, std::move(completion));
}

void MorvaxDeviceClientImpl::finishConnect(const std::shared_ptr<ResponseBase>& response,
                                           const ResponseHandler& handler)
{
    m_isConnecting = false;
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
