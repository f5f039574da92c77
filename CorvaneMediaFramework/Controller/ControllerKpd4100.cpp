#include "Controller/ControllerKpd4100.h"

#include <algorithm>
#include <cstdlib>

namespace Corvane::Media {

namespace {

int AboveDeadZone(int value, int deadZone)
{
    return std::abs(value) > deadZone ? value : 0;
}

// The action of a single-bit value of byte 6, counted from the first of
// the mode's eight; None for no bit or several.
ControllerKpd4100::ControllerButtonAction GroupAAction(std::uint8_t bits, ControllerKpd4100::ControllerButtonAction first)
{
    for (int bit = 0; bit < 8; ++bit) {
        if (bits == (1u << bit))
            return static_cast<ControllerKpd4100::ControllerButtonAction>(first + bit);
    }
    return ControllerKpd4100::None;
}

} // namespace

ControllerKpd4100::ControllerKpd4100(QObject* parent)
    : ControllerModel(parent)
{
}

ControllerKpd4100::~ControllerKpd4100() = default;

int ControllerKpd4100::axisValue(std::uint8_t low, std::uint8_t high)
{
    // The keyboard counts 255 positions a high-byte step, not 256.
    const int raw = (int(high) - kCentreHigh) * 255 + int(low) - kCentreLow;
    return raw * 100 / 1020;
}

bool ControllerKpd4100::parseReport(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes || length < kReportLength)
        return false;
    ControllerReport report{};
    std::copy_n(bytes, std::min(length, report.size()), report.begin());
    parseReport(report);
    return true;
}

void ControllerKpd4100::parseReport(const ControllerReport& report)
{
    parseAxes(report);
    parseButtons(report);
}

void ControllerKpd4100::parseAxes(const ControllerReport& report)
{
    m_axesChanged = false;
    m_pan = AboveDeadZone(axisValue(report[0], report[1]), m_panDeadZone);
    m_tilt = -AboveDeadZone(axisValue(report[2], report[3]), m_tiltDeadZone);
    m_zoom = AboveDeadZone(axisValue(report[4], report[5]) * 2, m_zoomDeadZone);
    // One all-zero report still goes out after a movement, so the camera
    // stops.
    m_axesChanged = m_pan != 0 || m_tilt != 0 || m_zoom != 0 || m_lastPan != 0 || m_lastTilt != 0 || m_lastZoom != 0;
    m_lastPan = m_pan;
    m_lastTilt = m_tilt;
    m_lastZoom = m_zoom;
}

void ControllerKpd4100::parseButtons(const ControllerReport& report)
{
    m_buttonChanged = false;
    const bool ptz = mode() == PtzMode;
    const std::uint8_t groupA = report[6];
    const std::uint8_t groupB = report[7];
    if (groupA != 0) {
        m_buttonChanged = true;
        const ControllerButtonAction action = GroupAAction(groupA, ptz ? DoPreset1 : MoveLayoutTab1);
        if (action != None)
            m_action = action;
    }
    // Group B is read after group A and wins.
    if (groupB != 0) {
        m_buttonChanged = true;
        switch (groupB) {
        case 0x01: m_action = SetPtzMode; break;
        case 0x02: m_action = SetScreenMode; break;
        case 0x04: m_action = ptz ? SwitchSingleChannelMode : MoveLeftWindow; break;
        case 0x08: m_action = ptz ? SwitchMultiChannelMode : MoveRightWindow; break;
        default: break;
        }
    }
}

} // namespace Corvane::Media
