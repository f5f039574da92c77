#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// One step of a sequence: a layout shown for delayMs.
struct SequenceLayoutItem
{
    std::string sequenceItemID;
    std::string layoutID;
    std::int32_t delayMs = 0;
    std::int32_t order = 0;
};

} // namespace Corvane::Core
