#pragma once

// ptzcontrol.cgi: pan/tilt/zoom and focus movement, stop, auxiliary
// commands, preset moves, swing/group/tour/trace start and stop, area zoom
// and digital auto tracking. Every command is a control command (the reply
// is not read); capability flags are copied in at construction.

#include "cgis/ChannelControlCommand.h"

#include <Requests/DevicePtzRequests.h>
#include <RequestBase.h>

#include <map>
#include <string>

namespace Corvane::Device {

class PTZControlContinuous : public ChannelControlCommand<DevicePTZContinuousRequest>
{
public:
    PTZControlContinuous(std::string logPrefix, std::shared_ptr<const DevicePTZContinuousRequest> request,
                         bool normalizedSpeed);
    std::string RequestUri() override;

    // A speed of the -100..100 scale on the device's step scale of
    // -steps..steps: v = (speed + 100) * steps / 100 - steps, rounded away
    // from 0, so any non-zero speed moves at least one step.
    static int ToDeviceStep(int speed, double steps);

private:
    bool m_normalizedSpeed;
};

class PTZControlFocus : public ChannelControlCommand<DevicePTZFocusRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZControlStopControl : public ChannelControlCommand<DevicePTZStopRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZControlAux : public ChannelControlCommand<DevicePTZAuxControlRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZControlPresetMove : public ChannelControlCommand<DeviceMovePresetRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZControlMoveStopSwing : public ChannelControlCommand<DeviceMoveStopSwingRequest>
{
public:
    PTZControlMoveStopSwing(std::string logPrefix, std::shared_ptr<const DeviceMoveStopSwingRequest> request);
    std::string RequestUri() override;

private:
    std::map<int, std::string> m_modeNames; // swingAction -> Mode
};

class PTZControlMoveGroup : public ChannelControlCommand<DeviceMoveGroupRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZControlStopGroup : public ChannelControlCommand<DeviceStopGroupRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

// The cameras keep one tour; the request names none.
class PTZControlMoveTour : public ChannelControlCommand<ChannelRequestBase>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZControlStopTour : public ChannelControlCommand<ChannelRequestBase>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZControlMoveTrace : public ChannelControlCommand<DeviceMoveTraceRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZControlStopTrace : public ChannelControlCommand<DeviceStopTraceRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class PTZControlAreaZoomControl : public ChannelControlCommand<DeviceAreaZoomRequest>
{
public:
    PTZControlAreaZoomControl(std::string logPrefix, std::shared_ptr<const DeviceAreaZoomRequest> request,
                              bool profileSupported);
    std::string RequestUri() override;

private:
    bool m_profileSupported;
};

class PTZControlDigitalAutoTrackingControl : public ChannelControlCommand<DeviceSetDigitalAutoTrackingRequest>
{
public:
    PTZControlDigitalAutoTrackingControl(std::string logPrefix,
                                         std::shared_ptr<const DeviceSetDigitalAutoTrackingRequest> request,
                                         bool profileSupported);
    std::string RequestUri() override;

private:
    bool m_profileSupported;
};

} // namespace Corvane::Device
