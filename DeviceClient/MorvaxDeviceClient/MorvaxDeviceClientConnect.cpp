// The connect sequence of a device client: once the configuration session
// points at the device, the device's description is read view by view, one
// request at a time, into a DeviceObjectComposer made for this attempt; the
// last step makes that composer the client's, answers the connect and sets
// up the other sessions and the event stream.
//
// Every step runs on the client strand. A step that fails (and does not
// tolerate the failure) answers the connect with its response and ends the
// attempt; the attempt's composer is then dropped and the client keeps the
// model it had.

#include "MorvaxDeviceClientImpl.h"

#include "ConnectedTypeNames.h"
#include "DeviceObjectComposer.h"
#include "HttpSession.h"
#include "Log.h"
#include "WeakCallback.h"
#include "cgis/AttributesCgi.h"
#include "cgis/EventSourcesCgi.h"
#include "cgis/EventStatusCgi.h"
#include "cgis/IoCgi.h"
#include "cgis/MediaCgi.h"
#include "cgis/NetworkCgi.h"
#include "cgis/RecordingCgi.h"
#include "cgis/SystemCgi.h"
#include "cgis/SystemDateCgi.h"

#include <Responses/DeviceConnectResponses.h>

#include <QDebug>

#include <boost/asio/post.hpp>

#include <spdlog/spdlog.h>

namespace Corvane::Device {

namespace asio = boost::asio;

namespace {

// Relayed and partner-SIP links bring their own local RTSP port.
bool IsTunnelledLink(int32_t connectedType)
{
    // Decides whether the connect asks the device for its RTSP port. Type 4 gives true and the
    // question is skipped; type 6 gives false and the port is read from the device.
    return connectedType == 3 || connectedType == 4 || connectedType == 7 || connectedType == 8;
}

// A new response for each step, so that an error code set by one step cannot show up in the answer
// of another.
std::shared_ptr<DeviceConnectResponse> NewResponse()
{
    return std::make_shared<DeviceConnectResponse>();
}

} // namespace

// --- Step plumbing -------------------------------------------------------------------

void MorvaxDeviceClientImpl::sendConnectStep(const std::shared_ptr<BaseCommand>& command,
                                             const ConnectCompletion& reply, std::function<void()> next,
                                             ConnectionFailureHandler failureHandler)
{
    // The answer handler ends the attempt with the step's response; the
    // completion clears the connecting flag when it reaches the strand. A
    // view whose post-processing hands back its response on success (the
    // attributes do) is answered here first and then goes on: that answer
    // is not the end of the connect.
    ResponseHandler answer = [reply](const std::shared_ptr<ResponseBase>& response) {
        if (response && response->errorCode == ErrorCode::Success)
            return;
        // The view's own response is passed on, so the caller sees the error code of the step that
        // failed.
        if (response) {
            reply(response);
            return;
        }
        // Without a response there is nothing to pass on, so a NetworkError answer is made here
        // and the reply is not called with null.
        auto failed = NewResponse();
        failed->errorCode = ErrorCode::NetworkError;
        reply(failed);
    };
    // The steps capture this as a plain pointer. A result that arrives after the client has been
    // destroyed therefore has to stop here, before next() touches any member.
    std::function<void()> success = [weak = weak_from_this(), next = std::move(next)] {
        if (weak.lock())
            next();
    };
    // Only the first step passes a failure handler; for the later ones it is left at its default.
    // The timeout is the connect's own setting, separate from the fixed 10 that configuration
    // reloads use.
    asyncRequest(m_httpConfigSession, command, std::move(answer), std::move(success), AsyncRequestType::Get, true,
                 std::move(failureHandler), m_connectStepTimeoutSec);
}

// Used by each branch that ends the chain. Posting lets the handler of the last response return
// before the final step closes the session that delivered it. The composer is captured by value as
// a shared pointer, since nothing else owns it yet.
void MorvaxDeviceClientImpl::postDeviceConnectFinal(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    asio::post(m_strand, weak_callback(shared_from_this(), [this, composer, reply] {
                   DeviceConnectFinal(composer, reply);
               }));
}

// --- The steps ----------------------------------------------------------------------

void MorvaxDeviceClientImpl::DeviceConnectDeviceInfo(const std::shared_ptr<DeviceConnectRequest>& request,
                                                     ConnectCompletion reply,
                                                     ConnectionFailureHandler failureHandler)
{
    // The first step of the chain, and the one that creates the composer. If this request fails,
    // there is no composer to drop.
    auto view = std::make_shared<SystemDeviceInfoView>(m_logPrefix, NewResponse());
    sendConnectStep(
        view, reply,
        [this, view, request, reply] {
            auto composer = std::make_shared<DeviceObjectComposer>();
            // Must come before isRecorder() is asked, because the device information is all the
            // new composer knows at this point.
            composer->setDeviceInfo(view->deviceInfo());
            // Only a device that is being added and is not a recorder takes the detour through
            // DeviceAddProfile(), which receives the composer and the reply so that the attempt
            // can be carried on. Recorders and devices already known go straight to the network
            // interface.
            if (request->isAddDevice && !composer->isRecorder()) {
                CLOG_DEBUG(m_logPrefix.c_str(), "Try to create low video profile");
                DeviceAddProfile(composer, reply);
                return;
            }
            DeviceConnectNetworkInterface(composer, reply);
        },
        std::move(failureHandler));
}

// Does not name its successor: getNetworkInterface() gets the result together with the composer
// and the reply, and the attempt continues from there.
void MorvaxDeviceClientImpl::DeviceConnectNetworkInterface(const ConnectComposer& composer,
                                                           const ConnectCompletion& reply)
{
    auto view = std::make_shared<NetworkInterfaceView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] { getNetworkInterface(composer, reply, view->result()); });
}

