#pragma once

#include <QObject>

#include <array>
#include <cstdint>

namespace Corvane::Media {

// One input report of a USB PTZ keyboard: 32 bytes are read, the decoders
// look at the first 8.
using ControllerReport = std::array<std::uint8_t, 32>;

// The decoder interface of a USB PTZ keyboard: a report goes in through
// parseReport, which a keyboard's decoder splits into its axes and its
// buttons. This base decodes nothing.
class ControllerModel : public QObject
{
    Q_OBJECT
public:
    enum ControllerMode
    {
        ScreenMode = 0,
        PtzMode = 1,
    };
    Q_ENUM(ControllerMode)

    explicit ControllerModel(QObject* parent = nullptr);
    ~ControllerModel() override;

    virtual void parseReport(const ControllerReport& report);
    virtual void parseAxes(const ControllerReport& report);
    virtual void parseButtons(const ControllerReport& report);
};

} // namespace Corvane::Media
