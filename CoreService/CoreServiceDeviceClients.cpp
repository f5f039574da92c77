// The registry of device clients: how a client is made and wired to the
// event hub, the connect entry and what the core does with a connect answer
// (compare with the stored device, rebuild a grown single-channel record,
// publish the new status, check the password expiry, try the partner DDNS).

#include "CoreService.h"

#include "CoreServiceUtil.h"
#include "DummyDevice.h"
#include "EventRuleEngine.h"
#include "UserSession.h"

#include <MorvaxDeviceClient.h>

#include <Events/CoreDeviceEvents.h>
#include <Events/DeviceStatusEvent.h>
#include <Events/Z4DeviceConnectionTypeChangeEvent.h>
#include <Log.h>
#include <Requests/ServiceEventRequests.h>
#include <WeakCallback.h>

#include <chrono>

namespace Corvane::Core {

namespace Dev = ::Corvane::Device;

namespace {

// Disconnection kinds handed to the rule engine for a failed connect; they
// are the device status values of the matching "DeviceDisconnected..." event.
constexpr std::int32_t DisconnectedWithError = 1;
constexpr std::int32_t DisconnectedWithRestriction = 2;
constexpr std::int32_t DisconnectedUnauthorized = 3;

// AuthenticationFailed gives 3 and RestrictedConnection gives 2. The default takes the rest, so
// the InvalidRequest that ToConnectAnswer puts in for an unusable answer reaches the rules as 1.
std::int32_t DisconnectionKindOf(ErrorCode code)
{
    switch (code) {
    case ErrorCode::AuthenticationFailed: return DisconnectedUnauthorized;
    case ErrorCode::RestrictedConnection: return DisconnectedWithRestriction;
    default: return DisconnectedWithError;
    }
}

// Reads the wall clock, not a steady one, because the value goes into a log entry as a point in
// time; it is no measure of elapsed time.
std::int64_t NowMsec()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// ---- making clients -----------------------------------------------------------------------------

void CoreService::SetDeviceClientFactoryForTest(DeviceClientFactory factory)
{
    m_deviceClientFactory = std::move(factory);
}

void CoreService::AddDeviceClientForTest(const std::string& deviceID, std::shared_ptr<Dev::BaseDeviceClient> client)
{
    // Capturing by reference works only because the call waits until the job has run; with a plain
    // post the references could dangle. An existing entry for the id is replaced, and the client
    // keeps its own event handlers, since the wiring of CreateDeviceClient is not applied here.
    runOnCommandStrandAndWait([this, &deviceID, &client]() { m_devices[deviceID] = client; });
}

// Builds a client and wires its two event handlers, but does not put it into m_devices. Without a
// factory only protocol type 0 is known, so another type gives null, as does a factory that
// returns null; callers must check the result.
std::shared_ptr<Dev::BaseDeviceClient> CoreService::CreateDeviceClient(const std::string& deviceID,
                                                                        std::int32_t protocolType)
{
    std::shared_ptr<Dev::BaseDeviceClient> client;
    // The atomic port is read once, so the value remembered here and the one the client is built
    // with cannot differ when another thread changes the port in between.
    const std::uint16_t z4SipDaemonPort = m_z4SipDaemonPort.load();
    m_lastClientZ4SipDaemonPort = z4SipDaemonPort;
    if (m_deviceClientFactory) {
        client = m_deviceClientFactory(deviceID, protocolType);
    } else if (protocolType == 0) {
        client = std::make_shared<Dev::MorvaxDeviceClient>(
            m_deviceIoContextPool->ioContext(), m_streamIoContextPool->ioContext(), deviceID, m_cloudService,
            m_config.keepAliveTime, m_config.allowRelay, z4SipDaemonPort, m_config.z4RtspTimeout,
            m_config.z4SipTimeout);
    }
    if (!client)
        return nullptr;

    // shared_from_this needs a shared_ptr that already owns the service, so clients cannot be made
    // in its constructor. The handlers capture only a bare this; weak_callback gets self so that a
    // client the service holds need not hold the service in return.
    auto self = shared_from_this();
    client->SetDeviceEventHandler(weak_callback(
        self, [this](const std::shared_ptr<Dev::DeviceEventBase>& event) { OnDeviceEvent(event); }));
    client->SetDeviceLatestStatusEventHandler(weak_callback(
        self, [this](const std::shared_ptr<Dev::DeviceEventBase>& event) { OnDeviceLatestStatusEvent(event); }));
    return client;
}

void CoreService::OnDeviceEvent(const std::shared_ptr<Dev::DeviceEventBase>& event)
{
    if (!event)
        return;
    CLOG_DEBUG(LogTag::Service, "Receive a device event from the device={}", event->deviceID);
    processEvent(event);
}

void CoreService::OnDeviceLatestStatusEvent(const std::shared_ptr<Dev::DeviceEventBase>& event)
{
    if (!event)
        return;
    CLOG_DEBUG(LogTag::Service, "Receive a device latest staus event from the device={}", event->deviceID);
    processEvent(event);
}

void CoreService::connectAllDevices()
{
    CLOG_INFO(LogTag::Service, ">> Start to connect all devices");
    postToCommandStrand([this]() { connectAllDevicesJob(); });
}

// ---- connect ------------------------------------------------------------------------------------

void CoreService::DeviceConnect(const std::shared_ptr<Dev::DeviceConnectRequest>& request,
                                const ResponseHandler& handler)
{
    CLOG_DEBUG(LogTag::Service, "DeviceConnect(), deviceUUID={}", request ? request->deviceID : std::string());
    // The request is changed in place and on the caller's thread, before admission, so the
    // caller's own object shows the new connectedType even when the request is then refused.
    if (request && request->connectionInfo.connectionType == ConnectionTypeCorvaneDDNS && request->isReconnect) {
        request->connectionInfo.connectedType = ConnectedTypeCorvaneDDNS;
        CLOG_DEBUG(LogTag::Service, "DeviceConnect() . Changed connectedType to CorvaneDDNS , deviceUUID={}",
                   request->deviceID);
    }
    postAdmitted("DeviceConnect", request ? RequestRights::ScopeOf(*request) : RequestScope{}, handler,
                 [this, request, handler]() { connectDeviceOnStrand(request, handler); });
}

// Runs on the strand, since deviceClientOf reads m_devices. The client may answer on a thread of
// its own, so the reply posts back before OnDeviceConnectResponse touches the session and the
// event rules.
void CoreService::connectDeviceOnStrand(const std::shared_ptr<Dev::DeviceConnectRequest>& request,
                                        const ResponseHandler& handler)
{
    const std::string deviceID = request ? request->deviceID : std::string();
    auto reply = weak_callback(shared_from_this(), [this, request, handler](const std::shared_ptr<ResponseBase>& answer) {
        postToCommandStrand([this, request, handler, answer]() {
            OnDeviceConnectResponse(request, ToConnectAnswer(answer), handler);
        });
    });
    deviceClientOf(deviceID)->DeviceConnect(request, reply);
}

std::shared_ptr<DeviceConnectResponse> CoreService::ToConnectAnswer(const std::shared_ptr<ResponseBase>& answer)
{
    // The connect handling reads the device records of the answer: an answer
    // of another type (or none) is taken as the failure it reports, never
    // converted blindly.
    if (auto typed = std::dynamic_pointer_cast<DeviceConnectResponse>(answer))
        return typed;
    auto failed = std::make_shared<DeviceConnectResponse>();
    // A failed answer keeps its code: AuthenticationFailed in a plain ResponseBase still reaches
    // the rules as kind 3. No answer, or a successful one of another type, becomes InvalidRequest,
    // since without a device record it cannot count as connected.
    failed->errorCode = answer && answer->isFailed() ? answer->errorCode : ErrorCode::InvalidRequest;
    CLOG_WARN(LogTag::Service, "DeviceConnect(), the answer is no connect answer, errorCode={}",
              static_cast<int>(failed->errorCode));
    return failed;
}

// Must run on the strand with a non-null answer, which ToConnectAnswer guarantees. The caller gets
// a plain ResponseBase with just the error code; the device record and status travel in the
// events. A failed rebuild or a mismatch returns early, so neither publishes a status event nor
// starts the follow-up checks.
void CoreService::OnDeviceConnectResponse(const std::shared_ptr<Dev::DeviceConnectRequest>& request,
                                          const std::shared_ptr<DeviceConnectResponse>& answer,
                                          const ResponseHandler& handler)
{
    auto result = std::make_shared<ResponseBase>();
    result->errorCode = answer->errorCode;
    const std::string requestDeviceID = request ? request->deviceID : std::string();

    if (answer->isFailed()) {
        Reply(handler, result);
        // A failed attempt to add a device is not reported. Otherwise the event goes straight to
        // the rule engine instead of through processEvent, which the success path uses.
        if (!(request && request->isAddDevice) && m_eventRuleManager) {
            // The rule engine learns the disconnection as a status change.
            auto status = std::make_shared<Dev::DeviceStatusEvent>();
            status->deviceID = requestDeviceID;
            status->deviceStatus.deviceID = requestDeviceID;
            status->deviceStatus.status = DisconnectionKindOf(answer->errorCode);
            m_eventRuleManager->ProcessEvent(status);
        }
        return;
    }

    // A reference into the answer, not a copy: the connection type set below is what ConnectDevice
    // and RearrangeDeviceChannels then receive with the answer. The stored record is a copy, so it
    // keeps the earlier state for the comparison.
    Device& connected = answer->device;
    const Device stored = m_userSession ? m_userSession->GetDevice(connected.deviceID) : Device{};
    CLOG_DEBUG(LogTag::Service,
               "DeviceConnect(), dbDevice.channels.size()={} connectResponse->device.channels.size()={} "
               "dbDevice.deviceType={}",
               stored.channels.size(), connected.channels.size(), stored.deviceType);

    // Record how the device was actually reached.
    const std::int32_t connectedType = connected.connectionInfo.connectedType;
    if (connectedType == ConnectedTypeZ4DDNS)
        connected.connectionInfo.connectionType = ConnectionTypeZ4DDNS;
    else if (connectedType == ConnectedTypeZ4SIP || connectedType == ConnectedTypeZ4SIPRelay)
        connected.connectionInfo.connectionType = ConnectionTypeZ4SIP;

    bool channelsRebuilt = false;
    // Examples: 16 stored and 16 reported channels of the same device type simply connect; 1
    // stored and 4 reported are rebuilt, whatever the types; 16 stored and 8 reported are a
    // mismatch, and so are equal counts with different types.
    if (stored.channels.size() == connected.channels.size() && stored.deviceType == connected.deviceType) {
        CLOG_DEBUG(LogTag::Service, "DeviceConnect(), success");
        result->errorCode = m_userSession ? m_userSession->ConnectDevice(answer) : ErrorCode::InvalidRequest;
    } else if (stored.channels.size() == 1 && connected.channels.size() > 1) {
        CLOG_DEBUG(LogTag::Service, "DeviceConnect(), success rearrange channelDB");
        UpdateChannelProfiles(answer->deviceProfileInfo, answer->deviceStatus, connected);
        // Stores the grown record in place of the old one, keeping what
        // refers to its first channel (mappings, layouts, rights, bookmarks).
        result->errorCode = RearrangeDeviceChannels(answer);
        if (result->isFailed()) {
            Reply(handler, result);
            return;
        }
        channelsRebuilt = true;
    } else {
        CLOG_DEBUG(LogTag::Service, "DeviceConnect(), DeviceMismatch");
        result->errorCode = ErrorCode::DeviceMismatch;
        // The client is connected at this point although the core refuses the device, so the core
        // ends the connection itself. The handler is empty because the caller's answer is sent
        // below without waiting for the disconnect.
        auto disconnect = std::make_shared<Dev::DeviceDisconnectRequest>();
        disconnect->deviceID = connected.deviceID;
        forwardForCore(&Dev::IDeviceClient::DeviceDisconnect, disconnect, ResponseHandler{});
        Reply(handler, result);
        return;
    }

    Reply(handler, result);

    CLOG_DEBUG(LogTag::Service, "DeviceConnect(), eventSuccess");
    auto statusEvent = std::make_shared<Dev::DeviceStatusEvent>();
    statusEvent->deviceID = connected.deviceID;
    statusEvent->deviceStatus = answer->deviceStatus;
    statusEvent->device = connected;
    // The viewer's own expiry check at login skips devices the core has
    // checked after their connect (Device::extraFlag carries that mark).
    if (m_userSession)
        connected.extraFlag = true;
    processEvent(statusEvent);

    CheckDevicePasswordExpiry(answer);

    if (connected.connectionInfo.connectionType == ConnectionTypeZ4SIP)
        tryPartnerDDNS(requestDeviceID, answer);

    if (channelsRebuilt) {
        auto channelsEvent = std::make_shared<SaveChannelsEvent>();
        // Lists the whole set, not just the additions: a record grown from 1 to 4 channels sends
        // 4. The event is raised after the status event of the same connect.
        for (const auto& [channelID, channel] : connected.channels)
            channelsEvent->channels.push_back(channel);
        processEvent(channelsEvent);
    }
}

// Asks the client, after a SIP connect, whether the DDNS way works too. Success only raises an
// event with a changed copy of the device; the answer itself is left alone. Failure is dropped
// silently and the connection type stays Z4SIP. Call it on the strand, as the client is looked up
// in m_devices.
void CoreService::tryPartnerDDNS(const std::string& deviceID, const std::shared_ptr<DeviceConnectResponse>& answer)
{
    auto reply = weak_callback(shared_from_this(), [this, answer](const std::shared_ptr<ResponseBase>& response) {
        if (!response || response->isFailed())
            return;
        CLOG_INFO(LogTag::Service, "DeviceConnect(): Initially ConnectedType Z4_SIP, but Z4DDNS getting success, "
                                   "change connectionType to Z4DDNS");
        auto event = std::make_shared<Dev::Z4DeviceConnectionTypeChangeEvent>();
        event->deviceID = answer->device.deviceID;
        event->device = answer->device;
        event->device.connectionInfo.connectionType = ConnectionTypeZ4DDNS;
        processEvent(event);
    });
    deviceClientOf(deviceID)->DeviceTryConnectingZ4DDNS(std::make_shared<RequestBase>(), reply);
}

void CoreService::CheckDevicePasswordExpiry(const std::shared_ptr<DeviceConnectResponse>& answer)
{
    if (!answer || !answer->device.capability.supportPasswordExpiry)
        return;
    const std::int32_t status = answer->deviceStatus.status;
    if ((status != 4 && status != 5) || !m_userSession)
        return;

    auto request = std::make_shared<Dev::DeviceRequestBase>();
    request->deviceID = answer->device.deviceID;
    forwardForCore(&Dev::IDeviceClient::DeviceGetPasswordExpiry, request, weak_callback(shared_from_this(), [this, request](const std::shared_ptr<ResponseBase>& response) {
        // Only a typed, successful answer says anything about the password.
        auto expiry = std::dynamic_pointer_cast<Dev::DeviceGetPasswordExpiryResponse>(response);
        if (!expiry || expiry->isFailed() || !expiry->passwordExpired)
            return;
        EventLog entry;
        entry.serviceUtcTimeMsec = NowMsec();
        entry.type = "SystemEvent.DevicePasswordExpiry";
        entry.isDevice = true;
        entry.deviceID = request->deviceID;
        auto logRequest = std::make_shared<AddLogRequest>();
        logRequest->eventLogs.push_back(entry);
        postToCommandStrand([this, logRequest] { OnAddLog(logRequest, ResponseHandler{}); });
    }));
}

} // namespace Corvane::Core
