// The EVENT and ACTION documents of stored event rules: any text must read
// without crashing, and a rule read from it must write and read back the
// same.

#include <database/EventRuleTable.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane::Core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    EventRule rule;
    EventRuleTable::ReadEventDocument(text, rule);
    EventRuleTable::ReadActionDocument(text, rule);

    const std::string event = EventRuleTable::WriteEventDocument(rule);
    const std::string action = EventRuleTable::WriteActionDocument(rule);
    EventRule again;
    EventRuleTable::ReadEventDocument(event, again);
    EventRuleTable::ReadActionDocument(action, again);
    if (EventRuleTable::WriteEventDocument(again) != event || EventRuleTable::WriteActionDocument(again) != action)
        std::abort();
    return 0;
}
