#pragma once

#include "LayoutItem.h"

#include <cstdint>
#include <list>
#include <string>

namespace Corvane::Core {

// A user's video wall page (T_LAYOUT).
struct Layout
{
    std::string layoutID;
    // The owner: the USER_ID of the user the layout belongs to.
    std::string userName;
    std::string name;
    bool locked = false;
    float cellWidth = 160.0f;
    float cellHeight = 90.0f;
    float cellSpacing = 0.0f;
    std::int32_t fillMode = 0;
    std::int32_t streamProfile = 0;
    std::list<LayoutItem> items;
};

} // namespace Corvane::Core
