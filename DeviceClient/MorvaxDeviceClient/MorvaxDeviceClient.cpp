/*
 * Passes the calls of a device client on to a shared MorvaxDeviceClientImpl, which does the work.
 * The constructor builds that object and gives it its remote access link, so both are in place
 * before the first request. A request method hands over the request pointer and the response
 * handler, returns nothing, and neither reads nor checks the request. Outcomes are meant for the
 * handler, except in the two operations that ignore it. P2P logging stands apart: it bypasses the
 * implementation and sets state shared by the whole process.
 */
#include "MorvaxDeviceClient.h"

#include "relay/VortellRelay.h"
#include "remote/EasyConnection.h"

#include <memory>
#include <utility>

namespace Corvane::Device {

// deviceUUID is needed three times, for the base class, the implementation and the link, so it is
// passed on unmoved. cloudService and timings have a single receiver and are moved.
MorvaxDeviceClient::MorvaxDeviceClient(boost::asio::io_context& deviceIoContext,
                                       boost::asio::io_context& streamIoContext, const std::string& deviceUUID,
                                       std::shared_ptr<Library::CloudService> cloudService, int64_t keepAliveTime,
                                       bool allowRelay, uint16_t z4SipDaemonPort, int z4RtspTimeout, int z4SipTimeout,
                                       MorvaxDeviceClientTimings timings)
    : BaseDeviceClient(deviceUUID)
    , m_impl(std::make_shared<MorvaxDeviceClientImpl>(deviceIoContext, streamIoContext, deviceUUID,
                                                      std::move(cloudService), keepAliveTime, allowRelay,
                                                      z4SipDaemonPort, z4RtspTimeout, z4SipTimeout, std::move(timings)))
{
    // Devices registered by P2P product id are reached through the relay.
    m_impl->setRemoteAccessLink(std::make_shared<EasyConnection>(deviceUUID));
}

MorvaxDeviceClient::~MorvaxDeviceClient()
{
    // Gives up only this object's share. If something else still holds the implementation, it
    // lives on until that share is gone too. Nothing here calls Release().
    m_impl.reset();
}

bool MorvaxDeviceClient::IsReleased() const
{
    // m_impl is set in the constructor and dropped only in the destructor, so the methods use it
    // without a null check.
    return m_impl->IsReleased();
}

void MorvaxDeviceClient::Release()
{
    // The implementation is told to release but is not let go, so IsReleased() can still be asked
    // afterwards.
    m_impl->Release();
}

void MorvaxDeviceClient::SetDeviceEventHandler(DeviceEventHandler handler)
{
    // The handler arrives by value and is moved on, so a caller that passes a temporary does not
    // pay for a copy of its captured state.
    m_impl->SetDeviceEventHandler(std::move(handler));
}

void MorvaxDeviceClient::SetDeviceLatestStatusEventHandler(DeviceEventHandler handler)
{
    m_impl->SetDeviceLatestStatusEventHandler(std::move(handler));
}

namespace {

// The relay library keeps only a plain function pointer; the function the
// core installed lives here for the rest of the process.
std::function<void(char*)>& P2PLogHolder()
{
    // Created on first use, so it does not depend on the order in which static objects of other
    // files are built. There is one holder for all clients.
    static std::function<void(char*)> holder;
    return holder;
}

// A plain function pointer cannot carry captured state, so this function fetches the real target
// from the holder at each line.
extern "C" void P2PLogTrampoline(char* line)
{
    auto& holder = P2PLogHolder();
    // Lines are dropped while no function is installed, as calling an empty std::function would
    // throw, here into a C caller.
    if (holder && line)
        holder(line);
}

} // namespace

void MorvaxDeviceClient::SetP2PLogLevel(unsigned level, std::function<void(char*)> logFunction)
{
    // Stored before the library is given the trampoline, so a line logged during that call already
    // finds its target. The setting is not per client: the latest call replaces the function for
    // the whole process, and an empty one silences the output while the trampoline stays
    // registered.
    P2PLogHolder() = std::move(logFunction);
    VORTELL_SetLogLevel("", static_cast<int>(level), &P2PLogTrampoline);
}

void MorvaxDeviceClient::DeviceConnect(const std::shared_ptr<DeviceConnectRequest>& request, const ResponseHandler& handler)
{
    // Copies the pointer, not the request. The implementation gets a pointer variable of its own,
    // so the caller's pointer cannot be reseated, but both refer to the same request object and a
    // change to its fields is seen on both sides. The other request methods below do the same.
    auto copy = request;
    m_impl->DeviceConnect(copy, handler);
}

void MorvaxDeviceClient::DeviceDisconnect(const std::shared_ptr<DeviceDisconnectRequest>& request, const ResponseHandler& handler)
{
    (void)handler; // this operation never answers
    // The implementation is not given the handler, so a caller must not wait for it as a sign that
    // the disconnect is complete. An empty handler will do.
    auto copy = request;
    m_impl->DeviceDisconnect(copy);
}

// Open, close and control are linked only by what their requests carry. This class keeps no record
// of open media, so it does not notice a close without an open.
void MorvaxDeviceClient::DeviceMediaOpen(const std::shared_ptr<DeviceMediaOpenRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceMediaOpen(copy, handler);
}

void MorvaxDeviceClient::DeviceMediaClose(const std::shared_ptr<DeviceMediaCloseRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceMediaClose(copy, handler);
}

void MorvaxDeviceClient::DeviceMediaControl(const std::shared_ptr<DeviceMediaControlRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceMediaControl(copy, handler);
}

void MorvaxDeviceClient::DeviceTalk(const std::shared_ptr<DeviceTalkRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceTalk(copy, handler);
}

void MorvaxDeviceClient::DeviceSendTalkData(const std::shared_ptr<DeviceSendTalkDataRequest>& request, const ResponseHandler& handler)
{
    (void)handler; // this operation never answers
    // Since the handler is dropped, a failure to send talk data cannot be reported through it.
    // DeviceTalk, in contrast, passes its handler on.
    auto copy = request;
    m_impl->DeviceSendTalkData(copy);
}

void MorvaxDeviceClient::DeviceGetOverlappedId(const std::shared_ptr<DeviceGetOverlappedIdRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetOverlappedId(copy, handler);
}

// The search criteria go through as given. A wrong or empty range is not caught at this level.
void MorvaxDeviceClient::DeviceCalendarSearch(const std::shared_ptr<DeviceCalendarSearchRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceCalendarSearch(copy, handler);
}

void MorvaxDeviceClient::DeviceGetTimeline(const std::shared_ptr<DeviceGetTimelineRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetTimeline(copy, handler);
}

void MorvaxDeviceClient::DeviceGetRecordingPeriod(const std::shared_ptr<DeviceGetRecordingPeriodRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetRecordingPeriod(copy, handler);
}

// An operation of its own in the implementation, not a loop over DeviceGetTimeline or a
// combination with DeviceGetRecordingPeriod.
void MorvaxDeviceClient::DeviceGetAllPeriodTimeline(const std::shared_ptr<DeviceGetAllPeriodTimelineRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetAllPeriodTimeline(copy, handler);
}

void MorvaxDeviceClient::DeviceChangeUserPassword(const std::shared_ptr<DeviceChangeUserPasswordRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceChangeUserPassword(copy, handler);
}

void MorvaxDeviceClient::DeviceSnapshot(const std::shared_ptr<DeviceSnapshotRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceSnapshot(copy, handler);
}

void MorvaxDeviceClient::DeviceThumbnail(const std::shared_ptr<DeviceThumbnailRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceThumbnail(copy, handler);
}

void MorvaxDeviceClient::DeviceConfigBackup(const std::shared_ptr<DeviceConfigBackupRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceConfigBackup(copy, handler);
}

void MorvaxDeviceClient::DeviceConfigRestore(const std::shared_ptr<DeviceConfigRestoreRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceConfigRestore(copy, handler);
}

void MorvaxDeviceClient::DeviceFirmwareUpdate(const std::shared_ptr<DeviceFirmwareUpdateRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceFirmwareUpdate(copy, handler);
}

// Separate from DeviceFirmwareUpdate in both request type and implementation call. Neither falls
// back to the other here.
void MorvaxDeviceClient::DeviceChannelFirmwareUpdate(const std::shared_ptr<DeviceChannelFirmwareUpdateRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceChannelFirmwareUpdate(copy, handler);
}

// This layer starts no timer and pairs no stop with the movement. DevicePTZStopControl is a
// separate call with its own request.
void MorvaxDeviceClient::DevicePTZContinuous(const std::shared_ptr<DevicePTZContinuousRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DevicePTZContinuous(copy, handler);
}

void MorvaxDeviceClient::DevicePTZFocus(const std::shared_ptr<DevicePTZFocusRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DevicePTZFocus(copy, handler);
}

void MorvaxDeviceClient::DeviceGetPreset(const std::shared_ptr<DeviceGetPresetRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetPreset(copy, handler);
}

void MorvaxDeviceClient::DevicePTZStopControl(const std::shared_ptr<DevicePTZStopRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DevicePTZStopControl(copy, handler);
}

void MorvaxDeviceClient::DeviceImageFocusMode(const std::shared_ptr<DeviceImageFocusModeRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceImageFocusMode(copy, handler);
}

// No preset list is kept here, so adding or removing one does not update a list that the caller
// fetched earlier with DeviceGetPreset.
void MorvaxDeviceClient::DeviceAddPreset(const std::shared_ptr<DeviceAddPresetRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceAddPreset(copy, handler);
}

void MorvaxDeviceClient::DeviceRemovePreset(const std::shared_ptr<DeviceRemovePresetRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceRemovePreset(copy, handler);
}

void MorvaxDeviceClient::DeviceMovePreset(const std::shared_ptr<DeviceMovePresetRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceMovePreset(copy, handler);
}

// Callers may pass a pointer to a derived request. The conversion then creates a temporary shared
// pointer that lasts only for the call, and the local copy holds a share of its own in the same
// object.
void MorvaxDeviceClient::DeviceGetSwing(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetSwing(copy, handler);
}

// One method and one request type serve both starting and stopping, so the request has to say
// which is meant. Group, tour and trace have separate stop methods instead.
void MorvaxDeviceClient::DeviceMoveStopSwing(const std::shared_ptr<DeviceMoveStopSwingRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceMoveStopSwing(copy, handler);
}

void MorvaxDeviceClient::DeviceGetGroup(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetGroup(copy, handler);
}

void MorvaxDeviceClient::DeviceMoveGroup(const std::shared_ptr<DeviceMoveGroupRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceMoveGroup(copy, handler);
}

void MorvaxDeviceClient::DeviceStopGroup(const std::shared_ptr<DeviceStopGroupRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceStopGroup(copy, handler);
}

void MorvaxDeviceClient::DeviceGetTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetTour(copy, handler);
}

