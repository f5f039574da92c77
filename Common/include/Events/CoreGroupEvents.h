/*
 * Lets receivers keep their copy of the groups in step: a group is saved whole or removed by id,
 * and the mapping events change what it contains without sending the group again. The structs hold
 * data only; nothing here checks that a named group exists.
 */
#pragma once

// Core events about resource groups and what is mapped into them.

#include "Events/EventBase.h"
#include "Records/Group.h"
#include "Records/GroupMapping.h"

#include <string>
#include <vector>

namespace Corvane::Core {

struct SaveGroupEvent : EventBase {
    std::string EventTypeName() const override { return "SaveGroupEvent"; }
    int EventTypeId() const override { return 10030; }

    Group group;
};

struct RemoveGroupsEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveGroupsEvent"; }
    int EventTypeId() const override { return 10031; }

    std::vector<std::string> groupIDs;
};

struct AddGroupMappingEvent : EventBase {
    std::string EventTypeName() const override { return "AddGroupMappingEvent"; }
    int EventTypeId() const override { return 10032; }

    std::string groupID;
    // Whole records here, while removing and moving need just item ids.
    std::vector<GroupMapping> mappings;
};

struct RemoveGroupMappingEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveGroupMappingEvent"; }
    int EventTypeId() const override { return 10033; }

    std::string groupID;
    std::vector<std::string> itemIDs;
};

// A move is one event with both group ids, not a remove followed by an add.
struct UpdateGroupMappingEvent : EventBase {
    std::string EventTypeName() const override { return "UpdateGroupMappingEvent"; }
    int EventTypeId() const override { return 10034; }

    std::string sourceGroupID;
    std::string targetGroupID;
    std::vector<std::string> itemIDs;
};

} // namespace Corvane::Core
