#pragma once

#include "GroupMapping.h"

#include <map>
#include <string>

namespace Corvane::Core {

// A folder of the resource tree (T_GROUP).
struct Group
{
    std::string groupID;
    std::string name;
    std::string parentGroupID;
    // mapped id -> mapping; the channels and web pages directly in the group
    std::map<std::string, GroupMapping> mappings;
};

} // namespace Corvane::Core
