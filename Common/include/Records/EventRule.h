#pragma once

#include "EventRuleItemRecord.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Corvane::Core {

// Which events, from which sources, start which actions, under which
// schedule (T_EVENT_RULE; triggers and actions are JSON documents there).
struct EventRule
{
    using ItemSet = std::set<EventRuleItemRecord>;

    // One trigger.
    struct Event
    {
        std::string type; // trigger category or event type name
        bool isAllItem = false; // any source matches
        ItemSet items;
    };

    struct AlertAlarmAction
    {
        bool useAction = false;
        std::int64_t intervalSeconds = 0;
        ItemSet items;
    };

    struct AlarmOutputAction
    {
        bool useAction = false;
        std::int64_t intervalSeconds = 0;
        ItemSet items;
    };

    struct LayoutChangeAction
    {
        bool useAction = false;
        std::int64_t intervalSeconds = 0;
        std::string layoutID;
        ItemSet items;
    };

    struct EmailAction
    {
        bool useAction = false;
        std::int64_t intervalSeconds = 0;
        ItemSet items;
    };

    std::string eventRuleID;
    std::string name;
    bool isEnabled = false;
    std::string scheduleID; // an EventSchedule
    std::vector<Event> events;
    std::int64_t waitingTime = 0; // seconds
    AlertAlarmAction alertAlarmAction;
    AlarmOutputAction alarmOutputAction;
    LayoutChangeAction layoutChangeAction;
    EmailAction emailAction;
};

// Name under which the rule engine refers to a trigger.
using EventRuleTrigger = EventRule::Event;

} // namespace Corvane::Core
