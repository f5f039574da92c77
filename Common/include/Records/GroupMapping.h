#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// A channel (itemType 0, "<device id>_<channel id>") or a web page
// (itemType 1) placed in a resource group.
struct GroupMapping
{
    std::string channelID;
    std::int32_t itemType = 0;
};

} // namespace Corvane::Core
