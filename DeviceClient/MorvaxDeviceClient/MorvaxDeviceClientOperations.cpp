// Entries of the device operations whose families are not part of this
// client yet: each answers InvalidRequest once, on the client's strand, with
// the operation's answer type. A family replaces its entries as it is built.

#include "MorvaxDeviceClientImpl.h"

#include "Log.h"

#include <Responses/DeviceResponses.h>

namespace Corvane::Device {

void MorvaxDeviceClientImpl::DeviceGetOverlappedId(const std::shared_ptr<DeviceGetOverlappedIdRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetOverlappedIdResponse>("DeviceGetOverlappedId", handler);
}

void MorvaxDeviceClientImpl::DeviceCalendarSearch(const std::shared_ptr<DeviceCalendarSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceCalendarSearchResponse>("DeviceCalendarSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceGetTimeline(const std::shared_ptr<DeviceGetTimelineRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetTimelineResponse>("DeviceGetTimeline", handler);
}

void MorvaxDeviceClientImpl::DeviceGetRecordingPeriod(const std::shared_ptr<DeviceGetRecordingPeriodRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetRecordingPeriodResponse>("DeviceGetRecordingPeriod", handler);
}

void MorvaxDeviceClientImpl::DeviceGetAllPeriodTimeline(const std::shared_ptr<DeviceGetAllPeriodTimelineRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetAllPeriodTimelineResponse>("DeviceGetAllPeriodTimeline", handler);
}

void MorvaxDeviceClientImpl::DeviceChangeUserPassword(const std::shared_ptr<DeviceChangeUserPasswordRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceChangeUserPassword", handler);
}

void MorvaxDeviceClientImpl::DeviceSnapshot(const std::shared_ptr<DeviceSnapshotRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceSnapshotResponse>("DeviceSnapshot", handler);
}

void MorvaxDeviceClientImpl::DeviceThumbnail(const std::shared_ptr<DeviceThumbnailRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceThumbnailResponse>("DeviceThumbnail", handler);
}

void MorvaxDeviceClientImpl::DeviceConfigBackup(const std::shared_ptr<DeviceConfigBackupRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceConfigBackup", handler);
}

void MorvaxDeviceClientImpl::DeviceConfigRestore(const std::shared_ptr<DeviceConfigRestoreRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceConfigRestore", handler);
}

void MorvaxDeviceClientImpl::DeviceFirmwareUpdate(const std::shared_ptr<DeviceFirmwareUpdateRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceFirmwareUpdateResponse>("DeviceFirmwareUpdate", handler);
}

void MorvaxDeviceClientImpl::DeviceChannelFirmwareUpdate(const std::shared_ptr<DeviceChannelFirmwareUpdateRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceChannelFirmwareUpdateResponse>("DeviceChannelFirmwareUpdate", handler);
}

void MorvaxDeviceClientImpl::DevicePTZContinuous(const std::shared_ptr<DevicePTZContinuousRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DevicePTZContinuous", handler);
}

void MorvaxDeviceClientImpl::DevicePTZFocus(const std::shared_ptr<DevicePTZFocusRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DevicePTZFocus", handler);
}

void MorvaxDeviceClientImpl::DeviceGetPreset(const std::shared_ptr<DeviceGetPresetRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetPresetResponse>("DeviceGetPreset", handler);
}

void MorvaxDeviceClientImpl::DevicePTZStopControl(const std::shared_ptr<DevicePTZStopRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DevicePTZStopControl", handler);
}

void MorvaxDeviceClientImpl::DeviceImageFocusMode(const std::shared_ptr<DeviceImageFocusModeRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceImageFocusMode", handler);
}

void MorvaxDeviceClientImpl::DeviceAddPreset(const std::shared_ptr<DeviceAddPresetRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceAddPreset", handler);
}

void MorvaxDeviceClientImpl::DeviceRemovePreset(const std::shared_ptr<DeviceRemovePresetRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceRemovePreset", handler);
}

void MorvaxDeviceClientImpl::DeviceMovePreset(const std::shared_ptr<DeviceMovePresetRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceMovePreset", handler);
}

void MorvaxDeviceClientImpl::DeviceGetSwing(const std::shared_ptr<ChannelRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetSwingResponse>("DeviceGetSwing", handler);
}

void MorvaxDeviceClientImpl::DeviceMoveStopSwing(const std::shared_ptr<DeviceMoveStopSwingRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceMoveStopSwing", handler);
}

void MorvaxDeviceClientImpl::DeviceGetGroup(const std::shared_ptr<ChannelRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetGroupResponse>("DeviceGetGroup", handler);
}

void MorvaxDeviceClientImpl::DeviceMoveGroup(const std::shared_ptr<DeviceMoveGroupRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceMoveGroup", handler);
}

void MorvaxDeviceClientImpl::DeviceStopGroup(const std::shared_ptr<DeviceStopGroupRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceStopGroup", handler);
}

void MorvaxDeviceClientImpl::DeviceGetTour(const std::shared_ptr<ChannelRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetTourResponse>("DeviceGetTour", handler);
}

void MorvaxDeviceClientImpl::DeviceMoveTour(const std::shared_ptr<ChannelRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceMoveTour", handler);
}

void MorvaxDeviceClientImpl::DeviceStopTour(const std::shared_ptr<ChannelRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceStopTour", handler);
}

void MorvaxDeviceClientImpl::DeviceGetTrace(const std::shared_ptr<ChannelRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetTraceResponse>("DeviceGetTrace", handler);
}

void MorvaxDeviceClientImpl::DeviceMoveTrace(const std::shared_ptr<DeviceMoveTraceRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceMoveTrace", handler);
}

void MorvaxDeviceClientImpl::DeviceStopTrace(const std::shared_ptr<DeviceStopTraceRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceStopTrace", handler);
}

void MorvaxDeviceClientImpl::DevicePTZAuxControl(const std::shared_ptr<DevicePTZAuxControlRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DevicePTZAuxControl", handler);
}

void MorvaxDeviceClientImpl::DeviceAreaZoom(const std::shared_ptr<DeviceAreaZoomRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceAreaZoom", handler);
}

void MorvaxDeviceClientImpl::DeviceGetAutoTracking(const std::shared_ptr<ChannelRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetAutoTrackingResponse>("DeviceGetAutoTracking", handler);
}

void MorvaxDeviceClientImpl::DeviceSetAutoTracking(const std::shared_ptr<DeviceSetAutoTrackingRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceSetAutoTracking", handler);
}

void MorvaxDeviceClientImpl::DeviceSetDigitalAutoTracking(const std::shared_ptr<DeviceSetDigitalAutoTrackingRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceSetDigitalAutoTracking", handler);
}

void MorvaxDeviceClientImpl::DeviceSetTargetLockCoodinate(const std::shared_ptr<DeviceSetTargetLockCoordinateRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceSetTargetLockCoodinate", handler);
}

void MorvaxDeviceClientImpl::DeviceGetDefog(const std::shared_ptr<ChannelRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetDefogResponse>("DeviceGetDefog", handler);
}

void MorvaxDeviceClientImpl::DeviceSetDefog(const std::shared_ptr<DeviceSetDefogRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceSetDefog", handler);
}

void MorvaxDeviceClientImpl::DeviceSetAlarmOutput(const std::shared_ptr<DeviceSetAlarmOutputRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceSetAlarmOutput", handler);
}

void MorvaxDeviceClientImpl::DeviceMetaAttributeSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceMetaAttributeSearchResponse>("DeviceMetaAttributeSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceOcrSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceMetaAttributeSearchResponse>("DeviceOcrSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceUrlSnapShot(const std::shared_ptr<DeviceUrlSnapShotRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceUrlSnapShotResponse>("DeviceUrlSnapShot", handler);
}

void MorvaxDeviceClientImpl::DeviceSmartSearch(const std::shared_ptr<DeviceSmartSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceSmartSearchResponse>("DeviceSmartSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceEventSearch(const std::shared_ptr<DeviceEventSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceEventSearchResponse>("DeviceEventSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceTextSearch(const std::shared_ptr<DeviceTextSearchRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceTextSearchResultResponse>("DeviceTextSearch", handler);
}

void MorvaxDeviceClientImpl::DeviceTextPosConf(const std::shared_ptr<DeviceTextPosConfRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceTextPosConfResponse>("DeviceTextPosConf", handler);
}

void MorvaxDeviceClientImpl::DeviceStorageInfo(const std::shared_ptr<DeviceStorageInfoRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceStorageInfoResponse>("DeviceStorageInfo", handler);
}

void MorvaxDeviceClientImpl::DeviceGetPasswordExpiry(const std::shared_ptr<DeviceRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetPasswordExpiryResponse>("DeviceGetPasswordExpiry", handler);
}

void MorvaxDeviceClientImpl::DeviceExtendPasswordExpiration(const std::shared_ptr<DeviceRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceExtendPasswordExpiration", handler);
}

void MorvaxDeviceClientImpl::DeviceAddBookmark(const std::shared_ptr<DeviceAddBookmarkRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceAddBookmarkResponse>("DeviceAddBookmark", handler);
}

void MorvaxDeviceClientImpl::DeviceUpdateBookmark(const std::shared_ptr<DeviceUpdateBookmarkRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceUpdateBookmark", handler);
}

void MorvaxDeviceClientImpl::DeviceRemoveBookmark(const std::shared_ptr<DeviceRemoveBookmarkRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceRemoveBookmark", handler);
}

void MorvaxDeviceClientImpl::DeviceGetAllBookmark(const std::shared_ptr<DeviceGetAllBookmarkRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceGetAllBookmarkResponse>("DeviceGetAllBookmark", handler);
}

void MorvaxDeviceClientImpl::DeviceNameInfo(const std::shared_ptr<DeviceNameRequest>&, const ResponseHandler& handler)
{
    answerNotBuilt<DeviceNameResponse>("DeviceNameInfo", handler);
}

void MorvaxDeviceClientImpl::DeviceSearchCancel(const std::shared_ptr<DeviceRequestBase>&, const ResponseHandler& handler)
{
    answerNotBuilt<ResponseBase>("DeviceSearchCancel", handler);
}

} // namespace Corvane::Device
