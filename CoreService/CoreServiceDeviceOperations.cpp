// The device operations of the core: each is logged on the caller's thread,
// moved onto the command strand and handed to the client registered for the
// request's device id (the null device when there is none). Media open,
// close and control keep the user session's media sessions in step with the
// streams; the PTZ operations feed the PTZ audit.

#include "CoreService.h"

#include "DummyDevice.h"
#include "MediaSession.h"
#include "PTZLogManager.h"
#include "UserSession.h"
#include "database/DatabaseManager.h"

#include <Log.h>
#include <Media/MediaSourceFrameBase.h>
#include <WeakCallback.h>

#include <boost/asio/post.hpp>

#include <type_traits>

namespace Corvane::Core {

namespace Dev = ::Corvane::Device;

namespace {

constexpr int LiveHighStream = 1;
constexpr int LiveLowStream = 2;
constexpr int SeekControl = 1;
constexpr std::int32_t RecorderDeviceType = 2;

// The choice is made at compile time from the static type: a Request not derived from
// DeviceRequestBase gives the empty id, even if the object behind it names a device. A null
// request gives the same. The result is a reference into the request or to a static string, so it
// must not be used after the request is gone.
template <typename Request>
const std::string& DeviceIdOf(const std::shared_ptr<Request>& request)
{
    static const std::string none;
    if constexpr (std::is_base_of_v<Dev::DeviceRequestBase, Request>)
        return request ? request->deviceID : none;
    else
        return none;
}

template <typename Request>
const std::string& ChannelIdOf(const std::shared_ptr<Request>& request)
{
    static const std::string none;
    if constexpr (std::is_base_of_v<Dev::ChannelRequestBase, Request>)
        return request ? request->channelID : none;
    else
        return none;
}

template <typename Request>
RequestScope ScopeOfRequest(const std::shared_ptr<Request>& request)
{
    return request ? RequestRights::ScopeOf(*request) : RequestScope{};
}

} // namespace

// Reads m_devices without a lock, so it belongs on the command strand. An entry that holds a null
// client counts as no entry. The returned shared_ptr keeps the client alive while the caller uses
// it, even if the entry is replaced meanwhile.
std::shared_ptr<Dev::BaseDeviceClient> CoreService::deviceClientOf(const std::string& deviceID) const
{
    // Exact match: an id that differs in letter case is another device.
    if (auto found = m_devices.find(deviceID); found != m_devices.end() && found->second)
        return found->second;
    return m_dummyDevice;
}

// The common last step of the forwarded operations. It makes no rights check: callers either ran
// the admission before or act for the core. The client is found by the request's device id, and
// the member pointer then runs the operation on the real client or the null device alike.
template <typename Request>
void CoreService::forwardOnStrand(void (Dev::IDeviceClient::*operation)(const std::shared_ptr<Request>&,
                                                                          const ResponseHandler&),
                                  const std::shared_ptr<Request>& request, const ResponseHandler& handler)
{
    auto client = deviceClientOf(DeviceIdOf(request));
    if (!client)
        return;
    // The answer goes straight to the caller on the client's thread.
    ResponseHandler reply = weak_callback(shared_from_this(), [handler](const std::shared_ptr<ResponseBase>& response) {
        Reply(handler, response);
    });
    ((*client).*operation)(request, reply);
}

// The name is what the rights check goes by, since postAdmitted is given no rule of its own; it
// must stay the name of the operation. The posted job holds its own copies of the request pointer
// and the handler, so the caller may let go of both at once.
template <typename Request>
void CoreService::ForwardDeviceRequest(const char* name,
                                       void (Dev::IDeviceClient::*operation)(const std::shared_ptr<Request>&,
                                                                               const ResponseHandler&),
                                       const std::shared_ptr<Request>& request, const ResponseHandler& handler)
{
    // The viewer hides controls the user may not use, but any caller of the
    // core is checked here, on the strand where the session lives, before
    // the device client sees the request.
    postAdmitted(name, ScopeOfRequest(request), handler,
                 [this, operation, request, handler]() { forwardOnStrand(operation, request, handler); });
}

// The way for requests the core makes itself: no rights are asked, so do not route a caller's
// request through it. It posts even when already on the strand, so the operation runs after the
// current job; on a mismatch OnDeviceConnectResponse thus answers its caller before the disconnect
// starts. The body lives in this source file, so a request type used from another one needs an
// explicit instantiation below, or linking fails.
template <typename Request>
void CoreService::forwardForCore(void (Dev::IDeviceClient::*operation)(const std::shared_ptr<Request>&,
                                                                         const ResponseHandler&),
                                 const std::shared_ptr<Request>& request, const ResponseHandler& handler)
{
    postToCommandStrand([this, operation, request, handler]() { forwardOnStrand(operation, request, handler); });
}

// The core's own requests of the connect handling (CoreServiceDeviceClients.cpp).
template void CoreService::forwardForCore<Dev::DeviceDisconnectRequest>(
    void (Dev::IDeviceClient::*)(const std::shared_ptr<Dev::DeviceDisconnectRequest>&, const ResponseHandler&),
    const std::shared_ptr<Dev::DeviceDisconnectRequest>&, const ResponseHandler&);
// The bookmark migration (CoreServiceTimers.cpp).
template void CoreService::forwardForCore<Dev::DeviceAddBookmarkRequest>(
    void (Dev::IDeviceClient::*)(const std::shared_ptr<Dev::DeviceAddBookmarkRequest>&, const ResponseHandler&),
    const std::shared_ptr<Dev::DeviceAddBookmarkRequest>&, const ResponseHandler&);
// Needed by CheckDevicePasswordExpiry, whose DeviceGetPasswordExpiry takes the plain
// DeviceRequestBase.
template void CoreService::forwardForCore<Dev::DeviceRequestBase>(
    void (Dev::IDeviceClient::*)(const std::shared_ptr<Dev::DeviceRequestBase>&, const ResponseHandler&),
    const std::shared_ptr<Dev::DeviceRequestBase>&, const ResponseHandler&);

bool CoreService::sessionHolds(UserRight right) const
{
    return m_userSession && m_userSession->HasRight(right);
}

// The entry takes session id, user name and host from the login's audit record, so a PTZ entry can
// be matched to that login. It is written right after the command is handed on, without waiting
// for the device's answer. With no session or no log manager nothing is recorded.
void CoreService::auditPTZ(const std::string& deviceID, const std::string& channelID)
{
    if (!m_userSession || !m_ptzLogManager)
        return;
    const AuditLog login = m_userSession->GetLoginAuditLog();
    m_ptzLogManager->AddLog(login.sessionID, login.userName, login.host, deviceID, channelID);
}

// ---- the forwarded operations ----------------------------------------------------------------

#define CORVANE_FORWARD(Operation, Request)                                                                   \
    void CoreService::Operation(const std::shared_ptr<Dev::Request>& request, const ResponseHandler& handler) \
    {                                                                                                         \
        CLOG_DEBUG(LogTag::Service, #Operation "(), deviceUUID={}", DeviceIdOf(request));                     \
        ForwardDeviceRequest(#Operation, &Dev::IDeviceClient::Operation, request, handler);                   \
    }

// Operations that write no entry line.
#define CORVANE_FORWARD_QUIET(Operation, Request)                                                             \
    void CoreService::Operation(const std::shared_ptr<Dev::Request>& request, const ResponseHandler& handler) \
    {                                                                                                         \
        ForwardDeviceRequest(#Operation, &Dev::IDeviceClient::Operation, request, handler);                   \
    }

// PTZ commands that are audited as "PTZ Control" once forwarded; a refused
// one moved nothing and is not audited.
#define CORVANE_FORWARD_PTZ(Operation, Request)                                                                   \
    void CoreService::Operation(const std::shared_ptr<Dev::Request>& request, const ResponseHandler& handler)     \
    {                                                                                                             \
        CLOG_DEBUG(LogTag::Service, #Operation "(), deviceUUID={},channelID={}", DeviceIdOf(request),              \
                   ChannelIdOf(request));                                                                         \
        postAdmitted(#Operation, ScopeOfRequest(request), handler, [this, request, handler]() {                 \
            forwardOnStrand(&Dev::IDeviceClient::Operation, request, handler);                                   \
            auditPTZ(DeviceIdOf(request), ChannelIdOf(request));                                                 \
        });                                                                                                       \
    }

// The first argument serves as the method's name, as the interface method called on the client
// and, as text, as the name the rights check gets, so the three must agree letter for letter.
// DeviceGetPreset, for example, becomes CoreService::DeviceGetPreset, calls
// IDeviceClient::DeviceGetPreset and is admitted as "DeviceGetPreset". The second argument fixes
// the request type and so what DeviceIdOf and ChannelIdOf can read. Only the lines using
// CORVANE_FORWARD_PTZ add to the PTZ audit.
CORVANE_FORWARD(DeviceDisconnect, DeviceDisconnectRequest)
CORVANE_FORWARD(DeviceTalk, DeviceTalkRequest)
CORVANE_FORWARD(DeviceGetOverlappedId, DeviceGetOverlappedIdRequest)
CORVANE_FORWARD(DeviceCalendarSearch, DeviceCalendarSearchRequest)
CORVANE_FORWARD(DeviceGetTimeline, DeviceGetTimelineRequest)
CORVANE_FORWARD(DeviceGetRecordingPeriod, DeviceGetRecordingPeriodRequest)
CORVANE_FORWARD(DeviceGetAllPeriodTimeline, DeviceGetAllPeriodTimelineRequest)
CORVANE_FORWARD(DeviceChangeUserPassword, DeviceChangeUserPasswordRequest)
CORVANE_FORWARD(DeviceSnapshot, DeviceSnapshotRequest)
CORVANE_FORWARD(DeviceThumbnail, DeviceThumbnailRequest)
CORVANE_FORWARD(DeviceConfigBackup, DeviceConfigBackupRequest)
CORVANE_FORWARD(DeviceConfigRestore, DeviceConfigRestoreRequest)
CORVANE_FORWARD(DeviceFirmwareUpdate, DeviceFirmwareUpdateRequest)
CORVANE_FORWARD(DeviceChannelFirmwareUpdate, DeviceChannelFirmwareUpdateRequest)
CORVANE_FORWARD_PTZ(DevicePTZContinuous, DevicePTZContinuousRequest)
CORVANE_FORWARD(DevicePTZFocus, DevicePTZFocusRequest)
CORVANE_FORWARD(DeviceGetPreset, DeviceGetPresetRequest)
CORVANE_FORWARD_PTZ(DevicePTZStopControl, DevicePTZStopRequest)
CORVANE_FORWARD(DeviceImageFocusMode, DeviceImageFocusModeRequest)
CORVANE_FORWARD(DeviceAddPreset, DeviceAddPresetRequest)
CORVANE_FORWARD(DeviceRemovePreset, DeviceRemovePresetRequest)
CORVANE_FORWARD_PTZ(DeviceMovePreset, DeviceMovePresetRequest)
CORVANE_FORWARD(DeviceGetSwing, ChannelRequestBase)
CORVANE_FORWARD_QUIET(DeviceMoveStopSwing, DeviceMoveStopSwingRequest)
CORVANE_FORWARD(DeviceGetGroup, ChannelRequestBase)
CORVANE_FORWARD_QUIET(DeviceMoveGroup, DeviceMoveGroupRequest)
CORVANE_FORWARD_QUIET(DeviceStopGroup, DeviceStopGroupRequest)
CORVANE_FORWARD(DeviceGetTour, ChannelRequestBase)
CORVANE_FORWARD_QUIET(DeviceMoveTour, ChannelRequestBase)
CORVANE_FORWARD_QUIET(DeviceStopTour, ChannelRequestBase)
CORVANE_FORWARD(DeviceGetTrace, ChannelRequestBase)
CORVANE_FORWARD(DeviceMoveTrace, DeviceMoveTraceRequest)
CORVANE_FORWARD(DeviceStopTrace, DeviceStopTraceRequest)
CORVANE_FORWARD(DevicePTZAuxControl, DevicePTZAuxControlRequest)
CORVANE_FORWARD_PTZ(DeviceAreaZoom, DeviceAreaZoomRequest)
CORVANE_FORWARD(DeviceGetAutoTracking, ChannelRequestBase)
CORVANE_FORWARD_PTZ(DeviceSetAutoTracking, DeviceSetAutoTrackingRequest)
CORVANE_FORWARD(DeviceSetDigitalAutoTracking, DeviceSetDigitalAutoTrackingRequest)
CORVANE_FORWARD_PTZ(DeviceSetTargetLockCoodinate, DeviceSetTargetLockCoordinateRequest)
CORVANE_FORWARD(DeviceGetDefog, ChannelRequestBase)
CORVANE_FORWARD(DeviceSetDefog, DeviceSetDefogRequest)
CORVANE_FORWARD(DeviceSetAlarmOutput, DeviceSetAlarmOutputRequest)
CORVANE_FORWARD(DeviceMetaAttributeSearch, DeviceMetaAttributeSearchRequest)
CORVANE_FORWARD(DeviceAiSearchCancel, DeviceRequestBase)
CORVANE_FORWARD(DeviceOcrSearch, DeviceMetaAttributeSearchRequest)
CORVANE_FORWARD(DeviceUrlSnapShot, DeviceUrlSnapShotRequest)
CORVANE_FORWARD(DeviceSmartSearch, DeviceSmartSearchRequest)
CORVANE_FORWARD(DeviceSmartSearchCancel, DeviceRequestBase)
CORVANE_FORWARD(DeviceEventSearch, DeviceEventSearchRequest)
CORVANE_FORWARD(DeviceTextSearch, DeviceTextSearchRequest)
CORVANE_FORWARD(DeviceTextPosConf, DeviceTextPosConfRequest)
CORVANE_FORWARD(DeviceStorageInfo, DeviceStorageInfoRequest)
CORVANE_FORWARD(DeviceGetPasswordExpiry, DeviceRequestBase)
CORVANE_FORWARD(DeviceExtendPasswordExpiration, DeviceRequestBase)
CORVANE_FORWARD(DeviceGetAllBookmark, DeviceGetAllBookmarkRequest)
CORVANE_FORWARD(DeviceNameInfo, DeviceNameRequest)

#undef CORVANE_FORWARD
#undef CORVANE_FORWARD_PTZ
#undef CORVANE_FORWARD_QUIET

// Talk audio runs ten times a second: refused without a line, and without
// an answer (nobody waits for one).
void CoreService::DeviceSendTalkData(const std::shared_ptr<Dev::DeviceSendTalkDataRequest>& request,
                                     const ResponseHandler& handler)
{
    // Calls admit directly, not through postAdmitted, to pass the final false that keeps a refusal
    // quiet. The check is repeated for each packet, so a right lost during a talk counts from the
    // next packet on.
    postToCommandStrand([this, request, handler]() {
        if (admit("DeviceSendTalkData", RequestRights::RuleOf("DeviceSendTalkData"), ScopeOfRequest(request), handler,
                  false))
            forwardOnStrand(&Dev::IDeviceClient::DeviceSendTalkData, request, handler);
    });
}

// The rule acts for the core, not for a user, so the request skips the rights check that the
// public DeviceSetAlarmOutput makes. The empty handler means the device's result is not reported
// back to the rule.
void CoreService::switchAlarmOutputForRule(const std::shared_ptr<Dev::DeviceSetAlarmOutputRequest>& request)
{
    CLOG_DEBUG(LogTag::Service, "DeviceSetAlarmOutput() by an event rule, deviceUUID={}", DeviceIdOf(request));
    forwardForCore(&Dev::IDeviceClient::DeviceSetAlarmOutput, request, ResponseHandler());
}

void CoreService::DeviceTryConnectingZ4DDNS(const std::shared_ptr<RequestBase>& request, const ResponseHandler& handler)
{
    // Callers of the core address a device, so they send a DeviceRequestBase;
    // only the core's own retry after a partner-SIP connect sends a bare
    // request, and that goes to the client directly, never through here. A
    // request of another type names no device: it is refused, never read as
    // one. (No request at all goes to the null device, which refuses it too.)
    auto addressed = std::dynamic_pointer_cast<Dev::DeviceRequestBase>(request);
    if (request && !addressed) {
        CLOG_ERROR(LogTag::Service, "DeviceTryConnectingZ4DDNS(), the request names no device");
        postToCommandStrand([handler] {
            auto response = std::make_shared<ResponseBase>();
            response->errorCode = ErrorCode::InvalidRequest;
            Reply(handler, response);
        });
        return;
    }
    CLOG_DEBUG(LogTag::Service, "DeviceTryConnectingZ4DDNS(), deviceUUID={}", DeviceIdOf(addressed));
    postAdmitted("DeviceTryConnectingZ4DDNS", ScopeOfRequest(addressed), handler, [this, request, addressed, handler]() {
        // The id comes from addressed because DeviceIdOf goes by the static type: on request, a
        // RequestBase pointer, it would give the empty id and so pick the null device.
        // forwardOnStrand would make that very choice, which is why the call is written out. The
        // client still gets request itself, since its method takes the base type.
        auto client = deviceClientOf(DeviceIdOf(addressed));
        if (!client)
            return;
        client->DeviceTryConnectingZ4DDNS(
            request, weak_callback(shared_from_this(),
                                   [handler](const std::shared_ptr<ResponseBase>& response) { Reply(handler, response); }));
    });
}

void CoreService::DeviceAddBookmark(const std::shared_ptr<Dev::DeviceAddBookmarkRequest>& request,
                                    const ResponseHandler& handler)
{
    // The three bookmark methods differ from the macro-made ones only in their longer log line;
    // admission and forwarding are the same. That line reads the request before admission has seen
    // it, so a null request must be handled right here.
    CLOG_DEBUG(LogTag::Service, "DeviceAddBookmark(), deviceUUID={} name={}", DeviceIdOf(request),
               request ? request->bookmark.name : std::string());
    ForwardDeviceRequest("DeviceAddBookmark", &Dev::IDeviceClient::DeviceAddBookmark, request, handler);
}

void CoreService::DeviceUpdateBookmark(const std::shared_ptr<Dev::DeviceUpdateBookmarkRequest>& request,
                                       const ResponseHandler& handler)
{
    CLOG_DEBUG(LogTag::Service, "DeviceUpdateBookmark(), deviceUUID={}, bookmarkId={}, name={}", DeviceIdOf(request),
               request ? request->bookmarkID : std::string(), request ? request->name : std::string());
    ForwardDeviceRequest("DeviceUpdateBookmark", &Dev::IDeviceClient::DeviceUpdateBookmark, request, handler);
}

void CoreService::DeviceRemoveBookmark(const std::shared_ptr<Dev::DeviceRemoveBookmarkRequest>& request,
                                       const ResponseHandler& handler)
{
    CLOG_DEBUG(LogTag::Service, "DeviceRemoveBookmark(), deviceUUID={}, bookmarkId={}", DeviceIdOf(request),
               request ? request->bookmarkID : std::string());
    ForwardDeviceRequest("DeviceRemoveBookmark", &Dev::IDeviceClient::DeviceRemoveBookmark, request, handler);
}

// ---- media ------------------------------------------------------------------------------------

void CoreService::DeviceMediaOpen(const std::shared_ptr<Dev::DeviceMediaOpenRequest>& request,
                                  const ResponseHandler& handler)
{
    CLOG_DEBUG(LogTag::Service, "DeviceMediaOpen(), deviceUUID={}", DeviceIdOf(request));
    // postAdmitted goes by the operation's name, but here the rule depends on the stream type, so
    // the check is made by hand inside the posted job. A null request is judged as stream type 0
    // and, if admitted, still answered in onDeviceMediaOpen.
    postToCommandStrand([this, request, handler]() {
        // The stream's own right: playback for a recorded stream, export for
        // a backup stream.
        const RequestRule rule = RequestRights::MediaOpenRule(request ? request->mediaRequestInfo.streamType : 0);
        if (admit("DeviceMediaOpen", rule, ScopeOfRequest(request), handler))
            onDeviceMediaOpen(request, handler);
    });
}

// Runs on the strand after admission. The order counts: the live profile is settled first, so a
// stream without one leaves no media session; then the handler is wrapped, before the client can
// see it; then the session is opened, so that it exists when the answer comes. The caller's
// request object is changed along the way, in its profile id and its stream handler.
void CoreService::onDeviceMediaOpen(const std::shared_ptr<Dev::DeviceMediaOpenRequest>& request,
                                    const ResponseHandler& handler)
{
    if (!request) {
        // Nothing to open; the null device answers for it.
        m_dummyDevice->DeviceMediaOpen(request, weak_callback(shared_from_this(), [handler](const std::shared_ptr<ResponseBase>& response) {
                                           Reply(handler, response);
                                       }));
        return;
    }
    // False means chooseLiveProfile has already posted the error reply, so answering here would
    // call the handler twice.
    if (!chooseLiveProfile(*request, handler))
        return;
    keepAudioToItsRight(*request);

    const std::string mediaID = request->mediaID;
    if (m_userSession) {
        if (auto mediaSession = m_userSession->AddMediaSession(mediaID))
            mediaSession->Open(*request);
    }

    auto self = shared_from_this();
    // The client may answer on its own thread, while media sessions are handled on the strand, so
    // the reply posts a second job. A successful answer leaves the session in place for
    // DeviceMediaClose to end.
    auto reply = weak_callback(self, [this, mediaID, handler](const std::shared_ptr<ResponseBase>& response) {
        postToCommandStrand([this, mediaID, handler, response]() {
            // A refused stream leaves no media session (and so no audit entry).
            if ((!response || response->isFailed()) && m_userSession)
                m_userSession->RemoveMediaSession(mediaID);
            Reply(handler, response);
        });
    });
    deviceClientOf(request->deviceID)->DeviceMediaOpen(request, reply);
}

// Decides once, when the stream opens: without a session or without the audio right the handler is
// replaced by one that drops sound frames. A right granted or taken away later does not change a
// running stream, because the wrapper does not ask again.
void CoreService::keepAudioToItsRight(Dev::DeviceMediaOpenRequest& request) const
{
    constexpr RequestRule listening{RequestCaller::User, RoleRight::Audio, false};
    if (m_userSession && m_userSession->Admit(listening, {}) == ErrorCode::Success)
        return;
    // A reference, so the assignment below replaces the handler inside the request. The old
    // handler is moved into the new one's capture before that assignment; capturing the reference
    // instead would make the wrapper call itself without end.
    auto& handler = request.mediaRequestInfo.mediaStreamHandler;
    if (!handler)
        return;
    // The picture is the user's; the sound only with the audio right.
    handler = [deliver = std::move(handler)](const std::shared_ptr<Media::MediaSourceFrameBase>& frame) {
        if (frame && frame->getMediaType() == static_cast<std::int32_t>(Media::MediaType::Audio))
            return;
        deliver(frame);
    };
}

// Returns true when the open may go on, false when the error reply is already posted. It fills in
// the profile id of a live stream when the caller left it empty; other stream types, and an id the
// caller chose itself, are left alone.
bool CoreService::chooseLiveProfile(Dev::DeviceMediaOpenRequest& request, const ResponseHandler& handler)
{
    const int streamType = request.mediaRequestInfo.streamType;
    if ((streamType != LiveHighStream && streamType != LiveLowStream) || !request.mediaRequestInfo.profileId.empty())
        return true;

    // Both records start as defaults, so a missing database or an unlisted channel needs no branch
    // of its own: a profile id that is still empty at the end is turned into the error reply.
    Device device;
    if (m_databaseManager)
        device = m_databaseManager->GetDevice(request.deviceID);
    DeviceChannel channel;
    if (auto found = device.channels.find(request.channelID); found != device.channels.end())
        channel = found->second;

    // Stream type 1 takes the channel's high profile, type 2 its low one; the test at the top lets
    // no other type get here. For a recorder, device type 2, the id is then looked up once more,
    // and the log line below shows the result next to both stored ids.
    std::string profileId = streamType == LiveHighStream ? channel.highProfileID : channel.lowProfileID;
    if (device.deviceType == RecorderDeviceType && m_databaseManager)
        profileId = m_databaseManager->FindChannelProfile(channel.deviceID, channel.channelID, profileId);
    request.mediaRequestInfo.profileId = profileId;
    CLOG_DEBUG(LogTag::Service,
               "Set profile ID for Live streamming, deviceID={}, channelID={}, mediaID={}, profileId={}, high={}, low={}",
               request.deviceID, request.channelID, request.mediaID, profileId, channel.highProfileID,
               channel.lowProfileID);
    if (!profileId.empty())
        return true;

    // The reply runs as its own job, after the opening job has ended. The caller sees
    // NetworkError, and because no media session was added yet there is nothing to undo.
    postToCommandStrand([handler]() {
        CLOG_ERROR(LogTag::Service, "Set profile ID for Live streamming, find fail real profile");
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::NetworkError;
        Reply(handler, response);
    });
    return false;
}

void CoreService::DeviceMediaClose(const std::shared_ptr<Dev::DeviceMediaCloseRequest>& request,
                                   const ResponseHandler& handler)
{
    CLOG_DEBUG(LogTag::Service, "DeviceMediaClose(), deviceUUID={}", DeviceIdOf(request));
    postAdmitted("DeviceMediaClose", ScopeOfRequest(request), handler, [this, request, handler]() {
        const std::string mediaID = request ? request->mediaID : std::string();
        auto reply = weak_callback(shared_from_this(), [this, mediaID, handler](const std::shared_ptr<ResponseBase>& response) {
            postToCommandStrand([this, mediaID, handler, response]() {
                // Whatever the device said, the stream is over for the user.
                if (m_userSession) {
                    // A session is closed before it is removed, while a failed open removes it
                    // without Close. An id that is not found, such as one closed twice, changes
                    // nothing here, and the caller still gets the device's answer.
                    if (auto mediaSession = m_userSession->FindMediaSession(mediaID)) {
                        mediaSession->Close();
                        m_userSession->RemoveMediaSession(mediaID);
                    }
                }
                Reply(handler, response);
            });
        });
        deviceClientOf(DeviceIdOf(request))->DeviceMediaClose(request, reply);
    });
}

void CoreService::DeviceMediaControl(const std::shared_ptr<Dev::DeviceMediaControlRequest>& request,
                                     const ResponseHandler& handler)
{
    CLOG_DEBUG(LogTag::Service, "DeviceMediaControl(), deviceUUID={}", DeviceIdOf(request));
    postAdmitted("DeviceMediaControl", ScopeOfRequest(request), handler, [this, request, handler]() {
        const std::string mediaID = request ? request->mediaID : std::string();
        // A seek is told to the media session in two steps: Seek with the target time before the
        // device is asked, OnSeek once the answer is in. This flag carries the first step over to
        // the second, so OnSeek is not called for other controls or when no session was found.
        bool seekRegistered = false;
        if (request && request->controlType == SeekControl && m_userSession) {
            if (auto mediaSession = m_userSession->FindMediaSession(mediaID)) {
                mediaSession->Seek(request->time);
                seekRegistered = true;
            }
        }
        auto reply = weak_callback(shared_from_this(), [this, seekRegistered, mediaID,
                                                        handler](const std::shared_ptr<ResponseBase>& response) {
            postToCommandStrand([this, seekRegistered, mediaID, handler, response]() {
                if (seekRegistered && m_userSession) {
                    // Looked up afresh by id, not kept from above: a close answered in between has
                    // removed the session, and then there is nothing to finish.
                    if (auto mediaSession = m_userSession->FindMediaSession(mediaID))
                        mediaSession->OnSeek();
                }
                Reply(handler, response);
            });
        });
        deviceClientOf(DeviceIdOf(request))->DeviceMediaControl(request, reply);
    });
}

} // namespace Corvane::Core