// Getting, moving and stopping a tour share one request type, so only the method called tells them
// apart. The compiler does not notice a mix-up, as it would with the move and stop requests of
// groups and traces.
void MorvaxDeviceClient::DeviceMoveTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceMoveTour(copy, handler);
}

void MorvaxDeviceClient::DeviceStopTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceStopTour(copy, handler);
}

void MorvaxDeviceClient::DeviceGetTrace(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetTrace(copy, handler);
}

void MorvaxDeviceClient::DeviceMoveTrace(const std::shared_ptr<DeviceMoveTraceRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceMoveTrace(copy, handler);
}

void MorvaxDeviceClient::DeviceStopTrace(const std::shared_ptr<DeviceStopTraceRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceStopTrace(copy, handler);
}

void MorvaxDeviceClient::DevicePTZAuxControl(const std::shared_ptr<DevicePTZAuxControlRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DevicePTZAuxControl(copy, handler);
}

void MorvaxDeviceClient::DeviceAreaZoom(const std::shared_ptr<DeviceAreaZoomRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceAreaZoom(copy, handler);
}

void MorvaxDeviceClient::DeviceGetAutoTracking(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetAutoTracking(copy, handler);
}

void MorvaxDeviceClient::DeviceSetAutoTracking(const std::shared_ptr<DeviceSetAutoTrackingRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceSetAutoTracking(copy, handler);
}

