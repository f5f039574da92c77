/*
 * Offers everything the program can ask of one device as asynchronous requests: connecting, media,
 * pan-tilt control, searches, bookmarks and maintenance. A request method returns nothing; its
 * outcome travels through the ResponseHandler passed with the request. Connecting has to come
 * first, because that sequence reads the device's description, builds the device model from it,
 * and points the PTZ, search, upload and upgrade sessions at the device. It also starts the event
 * stream, whose configuration announcements later update the same model. This class holds no state
 * of its own beyond the pointer to the implementation.
 */
#pragma once

// The device client of the core for one device: a thin facade that owns the
// implementation and forwards every call to it. Calls may come from any
// thread; the implementation moves all work onto the client's strand.

#include "MorvaxDeviceClientImpl.h"

#include <Interfaces/BaseDeviceClient.h>

#include <functional>
#include <memory>
#include <string>

namespace Corvane::Device {

// An object that calls shared_from_this() must already be owned by a shared_ptr, so create the
// client with std::make_shared and not on the stack. Take care with the order of the constructor's
// arguments: the numbers and the bool convert into one another silently, so two swapped timeouts,
// or a port given where a timeout belongs, still compile. The two io_contexts come in by reference
// and stay the caller's property, while the cloud service is shared.
class MorvaxDeviceClient : public BaseDeviceClient, public std::enable_shared_from_this<MorvaxDeviceClient>
{
public:
    // keepAliveTime: "keepalivetime" seconds (10); allowRelay: "allowRelay";
    // z4SipDaemonPort: the partner SIP daemon's port (17987);
    // z4RtspTimeout, z4SipTimeout: seconds (20). timings: tests only.
    MorvaxDeviceClient(boost::asio::io_context& deviceIoContext, boost::asio::io_context& streamIoContext,
                       const std::string& deviceUUID, std::shared_ptr<Library::CloudService> cloudService,
                       int64_t keepAliveTime, bool allowRelay, uint16_t z4SipDaemonPort, int z4RtspTimeout,
                       int z4SipTimeout, MorvaxDeviceClientTimings timings = {});
    // The override compiles only because the base destructor is virtual, so deleting the client
    // through a BaseDeviceClient pointer runs this destructor as well.
    ~MorvaxDeviceClient() override;

