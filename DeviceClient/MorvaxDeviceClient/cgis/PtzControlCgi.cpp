#include "cgis/PtzControlCgi.h"

#include "cgis/CgiUri.h"

#include <cmath>

namespace Corvane::Device {

namespace {

constexpr double PanTiltSteps = 6.0;
constexpr double ZoomSteps = 4.0;

} // namespace

// ---- continuous ------------------------------------------------------------------------------

PTZControlContinuous::PTZControlContinuous(std::string logPrefix,
                                           std::shared_ptr<const DevicePTZContinuousRequest> request,
                                           bool normalizedSpeed)
    : ChannelControlCommand(std::move(logPrefix), std::move(request))
    , m_normalizedSpeed(normalizedSpeed)
{
}

int PTZControlContinuous::ToDeviceStep(int speed, double steps)
{
    // In this order, in double precision: the devices' step tables were
    // measured against exactly this rounding.
    const double v = (static_cast<double>(speed) + 100.0) * steps / 100.0 - steps;
    return static_cast<int>(v > 0 ? std::ceil(v) : std::floor(v));
}

std::string PTZControlContinuous::RequestUri()
{
    const auto& r = *m_request;
    CgiUri uri("ptzcontrol", "continuous", "control");
    uri.channel(r.channelID);
    int pan = r.pan;
    int tilt = r.tilt;
    int zoom = r.zoom;
    if (m_normalizedSpeed) {
        uri.addBool("NormalizedSpeed", true);
    } else {
        pan = ToDeviceStep(r.pan, PanTiltSteps);
        tilt = ToDeviceStep(r.tilt, PanTiltSteps);
        zoom = ToDeviceStep(r.zoom, ZoomSteps);
    }
    // An axis at rest is left out: the device keeps it still.
    if (pan != 0)
        uri.add("Pan", pan);
    if (tilt != 0)
        uri.add("Tilt", tilt);
    if (zoom != 0)
        uri.add("Zoom", zoom);
    if (r.viewModeType == 1)
        uri.addWord("ViewModeType", "Panorama");
    else if (r.viewModeType == 2)
        uri.addWord("ViewModeType", "DoublePanorama");
    else if (r.viewModeType == 0 && r.subViewIndex != 0)
        uri.add("SubViewIndex", r.subViewIndex);
    return uri.str();
}

// ---- focus, stop, aux --------------------------------------------------------------------------

std::string PTZControlFocus::RequestUri()
{
    const char* focus = "";
    switch (m_request->focusCommand) {
    case 1:
        focus = "Near";
        break;
    case 2:
        focus = "Far";
        break;
    case 3:
        focus = "Stop";
        break;
    default:
        break; // sent empty: the device answers what it makes of it
    }
    return CgiUri("ptzcontrol", "continuous", "control").channel(m_request->channelID).addWord("Focus", focus).str();
}

std::string PTZControlStopControl::RequestUri()
{
    return CgiUri("ptzcontrol", "stop", "control").channel(m_request->channelID).addWord("OperationType", "All").str();
}

std::string PTZControlAux::RequestUri()
{
    return CgiUri("ptzcontrol", "aux", "control").channel(m_request->channelID).addText("Command", m_request->command).str();
}

// ---- presets -----------------------------------------------------------------------------------

std::string PTZControlPresetMove::RequestUri()
{
    CgiUri uri("ptzcontrol", "preset", "control");
    uri.channel(m_request->channelID).addUnsigned("Preset", m_request->presetNumber);
    if (m_request->subViewIndex != 0)
        uri.add("SubViewIndex", m_request->subViewIndex);
    return uri.str();
}

// ---- swing, group, tour, trace -----------------------------------------------------------------

PTZControlMoveStopSwing::PTZControlMoveStopSwing(std::string logPrefix,
                                                 std::shared_ptr<const DeviceMoveStopSwingRequest> request)
    : ChannelControlCommand(std::move(logPrefix), std::move(request))
    , m_modeNames{{0, "Pan"}, {1, "Tilt"}, {2, "PanTilt"}, {3, "Stop"}}
{
}

std::string PTZControlMoveStopSwing::RequestUri()
{
    const auto mode = m_modeNames.find(m_request->swingAction);
    return CgiUri("ptzcontrol", "swing", "control")
        .channel(m_request->channelID)
        .addWord("Mode", mode == m_modeNames.end() ? std::string() : mode->second)
        .str();
}

std::string PTZControlMoveGroup::RequestUri()
{
    return CgiUri("ptzcontrol", "group", "control")
        .channel(m_request->channelID)
        .add("Group", m_request->groupNumber)
        .addWord("Mode", "Start")
        .str();
}

std::string PTZControlStopGroup::RequestUri()
{
    return CgiUri("ptzcontrol", "group", "control")
        .channel(m_request->channelID)
        .add("Group", m_request->groupNumber)
        .addWord("Mode", "Stop")
        .str();
}

std::string PTZControlMoveTour::RequestUri()
{
    return CgiUri("ptzcontrol", "tour", "control").channel(m_request->channelID).add("Tour", 1).addWord("Mode", "Start").str();
}

std::string PTZControlStopTour::RequestUri()
{
    return CgiUri("ptzcontrol", "tour", "control").channel(m_request->channelID).add("Tour", 1).addWord("Mode", "Stop").str();
}

std::string PTZControlMoveTrace::RequestUri()
{
    return CgiUri("ptzcontrol", "trace", "control")
        .channel(m_request->channelID)
        .add("Trace", m_request->traceNumber)
        .addWord("Mode", "Start")
        .str();
}

std::string PTZControlStopTrace::RequestUri()
{
    return CgiUri("ptzcontrol", "trace", "control")
        .channel(m_request->channelID)
        .add("Trace", m_request->traceNumber)
        .addWord("Mode", "Stop")
        .str();
}

// ---- area zoom, digital auto tracking ----------------------------------------------------------

PTZControlAreaZoomControl::PTZControlAreaZoomControl(std::string logPrefix,
                                                     std::shared_ptr<const DeviceAreaZoomRequest> request,
                                                     bool profileSupported)
    : ChannelControlCommand(std::move(logPrefix), std::move(request))
    , m_profileSupported(profileSupported)
{
}

std::string PTZControlAreaZoomControl::RequestUri()
{
    const auto& r = *m_request;
    // Corners and tile go out unchanged: the caller chose their frame.
    CgiUri uri("ptzcontrol", "areazoom", "control");
    uri.channel(r.channelID)
        .addWord("Type", "ZoomIn")
        .add("X1", r.x1)
        .add("Y1", r.y1)
        .add("X2", r.x2)
        .add("Y2", r.y2)
        .add("TileWidth", r.tileWidth)
        .add("TileHeight", r.tileHeight);
    if (m_profileSupported && r.profile > 0)
        uri.add("Profile", r.profile);
    return uri.str();
}

PTZControlDigitalAutoTrackingControl::PTZControlDigitalAutoTrackingControl(
    std::string logPrefix, std::shared_ptr<const DeviceSetDigitalAutoTrackingRequest> request, bool profileSupported)
    : ChannelControlCommand(std::move(logPrefix), std::move(request))
    , m_profileSupported(profileSupported)
{
}

std::string PTZControlDigitalAutoTrackingControl::RequestUri()
{
    CgiUri uri("ptzcontrol", "digitalautotracking", "control");
    uri.channel(m_request->channelID);
    if (m_profileSupported)
        uri.add("Profile", m_request->profile);
    uri.addWord("Mode", m_request->start ? "Start" : "Stop");
    return uri.str();
}

} // namespace Corvane::Device