void MorvaxDeviceClientImpl::DeviceConnectSystemDate(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    auto view = std::make_shared<SystemDateView>(m_logPrefix, NewResponse(), false, false);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        // Stored before the branch, so both ways to the attributes have the date in the composer.
        composer->setSystemDate(view->result());
        // Relayed and partner-SIP links carry the RTSP port the link set up.
        if (IsTunnelledLink(m_connectionInfo.connectedType))
            DeviceConnectAttributes(composer, reply);
        else
            DeviceConnectNetworkRtsp(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectNetworkRtsp(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    // A port that is not a number fails the view, and with it the connect:
    // better no connection than media dialled on a port the device never named.
    auto view = std::make_shared<NetworkRtspView>(m_logPrefix, NewResponse(), 0, false, false);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        // The port goes into the connection information and not into the composer.
        // DeviceConnectFinal() hands that information to rebuildDeviceObject(), which is how the
        // port gets into the model.
        m_connectionInfo.rtspPort = view->port();
        DeviceConnectAttributes(composer, reply);
    });
}

// Later steps choose their way by these attributes: schemaBased, sessionKey and maxPOS are all
// read from the composer further down. The step therefore has to come before them.
void MorvaxDeviceClientImpl::DeviceConnectAttributes(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    auto view = std::make_shared<AttributesParser>(m_logPrefix, NewResponse());
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setAttributes(view->attributes());
        afterAttributes(composer, reply);
    });
}

void MorvaxDeviceClientImpl::afterAttributes(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    // A reference, so the assignments below change the client's connection information itself.
    auto& info = m_connectionInfo;
    // Only the value 4 is still open and gets resolved here; another protocol type is kept as it
    // is. For example, 4 with connected type 7 becomes 2, and 4 with connected type 3 becomes 0.
    if (info.mediaProtocolType == 4) {
        switch (info.connectedType) {
        case 1:
            // Behind the maker's DDNS the RTSP port may not be forwarded:
            // ask it before choosing RTSP over TCP.
            asio::post(m_strand, weak_callback(shared_from_this(), [this, composer, reply] {
                           checkRtspPort(composer, reply);
                       }));
            // checkRtspPort() has the composer and the reply and takes over from here. Falling
            // through would start the video source step a second time beside it.
            return;
        case 6:
        case 7:
        case 8:
            info.mediaProtocolType = 2;
            break;
        // Covers the remaining connected types, including the relayed type 4, which end up with
        // protocol type 0.
        default:
            info.mediaProtocolType = 0;
            break;
        }
    }
    DeviceConnectVideoSource(composer, reply);
}

