#pragma once

#include <ResponseBase.h>

#include <map>
#include <string>
#include <vector>

namespace Corvane::Device {

struct DeviceGetPresetResponse : ResponseBase
{
    int maxPreset = 0;                         // presets the channel can hold
    std::map<unsigned int, std::string> presets; // number -> name
};

// Preset numbers of each swing mode; 0 when the camera reported none.
struct DeviceGetSwingResponse : ResponseBase
{
    int panStartPreset = 0;
    int panEndPreset = 0;
    int tiltStartPreset = 0;
    int tiltEndPreset = 0;
    int panTiltStartPreset = 0;
    int panTiltEndPreset = 0;
};

struct DeviceGetGroupResponse : ResponseBase
{
    std::map<int, std::vector<int>> groupPresets; // group -> presets in sequence order
};

struct DeviceGetTourResponse : ResponseBase
{
    std::vector<int> tourGroups; // in reply order
};

struct DeviceGetTraceResponse : ResponseBase
{
    std::vector<int> traces; // in reply order
};

struct DeviceGetAutoTrackingResponse : ResponseBase
{
    bool enable = false;
};

struct DeviceGetDefogResponse : ResponseBase
{
    int defogMode = 0; // 0 off, 1 automatic, 2 manual
    int defogLevel = 0;
};

} // namespace Corvane::Device
