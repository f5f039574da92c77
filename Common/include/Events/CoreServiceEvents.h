#pragma once

// Core events about the service as a whole and those raised by the actions
// of event rules.

#include "Events/EventBase.h"
#include "Records/EventLog.h"

#include <cstdint>
#include <string>

namespace Corvane::Core {

struct RestoreServiceEvent : EventBase {
    std::string EventTypeName() const override { return "RestoreServiceEvent"; }
    int EventTypeId() const override { return 10025; }
};

struct ResetServiceEvent : EventBase {
    std::string EventTypeName() const override { return "ResetServiceEvent"; }
    int EventTypeId() const override { return 10026; }
};

// The core raises these two with `value` 0 and the record that caused them;
// serviceUtcTimeMsec is copied from the record.
struct ShowSystemAlarmPanelEvent : EventBase {
    std::string EventTypeName() const override { return "ShowSystemAlarmPanelEventType"; }
    int EventTypeId() const override { return 10027; }

    std::int32_t value = 0;
    EventLog eventLog;
};

struct ShowEventPanelEvent : EventBase {
    std::string EventTypeName() const override { return "ShowEventPanelEventType"; }
    int EventTypeId() const override { return 10028; }

    std::int32_t value = 0;
    EventLog eventLog;
};

struct OpenLayoutEvent : EventBase {
    std::string EventTypeName() const override { return "OpenLayoutEventType"; }
    int EventTypeId() const override { return 10029; }

    std::string layoutID;
};

// Raised by the alert-alarm action of a rule; serviceUtcTimeMsec stays 0.
struct PriorityAlarmEvent : EventBase {
    std::string EventTypeName() const override { return "PriorityAlarmEventType"; }
    int EventTypeId() const override { return 10039; }

    std::int32_t alarmDurationSeconds = 0;
    std::string ruleName;
    std::int64_t utcTimeMsec = 0;
    std::int64_t deviceUtcTimeMsec = 0;
    std::string deviceID;
    std::string channelID;
};

} // namespace Corvane::Core
