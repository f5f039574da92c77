#pragma once

#include <set>
#include <string>

// The tree index entry of one resource group: its parent and its direct
// sub-groups. An entry may exist for a parent id that has no group record of
// its own; the parent id of the top-level groups (usually the empty text)
// thus lists the top-level groups.
struct GroupRelation
{
    std::string groupID;
    std::string parentGroupID;
    std::set<std::string> subGroups;
};
