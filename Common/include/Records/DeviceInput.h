#pragma once

#include <string>

namespace Corvane::Core {

// An alarm input of the device itself.
struct DeviceInput
{
    std::string deviceID;
    std::string deviceInputID;
};

} // namespace Corvane::Core