// From here to the alarm outputs the chain is a straight line: store the result in the composer,
// then start the next step. To insert a step, change the call at the end of its predecessor and
// make sure the new step calls the successor exactly once.
void MorvaxDeviceClientImpl::DeviceConnectVideoSource(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    auto view = std::make_shared<MediaVideoSourceView>(m_logPrefix, NewResponse(), false, false);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setVideoSources(view->result());
        DeviceConnectVideoProfile(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectVideoProfile(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    auto view = std::make_shared<MediaVideoProfileView>(m_logPrefix, NewResponse(), false, true);
    // The lambda captures the view as well as the composer. The view holds the parsed result and
    // has to live until the lambda has copied it out.
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setVideoProfiles(view->result());
        DeviceConnectVideoProfilePolicy(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectVideoProfilePolicy(const ConnectComposer& composer,
                                                             const ConnectCompletion& reply)
{
    auto view = std::make_shared<MediaVideoProfilePolicyView>(m_logPrefix, NewResponse(), std::string(), false, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setVideoProfilePolicies(view->result());
        DeviceConnectRecordingStorage(composer, reply);
    });
}

// The recording, audio and alarm views that follow are built with both flags true, while the video
// steps before them pass false for the first one.
void MorvaxDeviceClientImpl::DeviceConnectRecordingStorage(const ConnectComposer& composer,
                                                           const ConnectCompletion& reply)
{
    auto view = std::make_shared<RecordingStorageView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setRecordingStorage(view->result());
        DeviceConnectRecordingGeneral(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectRecordingGeneral(const ConnectComposer& composer,
                                                           const ConnectCompletion& reply)
{
    auto view = std::make_shared<RecordingGeneralView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setRecordingGeneral(view->result());
        DeviceConnectAudioOutput(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectAudioOutput(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    auto view = std::make_shared<MediaAudioOutputView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setAudioOutputs(view->result());
        DeviceConnectAlarmInput(composer, reply);
    });
}

// Alarm inputs are read from the event sources here; the network alarm inputs are a separate view
// that only devices with session keys are asked for, further down.
void MorvaxDeviceClientImpl::DeviceConnectAlarmInput(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    auto view = std::make_shared<EventSourcesAlarmInputView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setAlarmInputs(view->result());
        DeviceConnectAlarmOutput(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectAlarmOutput(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    auto view = std::make_shared<IoAlarmOutputView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setAlarmOutputs(view->result());
        // The chain branches here. A schema-based device reads its event schema first, a device
        // with session keys goes directly to collecting them, and one with neither is finished. In
        // that last case camera registers, camera upgrades, network alarm inputs and text settings
        // are not read at all.
        const auto& attributes = composer->attributes();
        if (attributes.schemaBased)
            DeviceConnectEventStatusSchema(composer, reply);
        else if (attributes.sessionKey)
            DeviceConnectSessionKey(composer, reply, 0);
        else
            postDeviceConnectFinal(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectEventStatusSchema(const ConnectComposer& composer,
                                                            const ConnectCompletion& reply)
{
    auto view = std::make_shared<EventStatusSchemaView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setSchemaEventNames(view->result());
        // Repeats the session key test of the alarm output step, because a schema-based device
        // left that step before reaching it.
        if (composer->attributes().sessionKey)
            DeviceConnectSessionKey(composer, reply, 0);
        else
            postDeviceConnectFinal(composer, reply);
    });
}

// Calls itself through the response handler until enough keys are collected. requestsSent starts
// at 0 and rises by one with each answered request.
void MorvaxDeviceClientImpl::DeviceConnectSessionKey(const ConnectComposer& composer, const ConnectCompletion& reply,
                                                     int requestsSent)
{
    constexpr std::size_t kKeysWanted = 5;
    // Checked before asking, so no more than kMaxSessionKeyRequests requests go out. If the last
    // permitted request brings the missing key, the connect still succeeds, because the size test
    // in the handler comes first.
    if (requestsSent >= kMaxSessionKeyRequests) {
        // A device that keeps handing out keys we already hold would keep
        // this connect asking for ever.
        CLOG_ERROR(m_logPrefix.c_str(),
                   "DeviceConnectSessionKey() :: only {} distinct session keys after {} requests, connect failed",
                   composer->sessionKeys().size(), requestsSent);
        // No request failed here, so there is no view response to pass on. The answer is made by
        // hand, and the return ends the attempt without reaching the final step.
        auto response = NewResponse();
        response->errorCode = ErrorCode::InvalidRequest;
        reply(response);
        return;
    }
    // Each key is bound to the connection it was fetched on: ask every one
    // over a new connection.
    setHttpConnection(m_httpConfigSession, m_connectionInfo, static_cast<int32_t>(m_httpTimeout));
    auto view = std::make_shared<MediaSessionkeyView>(m_logPrefix, NewResponse(), false, false);
    sendConnectStep(view, reply, [this, view, composer, reply, requestsSent] {
        composer->setSessionKey({view->sessionKey(), std::string()});
        // Counts the keys held, not the requests made. If one of the first five answers repeats a
        // key, only four are held and a sixth request follows with requestsSent at 5.
        if (composer->sessionKeys().size() >= kKeysWanted)
            DeviceConnectCameraRegister(composer, reply);
        else
            DeviceConnectSessionKey(composer, reply, requestsSent + 1);
    });
}

// Reached only once all the session keys are there, so a device without the sessionKey attribute
// is not asked for camera registers.
void MorvaxDeviceClientImpl::DeviceConnectCameraRegister(const ConnectComposer& composer,
                                                         const ConnectCompletion& reply)
{
    auto view = std::make_shared<MediaCameraRegisterView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setCameraRegisters(view->result());
        DeviceConnectCameraUpgrade(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectCameraUpgrade(const ConnectComposer& composer,
                                                        const ConnectCompletion& reply)
{
    auto view = std::make_shared<MediaCameraUpgradeView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setCameraUpgrades(view->result());
        DeviceConnectNetworkAlarmInput(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectNetworkAlarmInput(const ConnectComposer& composer,
                                                            const ConnectCompletion& reply)
{
    auto view = std::make_shared<EventSourcesNetworkAlarmInputView>(m_logPrefix, NewResponse(), true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setNetworkAlarmInputs(view->result());
        // The text settings are read only if the device reports at least one POS; with maxPOS at 0
        // the chain ends here.
        if (composer->attributes().maxPOS >= 1)
            DeviceConnectTextPosConf(composer, reply);
        else
            postDeviceConnectFinal(composer, reply);
    });
}

void MorvaxDeviceClientImpl::DeviceConnectTextPosConf(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    // No response object: the step has nothing to answer with on success.
    auto view = std::make_shared<RecordingTextPosConfView>(m_logPrefix, nullptr, true, true);
    sendConnectStep(view, reply, [this, view, composer, reply] {
        composer->setTextPosConfigs(view->result());
        postDeviceConnectFinal(composer, reply);
    });
}

// --- Completion --------------------------------------------------------------------

void MorvaxDeviceClientImpl::DeviceConnectFinal(const ConnectComposer& composer, const ConnectCompletion& reply)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DeviceConnectFinal()");
    // Measured from m_connectStartTime, so it covers the whole attempt with all its steps, not
    // just this last one.
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now() - m_connectStartTime)
                               .count();
    // Milliseconds in 32 bits are enough for more than 24 days, far longer than a connect lasts.
    const auto elapsed = static_cast<int32_t>(elapsedMs);
    qDebug() << "registrationMsec" << elapsed;
    // Written before the recorder check below, so a device that is then refused also appears in
    // the performance log.
    getPerformLogger()->debug(
        "Type: 최종접속시간, RefKey: {}, MACAddress: {}, 접속방식:{}, Host: {}, 연결성공: O, 응답시간: {}ms", m_deviceUUID,
        m_connectionInfo.macAddress, ConnectedTypeShortName(m_connectionInfo.connectedType), m_connectionInfo.host,
        elapsed);

    // From here on the client uses the new model. It is installed even if the device is refused
    // further down, so that the refused status set there belongs to the client's current composer.
    setObjectComposer(composer);
    // Needs the results of all the steps and the final connection information, and has to run
    // before device(), deviceStatus() and profileInfo() are read for the response.
    composer->rebuildDeviceObject(m_deviceUUID, m_connectionInfo);

    auto response = NewResponse();
    // If no answer is wanted, both the recorder check and the filling of the response are skipped,
    // and the reply gets a response without device data.
    if (m_connectAnswerWanted) {
        if (!composer->isRecorder()) {
            CLOG_WARN(m_logPrefix.c_str(), "CURRENT VERSION DOES NOT SUPPORT MORVAX CAMERA");
            // Refused: the device stays disconnected for good, so the
            // keep-alive neither polls it nor opens its event stream.
            composer->setDeviceStatus(static_cast<int32_t>(Core::DeviceStatusType::DisconnectedByService));
            // The refusal still carries the full description, so the caller can tell which device
            // was turned down.
            response->device = composer->device();
            response->deviceStatus = composer->deviceStatus();
            response->deviceProfileInfo = composer->profileInfo();
            // Only a missing value is filled in; a time that is already recorded is kept. The
            // change applies to the response's copy of the device.
            if (response->device.connectionInfo.registrationMsec == 0)
                response->device.connectionInfo.registrationMsec = elapsed;
            response->errorCode = ErrorCode::NotSupportDevice;
            // This way out leaves before the other sessions are pointed at the device, before the
            // event stream starts and before m_hasConnected and m_connectFinalDone are set.
            m_httpConfigSession->close();
            reply(response);
            return;
        }
        response->device = composer->device();
        response->deviceStatus = composer->deviceStatus();
        response->deviceProfileInfo = composer->profileInfo();
        if (response->device.connectionInfo.registrationMsec == 0)
            response->device.connectionInfo.registrationMsec = elapsed;
    }

    const auto& device = composer->device();
    CLOG_INFO(m_logPrefix.c_str(), "Model({}) ConnectionTime({}) Protocol({})", device.modelName,
              device.connectionInfo.registrationMsec, ConnectedTypeLongName(device.connectionInfo.connectedType));

    // Type 4 is the relayed link. With relay not allowed such a connect still succeeds towards the
    // caller, but no further session is set up, and the disconnection follows at the end.
    const bool relayRefused = !m_allowRelay && m_connectionInfo.connectedType == 4;
    if (!relayRefused) {
        m_httpConfigSession->close();
        const auto timeout = static_cast<int32_t>(m_httpTimeout);
        setHttpConnection(m_httpPtzSession, m_connectionInfo, timeout);
        setHttpConnection(m_httpSearchSession, m_connectionInfo, timeout);
        // Uploads get a fixed timeout of 60 instead of the client's setting, so changing
        // m_httpTimeout has no effect on them.
        setHttpConnection(m_httpUploadSession, m_connectionInfo, 60);
        setHttpConnection(m_httpUpgradeSession, m_connectionInfo, timeout);
        // Started after the new composer is in place, because configuration changes announced on
        // the stream are folded into m_objectComposer.
        startEventSession();
    }
    m_hasConnected = true;
    // The completion below only clears the connecting flag and answers.
    m_connectFinalDone = true;
    // The flags above have to be set before this call, since the completion behind the reply
    // depends on them.
    reply(response);

    if (relayRefused) {
        // Queued behind the answer: the caller learns of the success first
        // and of the disconnection from the status event after it.
        asio::post(m_strand, weak_callback(shared_from_this(), [this] {
                       CLOG_INFO(m_logPrefix.c_str(), "Disconnect by RELAY MODE in adding device.");
                       // The restriction status distinguishes this from the DisconnectedWithError
                       // used after a changed RTSP port.
                       disconnect(Core::DeviceStatusType::DisconnectedWithRestriction);
                       m_relayStartTime = 0;
                   }));
    }
}

} // namespace Corvane::Device
