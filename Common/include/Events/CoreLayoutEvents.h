/*
 * Gives layouts, sequences and web pages the same pair of events: a save with one whole record and
 * a remove with a list of ids. There is no separate add event, so the type alone does not tell a
 * receiver whether a saved record is new. SaveLayoutsEvent stands apart, as it delivers several
 * layouts at once.
 */
#pragma once

// Core events about layouts, sequences and web pages.

#include "Events/EventBase.h"
#include "Records/Layout.h"
#include "Records/SequenceLayout.h"
#include "Records/Webpage.h"

#include <map>
#include <string>
#include <vector>

namespace Corvane::Core {

struct SaveLayoutEvent : EventBase {
    std::string EventTypeName() const override { return "SaveLayoutEvent"; }
    int EventTypeId() const override { return 10006; }

    Layout layout;
};

struct RemoveLayoutsEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveLayoutsEvent"; }
    int EventTypeId() const override { return 10007; }

    std::vector<std::string> layoutIDs;
};

struct SaveSequenceLayoutEvent : EventBase {
    std::string EventTypeName() const override { return "SaveSequenceLayoutEvent"; }
    int EventTypeId() const override { return 10008; }

    SequenceLayout sequenceLayout;
};

struct RemoveSequenceLayoutsEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveSequenceLayoutsEvent"; }
    int EventTypeId() const override { return 10009; }

    std::vector<std::string> sequenceLayoutIDs;
};

struct SaveWebpageEvent : EventBase {
    std::string EventTypeName() const override { return "SaveWebpageEvent"; }
    int EventTypeId() const override { return 10010; }

    Webpage webpage;
};

struct RemoveWebpagesEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveWebpagesEvent"; }
    int EventTypeId() const override { return 10011; }

    std::vector<std::string> webpageIDs;
};

// Layouts whose items changed because a channel or web page they show changed
// or went away.
struct SaveLayoutsEvent : EventBase {
    std::string EventTypeName() const override { return "SaveLayoutsEvent"; }
    // Outside the run 10006-10011 of the other events in this header, so a range test on ids would
    // miss it.
    int EventTypeId() const override { return 10038; }

    // Sorted by id text, with each layout at most once.
    std::map<std::string, Layout> layouts; // by layout id
};

} // namespace Corvane::Core
