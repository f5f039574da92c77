#pragma once

#include <Records/EventRule.h>
#include <ResponseBase.h>

#include <map>
#include <string>

namespace Corvane::Core {

// A copy of the stored event rules, by rule id.
struct GetEventRuleResponse : ResponseBase
{
    std::map<std::string, EventRule> eventRules;
};

} // namespace Corvane::Core