// Goes to a different implementation call than DeviceSetAutoTracking. Nothing here keeps the two
// settings from being requested together.
void MorvaxDeviceClient::DeviceSetDigitalAutoTracking(const std::shared_ptr<DeviceSetDigitalAutoTrackingRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceSetDigitalAutoTracking(copy, handler);
}

void MorvaxDeviceClient::DeviceSetTargetLockCoodinate(const std::shared_ptr<DeviceSetTargetLockCoordinateRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceSetTargetLockCoodinate(copy, handler);
}

void MorvaxDeviceClient::DeviceGetDefog(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetDefog(copy, handler);
}

void MorvaxDeviceClient::DeviceSetDefog(const std::shared_ptr<DeviceSetDefogRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceSetDefog(copy, handler);
}

void MorvaxDeviceClient::DeviceSetAlarmOutput(const std::shared_ptr<DeviceSetAlarmOutputRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceSetAlarmOutput(copy, handler);
}

// DeviceOcrSearch takes the same request type, so the kind of search follows from the method
// called and not from the type.
void MorvaxDeviceClient::DeviceMetaAttributeSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceMetaAttributeSearch(copy, handler);
}

void MorvaxDeviceClient::DeviceAiSearchCancel(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    // DeviceSmartSearchCancel ends in this same call. The implementation cannot tell from the call
    // which of the two was used, so a change to DeviceSearchCancel affects both.
    m_impl->DeviceSearchCancel(copy, handler);
}

