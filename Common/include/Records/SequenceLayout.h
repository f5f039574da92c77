#pragma once

#include "SequenceLayoutItem.h"

#include <list>
#include <string>

namespace Corvane::Core {

// A named list of layouts shown in turn (T_SEQUENCE).
struct SequenceLayout
{
    std::string sequenceID;
    // The owner: the USER_ID of the user whose sequence it is (stored in the
    // column USERNAME).
    std::string userName;
    std::string name;
    bool settingsManual = false;
    std::list<SequenceLayoutItem> items;
};

} // namespace Corvane::Core
