#pragma once

#include <RequestBase.h>

#include <string>

namespace Corvane::Device {

struct DevicePTZContinuousRequest : ChannelRequestBase
{
    int pan = 0; // signed speeds -100..100, 0 = no motion on that axis
    int tilt = 0;
    int zoom = 0;
    int viewModeType = 0; // 0 none, 1 panorama, 2 double panorama
    int subViewIndex = 0; // 0 = none
};

struct DevicePTZFocusRequest : ChannelRequestBase
{
    int focusCommand = 0; // 1 near, 2 far, 3 stop
};

struct DevicePTZStopRequest : ChannelRequestBase
{
};

struct DeviceImageFocusModeRequest : ChannelRequestBase
{
    int focusMode = 0; // 1 simple focus, 2 reset, 3 auto focus
};

struct DeviceGetPresetRequest : ChannelRequestBase
{
};

struct DeviceAddPresetRequest : ChannelRequestBase
{
    unsigned int presetNumber = 0;
    std::string presetName; // UTF-8
    int subViewIndex = 0;   // 0 = none
};

struct DeviceRemovePresetRequest : ChannelRequestBase
{
    unsigned int presetNumber = 0;
};

struct DeviceMovePresetRequest : ChannelRequestBase
{
    unsigned int presetNumber = 0;
    int subViewIndex = 0; // 0 = none
};

struct DeviceMoveStopSwingRequest : ChannelRequestBase
{
    int swingAction = 0; // 0 pan, 1 tilt, 2 pan-tilt, 3 stop
};

struct DeviceMoveGroupRequest : ChannelRequestBase
{
    int groupNumber = 0;
};

struct DeviceStopGroupRequest : ChannelRequestBase
{
    int groupNumber = 0;
};

struct DeviceMoveTraceRequest : ChannelRequestBase
{
    int traceNumber = 0;
};

struct DeviceStopTraceRequest : ChannelRequestBase
{
    int traceNumber = 0;
};

struct DevicePTZAuxControlRequest : ChannelRequestBase
{
    std::string command; // the auxiliary command text
};

struct DeviceAreaZoomRequest : ChannelRequestBase
{
    int profile = 0; // video profile number
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int tileWidth = 0; // size of the displayed picture the corners refer to
    int tileHeight = 0;
};

struct DeviceSetAutoTrackingRequest : ChannelRequestBase
{
    bool enable = false;
};

struct DeviceSetDigitalAutoTrackingRequest : ChannelRequestBase
{
    int profile = 0;    // video profile number
    bool start = false; // true start, false stop
};

// The operation keeps its historical name (DeviceSetTargetLockCoodinate); the
// request type is spelled correctly.
struct DeviceSetTargetLockCoordinateRequest : ChannelRequestBase
{
    unsigned int x = 0; // the point in the picture
    unsigned int y = 0;
};

// Defog modes: 0 off, 1 automatic, 2 manual.
struct DeviceSetDefogRequest : ChannelRequestBase
{
    int defogMode = 0;
    int defogLevel = 0;
};

} // namespace Corvane::Device
