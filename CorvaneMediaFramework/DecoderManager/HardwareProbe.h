#pragma once

namespace Corvane::Media {

// Which hardware decoding paths this machine has, and the NVIDIA driver
// version. Injected into the decoder manager so that budgets can be tested
// on machines without those devices.
class IHardwareProbe
{
public:
    enum class DriverQuery { NotInitialised, Failed, Ok };

    virtual ~IHardwareProbe() = default;
    // True when a device of that path (DecodeMethod 1, 2 or 3) can be created.
    virtual bool deviceAvailable(int method) = 0;
    // The NVIDIA driver version as a number (52741 for 527.41).
    virtual DriverQuery nvidiaDriverVersion(unsigned& version) = 0;
};

// Probes with FFmpeg's hwdevice API: a device of each type is created with
// no name and no options and freed at once. The NVIDIA driver interface is a
// Windows library; on this platform it reports "not initialised".
class FFmpegHardwareProbe : public IHardwareProbe
{
public:
    bool deviceAvailable(int method) override;
    DriverQuery nvidiaDriverVersion(unsigned& version) override;
};

} // namespace Corvane::Media