void MorvaxDeviceClient::DeviceOcrSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceOcrSearch(copy, handler);
}

void MorvaxDeviceClient::DeviceUrlSnapShot(const std::shared_ptr<DeviceUrlSnapShotRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceUrlSnapShot(copy, handler);
}

void MorvaxDeviceClient::DeviceSmartSearch(const std::shared_ptr<DeviceSmartSearchRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceSmartSearch(copy, handler);
}

// Kept as a separate entry although the work is shared with DeviceAiSearchCancel. The request is
// of the general device type and not the DeviceSmartSearchRequest that started the search.
void MorvaxDeviceClient::DeviceSmartSearchCancel(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceSearchCancel(copy, handler);
}

void MorvaxDeviceClient::DeviceEventSearch(const std::shared_ptr<DeviceEventSearchRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceEventSearch(copy, handler);
}

void MorvaxDeviceClient::DeviceTextSearch(const std::shared_ptr<DeviceTextSearchRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceTextSearch(copy, handler);
}

void MorvaxDeviceClient::DeviceTextPosConf(const std::shared_ptr<DeviceTextPosConfRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceTextPosConf(copy, handler);
}

void MorvaxDeviceClient::DeviceStorageInfo(const std::shared_ptr<DeviceStorageInfoRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceStorageInfo(copy, handler);
}

void MorvaxDeviceClient::DeviceGetPasswordExpiry(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetPasswordExpiry(copy, handler);
}

// Takes the same request type as DeviceGetPasswordExpiry, though one asks and the other changes
// something. Swapping the two calls would compile without a warning.
void MorvaxDeviceClient::DeviceExtendPasswordExpiration(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceExtendPasswordExpiration(copy, handler);
}

// Accepts the general RequestBase, so the compiler does not object to a request of another kind
// derived from it.
void MorvaxDeviceClient::DeviceTryConnectingZ4DDNS(const std::shared_ptr<RequestBase>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceTryConnectingZ4DDNS(copy, handler);
}

void MorvaxDeviceClient::DeviceAddBookmark(const std::shared_ptr<DeviceAddBookmarkRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceAddBookmark(copy, handler);
}

void MorvaxDeviceClient::DeviceUpdateBookmark(const std::shared_ptr<DeviceUpdateBookmarkRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceUpdateBookmark(copy, handler);
}

void MorvaxDeviceClient::DeviceRemoveBookmark(const std::shared_ptr<DeviceRemoveBookmarkRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceRemoveBookmark(copy, handler);
}

// No bookmarks are cached in this class, so each call goes to the implementation, also right after
// an add, update or removal.
void MorvaxDeviceClient::DeviceGetAllBookmark(const std::shared_ptr<DeviceGetAllBookmarkRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceGetAllBookmark(copy, handler);
}

// As with the other requests, the return of this method only means that the implementation call
// has returned. The result is what the handler receives.
void MorvaxDeviceClient::DeviceNameInfo(const std::shared_ptr<DeviceNameRequest>& request, const ResponseHandler& handler)
{
    auto copy = request;
    m_impl->DeviceNameInfo(copy, handler);
}

} // namespace Corvane::Device
