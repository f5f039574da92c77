/*
 * Declares the operations on one device as pure virtual functions, so a caller holds only an
 * interface pointer and the implementing class decides how each request is carried out. Control
 * goes in through a typed request object and comes back through the handler passed with the same
 * call; the functions return void, so no result or failure is reported by return value. The
 * interface has no data members, which leaves connection state, pending requests and any locking
 * to the implementation. Declaration order is part of the contract, as callers may rely on the
 * position of a function as well as its name.
 */
#pragma once

#include <RequestBase.h>
#include <ResponseBase.h>
#include <Requests/DeviceRequests.h>

#include <memory>

namespace Corvane::Device {

// What the core can ask of one device. Every operation returns at once; the
// answer arrives later through the handler as a ResponseBase that the
// receiver converts to the operation's answer type (see DeviceOperationList.h).
// The slot order is fixed: the core service repeats these operations first,
// in the same order.
class IDeviceClient
{
public:
    // Both parameters are references to the caller's objects, and the answer comes after the call
    // has returned. An implementation must therefore copy the shared_ptr and the handler before
    // handing work on; a stored reference could dangle. Copying the shared_ptr shares the request
    // rather than cloning it, so a caller that changes the request afterwards changes what the
    // pending work sees.
    virtual void DeviceConnect(const std::shared_ptr<DeviceConnectRequest>& request, const ResponseHandler& handler) = 0;
    // Slots count from the top: DeviceConnect is 0 and this one is 1. A function inserted between
    // them would make this 2 and push every later operation down by one, so code built against the
    // old order would reach the wrong function.
    virtual void DeviceDisconnect(const std::shared_ptr<DeviceDisconnectRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceMediaOpen(const std::shared_ptr<DeviceMediaOpenRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceMediaClose(const std::shared_ptr<DeviceMediaCloseRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceMediaControl(const std::shared_ptr<DeviceMediaControlRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceTalk(const std::shared_ptr<DeviceTalkRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceSendTalkData(const std::shared_ptr<DeviceSendTalkDataRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetOverlappedId(const std::shared_ptr<DeviceGetOverlappedIdRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceCalendarSearch(const std::shared_ptr<DeviceCalendarSearchRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetTimeline(const std::shared_ptr<DeviceGetTimelineRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetRecordingPeriod(const std::shared_ptr<DeviceGetRecordingPeriodRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetAllPeriodTimeline(const std::shared_ptr<DeviceGetAllPeriodTimelineRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceChangeUserPassword(const std::shared_ptr<DeviceChangeUserPasswordRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceSnapshot(const std::shared_ptr<DeviceSnapshotRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceThumbnail(const std::shared_ptr<DeviceThumbnailRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceConfigBackup(const std::shared_ptr<DeviceConfigBackupRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceConfigRestore(const std::shared_ptr<DeviceConfigRestoreRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceFirmwareUpdate(const std::shared_ptr<DeviceFirmwareUpdateRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceChannelFirmwareUpdate(const std::shared_ptr<DeviceChannelFirmwareUpdateRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DevicePTZContinuous(const std::shared_ptr<DevicePTZContinuousRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DevicePTZFocus(const std::shared_ptr<DevicePTZFocusRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetPreset(const std::shared_ptr<DeviceGetPresetRequest>& request, const ResponseHandler& handler) = 0;
    // The function name and its request type differ here (StopControl against
    // DevicePTZStopRequest), so code that derives one name from the other, such as a macro, needs
    // a special case.
    virtual void DevicePTZStopControl(const std::shared_ptr<DevicePTZStopRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceImageFocusMode(const std::shared_ptr<DeviceImageFocusModeRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceAddPreset(const std::shared_ptr<DeviceAddPresetRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceRemovePreset(const std::shared_ptr<DeviceRemovePresetRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceMovePreset(const std::shared_ptr<DeviceMovePresetRequest>& request, const ResponseHandler& handler) = 0;
    // The general channel request serves several operations, among them the swing, group, tour and
    // trace queries. Nothing in its type says which is meant; only the function called does. When
    // a caller passes a shared_ptr to a derived request, the conversion creates a temporary that
    // dies with the call, one more reason to copy it.
    virtual void DeviceGetSwing(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) = 0;
    // Swing has a single function for moving and stopping, while group, tour and trace have one
    // for each. The choice between the two has to travel inside the request.
    virtual void DeviceMoveStopSwing(const std::shared_ptr<DeviceMoveStopSwingRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetGroup(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceMoveGroup(const std::shared_ptr<DeviceMoveGroupRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceStopGroup(const std::shared_ptr<DeviceStopGroupRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) = 0;
    // Moving and stopping a tour take the same parameter types, unlike the group and trace pairs.
    // Swapping the two calls still compiles, so check the name when forwarding.
    virtual void DeviceMoveTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceStopTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetTrace(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceMoveTrace(const std::shared_ptr<DeviceMoveTraceRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceStopTrace(const std::shared_ptr<DeviceStopTraceRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DevicePTZAuxControl(const std::shared_ptr<DevicePTZAuxControlRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceAreaZoom(const std::shared_ptr<DeviceAreaZoomRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetAutoTracking(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceSetAutoTracking(const std::shared_ptr<DeviceSetAutoTrackingRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceSetDigitalAutoTracking(const std::shared_ptr<DeviceSetDigitalAutoTrackingRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceSetTargetLockCoodinate(const std::shared_ptr<DeviceSetTargetLockCoordinateRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetDefog(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceSetDefog(const std::shared_ptr<DeviceSetDefogRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceSetAlarmOutput(const std::shared_ptr<DeviceSetAlarmOutputRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceMetaAttributeSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler) = 0;
    // The declared type is the device-level base, so the signature names no particular search to
    // cancel. DeviceSmartSearchCancel has the same form, and the compiler can't tell a mix-up of
    // the two.
    virtual void DeviceAiSearchCancel(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler) = 0;
    // Shares its request type with DeviceMetaAttributeSearch. A change to that type reaches both
    // searches, and an implementation must tell them apart by the function entered.
    virtual void DeviceOcrSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceUrlSnapShot(const std::shared_ptr<DeviceUrlSnapShotRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceSmartSearch(const std::shared_ptr<DeviceSmartSearchRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceSmartSearchCancel(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceEventSearch(const std::shared_ptr<DeviceEventSearchRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceTextSearch(const std::shared_ptr<DeviceTextSearchRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceTextPosConf(const std::shared_ptr<DeviceTextPosConfRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceStorageInfo(const std::shared_ptr<DeviceStorageInfoRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetPasswordExpiry(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceExtendPasswordExpiration(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler) = 0;
    // The one operation here typed on RequestBase itself, not on a device or channel request. An
    // implementation can use only what that base offers unless it casts down.
    virtual void DeviceTryConnectingZ4DDNS(const std::shared_ptr<RequestBase>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceAddBookmark(const std::shared_ptr<DeviceAddBookmarkRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceUpdateBookmark(const std::shared_ptr<DeviceUpdateBookmarkRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceRemoveBookmark(const std::shared_ptr<DeviceRemoveBookmarkRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DeviceGetAllBookmark(const std::shared_ptr<DeviceGetAllBookmarkRequest>& request, const ResponseHandler& handler) = 0;
    // Last of the 65 operations, slot 64. Even an addition after this line moves whatever the core
    // service declares after its repeated block, so both lists have to change together.
    virtual void DeviceNameInfo(const std::shared_ptr<DeviceNameRequest>& request, const ResponseHandler& handler) = 0;

    // Virtual so that deleting an implementation through an IDeviceClient pointer runs the derived
    // destructor. Declared after the operations, it leaves their slots starting at 0; moved to the
    // top, it would shift them all.
    virtual ~IDeviceClient() = default;
};

} // namespace Corvane::Device
