// The USB keyboard's input reports come from a device: any sequence of
// transfers, of any length, must decode without crashing; a transfer
// shorter than a report changes nothing; the same reports in the same mode
// give the same movement and button action; and the values stay within
// what the joystick's bytes can mean.
#include "Controller/ControllerKpd4100.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Corvane::Media::ControllerKpd4100;
using Corvane::Media::ControllerModel;

namespace {

struct Snapshot
{
    bool axesChanged, buttonChanged;
    int pan, tilt, zoom;
    ControllerKpd4100::ControllerButtonAction action;
    bool operator==(const Snapshot& o) const
    {
        return axesChanged == o.axesChanged && buttonChanged == o.buttonChanged && pan == o.pan && tilt == o.tilt
               && zoom == o.zoom && action == o.action;
    }
};

Snapshot Take(const ControllerKpd4100& decoder)
{
    return {decoder.axesChanged(), decoder.buttonChanged(), decoder.pan(),
            decoder.tilt(),        decoder.zoom(),          decoder.action()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ControllerKpd4100 decoder;
    ControllerKpd4100 twin;
    // The most a pair of position bytes can say, with the zoom axis doubled.
    const int most = ControllerKpd4100::axisValue(255, 255) * 2;
    const int least = ControllerKpd4100::axisValue(0, 0) * 2;
    std::size_t at = 0;
    while (at < size) {
        // Each transfer: one byte of length (and mode), then that many bytes.
        const std::uint8_t head = data[at++];
        const std::size_t length = head & 0x0f;
        const auto mode = (head & 0x10) ? ControllerModel::PtzMode : ControllerModel::ScreenMode;
        decoder.setMode(mode);
        twin.setMode(mode);
        const std::size_t available = size - at < length ? size - at : length;
        const Snapshot before = Take(decoder);
        const bool decoded = decoder.parseReport(data + at, available);
        if (decoded != (available >= ControllerKpd4100::kReportLength))
            std::abort();
        if (!decoded && !(Take(decoder) == before))
            std::abort();
        if (twin.parseReport(data + at, available) != decoded || !(Take(twin) == Take(decoder)))
            std::abort();
        const Snapshot now = Take(decoder);
        for (const int value : {now.pan, -now.tilt, now.zoom})
            if (value < least || value > most)
                std::abort();
        if (now.action < ControllerKpd4100::None || now.action > ControllerKpd4100::MoveRightWindow)
            std::abort();
        at += available;
    }
    // No transfer at all, and a null one.
    if (decoder.parseReport(nullptr, 64))
        std::abort();
    return 0;
}
