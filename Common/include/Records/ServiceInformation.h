#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// The installation's service row (T_SERVICE). Field order differs from the
// column order (TYPE is the second column).
struct ServiceInformation
{
    std::string serviceID;
    std::string version;
    std::int32_t type = 0;
    std::string osPlatform;
    std::string osVersion;
};

} // namespace Corvane::Core
