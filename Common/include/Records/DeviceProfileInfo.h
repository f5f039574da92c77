#pragma once

#include "VideoProfileInfo.h"

#include <map>
#include <string>

namespace Corvane::Core {

// The stream profiles of a device: channel id -> alias id -> profile.
struct DeviceProfileInfo
{
    std::string deviceID;
    std::map<std::string, std::map<std::string, VideoProfileInfo>> profiles;
};

} // namespace Corvane::Core
