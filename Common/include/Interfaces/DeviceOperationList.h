#pragma once

#include <Requests/DeviceRequests.h>
#include <Responses/DeviceResponses.h>

// The device operations in slot order, one X(operation, request type,
// answer type) per operation. The answer type is what a caller converts a
// reply to once its error code is known; operations without data answer a
// plain ResponseBase. Used wherever code has to cover every operation (the
// null device client, tests) so that none is forgotten.
// Note: DeviceTryConnectingZ4DDNS takes a bare RequestBase because the core's
// partner-DDNS retry calls it without a device id; callers with a
// DeviceRequestBase pass it unchanged.
#define CORVANE_DEVICE_OPERATIONS(X) \
    X(DeviceConnect, DeviceConnectRequest, DeviceConnectResponse) \
    X(DeviceDisconnect, DeviceDisconnectRequest, ResponseBase) \
    X(DeviceMediaOpen, DeviceMediaOpenRequest, ResponseBase) \
    X(DeviceMediaClose, DeviceMediaCloseRequest, ResponseBase) \
    X(DeviceMediaControl, DeviceMediaControlRequest, ResponseBase) \
    X(DeviceTalk, DeviceTalkRequest, ResponseBase) \
    X(DeviceSendTalkData, DeviceSendTalkDataRequest, ResponseBase) \
    X(DeviceGetOverlappedId, DeviceGetOverlappedIdRequest, DeviceGetOverlappedIdResponse) \
    X(DeviceCalendarSearch, DeviceCalendarSearchRequest, DeviceCalendarSearchResponse) \
    X(DeviceGetTimeline, DeviceGetTimelineRequest, DeviceGetTimelineResponse) \
    X(DeviceGetRecordingPeriod, DeviceGetRecordingPeriodRequest, DeviceGetRecordingPeriodResponse) \
    X(DeviceGetAllPeriodTimeline, DeviceGetAllPeriodTimelineRequest, DeviceGetAllPeriodTimelineResponse) \
    X(DeviceChangeUserPassword, DeviceChangeUserPasswordRequest, ResponseBase) \
    X(DeviceSnapshot, DeviceSnapshotRequest, DeviceSnapshotResponse) \
    X(DeviceThumbnail, DeviceThumbnailRequest, DeviceThumbnailResponse) \
    X(DeviceConfigBackup, DeviceConfigBackupRequest, DeviceConfigBackupResponse) \
    X(DeviceConfigRestore, DeviceConfigRestoreRequest, ResponseBase) \
    X(DeviceFirmwareUpdate, DeviceFirmwareUpdateRequest, DeviceFirmwareUpdateResponse) \
    X(DeviceChannelFirmwareUpdate, DeviceChannelFirmwareUpdateRequest, DeviceChannelFirmwareUpdateResponse) \
    X(DevicePTZContinuous, DevicePTZContinuousRequest, ResponseBase) \
    X(DevicePTZFocus, DevicePTZFocusRequest, ResponseBase) \
    X(DeviceGetPreset, DeviceGetPresetRequest, DeviceGetPresetResponse) \
    X(DevicePTZStopControl, DevicePTZStopRequest, ResponseBase) \
    X(DeviceImageFocusMode, DeviceImageFocusModeRequest, ResponseBase) \
    X(DeviceAddPreset, DeviceAddPresetRequest, ResponseBase) \
    X(DeviceRemovePreset, DeviceRemovePresetRequest, ResponseBase) \
    X(DeviceMovePreset, DeviceMovePresetRequest, ResponseBase) \
    X(DeviceGetSwing, ChannelRequestBase, DeviceGetSwingResponse) \
    X(DeviceMoveStopSwing, DeviceMoveStopSwingRequest, ResponseBase) \
    X(DeviceGetGroup, ChannelRequestBase, DeviceGetGroupResponse) \
    X(DeviceMoveGroup, DeviceMoveGroupRequest, ResponseBase) \
    X(DeviceStopGroup, DeviceStopGroupRequest, ResponseBase) \
    X(DeviceGetTour, ChannelRequestBase, DeviceGetTourResponse) \
    X(DeviceMoveTour, ChannelRequestBase, ResponseBase) \
    X(DeviceStopTour, ChannelRequestBase, ResponseBase) \
    X(DeviceGetTrace, ChannelRequestBase, DeviceGetTraceResponse) \
    X(DeviceMoveTrace, DeviceMoveTraceRequest, ResponseBase) \
    X(DeviceStopTrace, DeviceStopTraceRequest, ResponseBase) \
    X(DevicePTZAuxControl, DevicePTZAuxControlRequest, ResponseBase) \
    X(DeviceAreaZoom, DeviceAreaZoomRequest, ResponseBase) \
    X(DeviceGetAutoTracking, ChannelRequestBase, DeviceGetAutoTrackingResponse) \
    X(DeviceSetAutoTracking, DeviceSetAutoTrackingRequest, ResponseBase) \
    X(DeviceSetDigitalAutoTracking, DeviceSetDigitalAutoTrackingRequest, ResponseBase) \
    X(DeviceSetTargetLockCoodinate, DeviceSetTargetLockCoordinateRequest, ResponseBase) \
    X(DeviceGetDefog, ChannelRequestBase, DeviceGetDefogResponse) \
    X(DeviceSetDefog, DeviceSetDefogRequest, ResponseBase) \
    X(DeviceSetAlarmOutput, DeviceSetAlarmOutputRequest, ResponseBase) \
    X(DeviceMetaAttributeSearch, DeviceMetaAttributeSearchRequest, DeviceMetaAttributeSearchResponse) \
    X(DeviceAiSearchCancel, DeviceRequestBase, ResponseBase) \
    X(DeviceOcrSearch, DeviceMetaAttributeSearchRequest, DeviceMetaAttributeSearchResponse) \
    X(DeviceUrlSnapShot, DeviceUrlSnapShotRequest, DeviceUrlSnapShotResponse) \
    X(DeviceSmartSearch, DeviceSmartSearchRequest, DeviceSmartSearchResponse) \
    X(DeviceSmartSearchCancel, DeviceRequestBase, ResponseBase) \
    X(DeviceEventSearch, DeviceEventSearchRequest, DeviceEventSearchResponse) \
    X(DeviceTextSearch, DeviceTextSearchRequest, DeviceTextSearchResultResponse) \
    X(DeviceTextPosConf, DeviceTextPosConfRequest, DeviceTextPosConfResponse) \
    X(DeviceStorageInfo, DeviceStorageInfoRequest, DeviceStorageInfoResponse) \
    X(DeviceGetPasswordExpiry, DeviceRequestBase, DeviceGetPasswordExpiryResponse) \
    X(DeviceExtendPasswordExpiration, DeviceRequestBase, ResponseBase) \
    X(DeviceTryConnectingZ4DDNS, RequestBase, ResponseBase) \
    X(DeviceAddBookmark, DeviceAddBookmarkRequest, DeviceAddBookmarkResponse) \
    X(DeviceUpdateBookmark, DeviceUpdateBookmarkRequest, ResponseBase) \
    X(DeviceRemoveBookmark, DeviceRemoveBookmarkRequest, ResponseBase) \
    X(DeviceGetAllBookmark, DeviceGetAllBookmarkRequest, DeviceGetAllBookmarkResponse) \
    X(DeviceNameInfo, DeviceNameRequest, DeviceNameResponse)
