#pragma once

#include <string>
#include <vector>

namespace Corvane::Core {

// One text/POS source configured on a recorder.
struct DeviceTextPos
{
    std::string deviceID;
    std::string posID;   // identifier in the POS configuration keys
    std::string posName; // "DeviceName"
    bool enable = false; // "Enable" is exactly "True"
    std::string encodingType;
    std::vector<std::string> channelIDs; // left empty by the device client
};

} // namespace Corvane::Core