    // Answers with a DeviceConnectResponse after a chain of requests in which each step starts the
    // next. The first failure that a step does not tolerate ends the attempt, and its error code
    // is what the handler gets. On success the response carries the device, its status and its
    // profile information. A device that is not a recorder is refused with
    // ErrorCode::NotSupportDevice when the answer is prepared, although its description has been
    // read by then.
    void DeviceConnect(const std::shared_ptr<DeviceConnectRequest>& request, const ResponseHandler& handler) override;
    // This is the disconnection the caller asks for. The client also disconnects by its own
    // decision, for example after a changed RTSP port or on a relayed link that is not allowed,
    // and then no such request is involved.
    void DeviceDisconnect(const std::shared_ptr<DeviceDisconnectRequest>& request, const ResponseHandler& handler) override;
    void DeviceMediaOpen(const std::shared_ptr<DeviceMediaOpenRequest>& request, const ResponseHandler& handler) override;
    void DeviceMediaClose(const std::shared_ptr<DeviceMediaCloseRequest>& request, const ResponseHandler& handler) override;
    void DeviceMediaControl(const std::shared_ptr<DeviceMediaControlRequest>& request, const ResponseHandler& handler) override;
    void DeviceTalk(const std::shared_ptr<DeviceTalkRequest>& request, const ResponseHandler& handler) override;
    void DeviceSendTalkData(const std::shared_ptr<DeviceSendTalkDataRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetOverlappedId(const std::shared_ptr<DeviceGetOverlappedIdRequest>& request, const ResponseHandler& handler) override;
    void DeviceCalendarSearch(const std::shared_ptr<DeviceCalendarSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetTimeline(const std::shared_ptr<DeviceGetTimelineRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetRecordingPeriod(const std::shared_ptr<DeviceGetRecordingPeriodRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetAllPeriodTimeline(const std::shared_ptr<DeviceGetAllPeriodTimelineRequest>& request, const ResponseHandler& handler) override;
    void DeviceChangeUserPassword(const std::shared_ptr<DeviceChangeUserPasswordRequest>& request, const ResponseHandler& handler) override;
    void DeviceSnapshot(const std::shared_ptr<DeviceSnapshotRequest>& request, const ResponseHandler& handler) override;
    void DeviceThumbnail(const std::shared_ptr<DeviceThumbnailRequest>& request, const ResponseHandler& handler) override;
    void DeviceConfigBackup(const std::shared_ptr<DeviceConfigBackupRequest>& request, const ResponseHandler& handler) override;
    void DeviceConfigRestore(const std::shared_ptr<DeviceConfigRestoreRequest>& request, const ResponseHandler& handler) override;
    void DeviceFirmwareUpdate(const std::shared_ptr<DeviceFirmwareUpdateRequest>& request, const ResponseHandler& handler) override;
    void DeviceChannelFirmwareUpdate(const std::shared_ptr<DeviceChannelFirmwareUpdateRequest>& request, const ResponseHandler& handler) override;
    void DevicePTZContinuous(const std::shared_ptr<DevicePTZContinuousRequest>& request, const ResponseHandler& handler) override;
    void DevicePTZFocus(const std::shared_ptr<DevicePTZFocusRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetPreset(const std::shared_ptr<DeviceGetPresetRequest>& request, const ResponseHandler& handler) override;
    void DevicePTZStopControl(const std::shared_ptr<DevicePTZStopRequest>& request, const ResponseHandler& handler) override;
    void DeviceImageFocusMode(const std::shared_ptr<DeviceImageFocusModeRequest>& request, const ResponseHandler& handler) override;
    void DeviceAddPreset(const std::shared_ptr<DeviceAddPresetRequest>& request, const ResponseHandler& handler) override;
    void DeviceRemovePreset(const std::shared_ptr<DeviceRemovePresetRequest>& request, const ResponseHandler& handler) override;
    void DeviceMovePreset(const std::shared_ptr<DeviceMovePresetRequest>& request, const ResponseHandler& handler) override;
    // Swing, group, tour and trace queries take the plain ChannelRequestBase, since the channel is
    // enough to list them. Moves and stops mostly have request types of their own; the tour calls
    // are the exception and use the plain type throughout.
    void DeviceGetSwing(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceMoveStopSwing(const std::shared_ptr<DeviceMoveStopSwingRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetGroup(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceMoveGroup(const std::shared_ptr<DeviceMoveGroupRequest>& request, const ResponseHandler& handler) override;
    void DeviceStopGroup(const std::shared_ptr<DeviceStopGroupRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceMoveTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceStopTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceGetTrace(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceMoveTrace(const std::shared_ptr<DeviceMoveTraceRequest>& request, const ResponseHandler& handler) override;
    void DeviceStopTrace(const std::shared_ptr<DeviceStopTraceRequest>& request, const ResponseHandler& handler) override;
    void DevicePTZAuxControl(const std::shared_ptr<DevicePTZAuxControlRequest>& request, const ResponseHandler& handler) override;
    void DeviceAreaZoom(const std::shared_ptr<DeviceAreaZoomRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetAutoTracking(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceSetAutoTracking(const std::shared_ptr<DeviceSetAutoTrackingRequest>& request, const ResponseHandler& handler) override;
    void DeviceSetDigitalAutoTracking(const std::shared_ptr<DeviceSetDigitalAutoTrackingRequest>& request, const ResponseHandler& handler) override;
    // The spelling has to match the virtual function in BaseDeviceClient. Because of override,
    // renaming it here alone does not compile.
    void DeviceSetTargetLockCoodinate(const std::shared_ptr<DeviceSetTargetLockCoordinateRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetDefog(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceSetDefog(const std::shared_ptr<DeviceSetDefogRequest>& request, const ResponseHandler& handler) override;
    void DeviceSetAlarmOutput(const std::shared_ptr<DeviceSetAlarmOutputRequest>& request, const ResponseHandler& handler) override;
    void DeviceMetaAttributeSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceAiSearchCancel(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler) override;
    // Shares the request type of DeviceMetaAttributeSearch, so a field added to that type for one
    // of the two searches becomes visible to the other.
    void DeviceOcrSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceUrlSnapShot(const std::shared_ptr<DeviceUrlSnapShotRequest>& request, const ResponseHandler& handler) override;
    void DeviceSmartSearch(const std::shared_ptr<DeviceSmartSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceSmartSearchCancel(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceEventSearch(const std::shared_ptr<DeviceEventSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceTextSearch(const std::shared_ptr<DeviceTextSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceTextPosConf(const std::shared_ptr<DeviceTextPosConfRequest>& request, const ResponseHandler& handler) override;
    void DeviceStorageInfo(const std::shared_ptr<DeviceStorageInfoRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetPasswordExpiry(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceExtendPasswordExpiration(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler) override;
    // Takes the bare RequestBase, not the DeviceRequestBase that the other calls without
    // parameters use, so an implementation cannot rely on the device fields being there.
    void DeviceTryConnectingZ4DDNS(const std::shared_ptr<RequestBase>& request, const ResponseHandler& handler) override;
    void DeviceAddBookmark(const std::shared_ptr<DeviceAddBookmarkRequest>& request, const ResponseHandler& handler) override;
    void DeviceUpdateBookmark(const std::shared_ptr<DeviceUpdateBookmarkRequest>& request, const ResponseHandler& handler) override;
    void DeviceRemoveBookmark(const std::shared_ptr<DeviceRemoveBookmarkRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetAllBookmark(const std::shared_ptr<DeviceGetAllBookmarkRequest>& request, const ResponseHandler& handler) override;
    void DeviceNameInfo(const std::shared_ptr<DeviceNameRequest>& request, const ResponseHandler& handler) override;

    bool IsReleased() const override;
    void Release() override;
    // Device events arise without a request, for instance when a batch of configuration changes
    // rebuilds the model. No ResponseHandler is waiting at that moment, which is why events have
    // handlers of their own.
    void SetDeviceEventHandler(DeviceEventHandler handler) override;
    void SetDeviceLatestStatusEventHandler(DeviceEventHandler handler) override;

    // Log level of the P2P relay library, whose log lines go to logFunction.
    // Process-wide; the core calls it once while starting.
    static void SetP2PLogLevel(unsigned level, std::function<void(char*)> logFunction);

    // Returns a reference to the member, valid only as long as this object lives. Copy the
    // shared_ptr to keep the implementation longer than the facade.
    const std::shared_ptr<MorvaxDeviceClientImpl>& impl() const { return m_impl; }

private:
    // Has to be a shared_ptr, because the implementation hands weak pointers to itself to its
    // timers and requests. Once the last owner lets go, a late timer expiry or reload response
    // fails to lock its weak pointer and does nothing.
    std::shared_ptr<MorvaxDeviceClientImpl> m_impl;
};

} // namespace Corvane::Device
