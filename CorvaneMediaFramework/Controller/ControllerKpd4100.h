#pragma once

#include "Controller/ControllerModel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Corvane::Media {

// Decoder of the KPD-4100 keyboard's input report: a joystick of three axes
// (bytes 0-5, low byte then high byte each) and two groups of buttons
// (bytes 6 and 7, one bit a button).
//
// Threads: the polling thread decodes; the GUI thread writes the keyboard
// mode (through the manager's property) while the polling thread reads it,
// so the mode is atomic. Every other field belongs to the polling thread.
class ControllerKpd4100 : public ControllerModel
{
    Q_OBJECT
public:
    enum ControllerButtonAction
    {
        None = 0,
        SetPtzMode = 1,
        SetScreenMode = 2,
        DoPreset1 = 3,
        DoPreset2 = 4,
        DoPreset3 = 5,
        DoPreset4 = 6,
        DoPreset5 = 7,
        DoPreset6 = 8,
        DoPreset7 = 9,
        DoPreset8 = 10,
        SwitchSingleChannelMode = 11,
        SwitchMultiChannelMode = 12,
        MoveLayoutTab1 = 13,
        MoveLayoutTab2 = 14,
        MoveLayoutTab3 = 15,
        MoveLayoutTab4 = 16,
        MoveLayoutTab5 = 17,
        MoveLayoutTab6 = 18,
        MoveLayoutTab7 = 19,
        MoveLayoutTab8 = 20,
        MoveLeftWindow = 21,
        MoveRightWindow = 22,
    };
    Q_ENUM(ControllerButtonAction)

    // A value counts only when its magnitude is above this.
    static constexpr int kDeadZone = 5;
    // The rest position of every axis: low byte 255, high byte 1.
    static constexpr int kCentreLow = 255;
    static constexpr int kCentreHigh = 1;

    explicit ControllerKpd4100(QObject* parent = nullptr);
    ~ControllerKpd4100() override;

    // The bytes of a report the decoding reads: the axes and both button
    // groups. A transfer that delivered fewer leaves the rest of the buffer
    // at zero, which would read as the joystick pushed to its end.
    static constexpr std::size_t kReportLength = 8;

    // Decodes the first `length` bytes received; false, and nothing
    // changed, when they are fewer than kReportLength. No I/O: the same
    // bytes in the same state give the same result.
    bool parseReport(const std::uint8_t* bytes, std::size_t length);

    void parseReport(const ControllerReport& report) override;
    void parseAxes(const ControllerReport& report) override;
    void parseButtons(const ControllerReport& report) override;

    bool axesChanged() const { return m_axesChanged; }
    bool buttonChanged() const { return m_buttonChanged; }
    int pan() const { return m_pan; }
    int tilt() const { return m_tilt; }
    int zoom() const { return m_zoom; }
    ControllerButtonAction action() const { return m_action; }

    ControllerMode mode() const { return m_mode.load(std::memory_order_relaxed); }
    void setMode(ControllerMode mode) { m_mode.store(mode, std::memory_order_relaxed); }

    // One axis's value from its two position bytes, before the dead zone.
    static int axisValue(std::uint8_t low, std::uint8_t high);

private:
    bool m_axesChanged = false;
    bool m_buttonChanged = false;
    int m_pan = 0;
    int m_tilt = 0;
    int m_zoom = 0;
    ControllerButtonAction m_action = None;
    std::atomic<ControllerMode> m_mode{ScreenMode};
    int m_panDeadZone = kDeadZone;
    int m_tiltDeadZone = kDeadZone;
    int m_zoomDeadZone = kDeadZone;
    int m_lastPan = 0;
    int m_lastTilt = 0;
    int m_lastZoom = 0;
};

} // namespace Corvane::Media
