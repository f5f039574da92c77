#pragma once

// Core events about event rules, schedules and the e-mail settings, and the
// e-mail action's own event.

#include "Events/EventBase.h"
#include "Records/EventEmail.h"
#include "Records/EventRule.h"
#include "Records/EventRuleItemRecord.h"
#include "Records/EventSchedule.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Corvane::Core {

struct SaveEventRuleEvent : EventBase {
    std::string EventTypeName() const override { return "SaveEventRuleEvent"; }
    int EventTypeId() const override { return 10016; }

    EventRule eventRule;
};

struct RemoveEventRulesEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveEventRulesEvent"; }
    int EventTypeId() const override { return 10017; }

    std::vector<std::string> eventRuleIDs;
    std::vector<std::string> reserved; // kept for the receivers' shape; always empty
};

struct SaveEventScheduleEvent : EventBase {
    std::string EventTypeName() const override { return "SaveEventScheduleEvent"; }
    int EventTypeId() const override { return 10018; }

    EventSchedule eventSchedule;
};

struct RemoveEventSchedulesEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveEventSchedulesEvent"; }
    int EventTypeId() const override { return 10019; }

    std::vector<std::string> eventScheduleIDs;
};

// Raised by the e-mail action of a rule; the items name the users to mail.
struct EmailEvent : EventBase {
    std::string EventTypeName() const override { return "EmailEventType"; }
    int EventTypeId() const override { return 10020; }

    std::set<EventRuleItemRecord> items;
};

struct SaveEventEmailEvent : EventBase {
    std::string EventTypeName() const override { return "SaveEventEmailEvent"; }
    int EventTypeId() const override { return 10021; }

    std::shared_ptr<EventEmail> eventEmail;
};

struct RemoveEventEmailEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveEventEmailEvent"; }
    int EventTypeId() const override { return 10022; }
};

} // namespace Corvane::Core
