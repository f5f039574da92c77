#pragma once

#include "GroupRelation.h"

#include <Records/Group.h>
#include <Records/GroupMapping.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The resource groups of the object cache: the group records with their
// resource entries, the map from resource key to group, and the tree index
// that lets a group's sub-tree be walked without searching every group for
// children. Not thread-safe: the cache runs every call under its own lock.
//
// The core's data is meant to be a tree, but nothing forces it to be one, so
// every walk keeps a visited set and a cycle in the parent ids ends the walk
// instead of looping.
class QCoreServiceDatabaseGroupIndex
{
public:
    using GroupMap = std::map<std::string, Corvane::Core::Group>;
    using MappingMap = std::map<std::string, std::string>; // resource key -> group id
    using RelationMap = std::map<std::string, GroupRelation>;
    using Entry = std::pair<const std::string, Corvane::Core::GroupMapping>;

    // A full load. The tree index is rebuilt from the new groups alone, so
    // sub-group links of an earlier login cannot add channels.
    void Load(GroupMap groups, MappingMap mappings);

    void SaveGroup(const Corvane::Core::Group& group);
    void RemoveGroups(const std::vector<std::string>& groupIDs);
    void AddMappings(const std::string& groupID, const std::vector<Corvane::Core::GroupMapping>& entries);
    void RemoveMappings(const std::string& groupID, const std::vector<std::string>& keys);
    // Keys that the source group does not hold are skipped.
    void MoveMappings(const std::string& sourceGroupID, const std::string& targetGroupID,
                      const std::vector<std::string>& keys);
    // A channel that is no longer used leaves the mapping and every group.
    void RemoveResource(const std::string& key);
    // Every channel key "<deviceID>_<channel>" leaves the mapping and every group.
    void RemoveDeviceResources(const std::string& deviceID);

    const GroupMap& Groups() const { return m_groups; }
    const MappingMap& Mappings() const { return m_mappings; }
    const RelationMap& Relations() const { return m_relations; }

    // Appends the resource entries of the group and of all its sub-groups,
    // level by level. The pointers are valid until the next change. False
    // (and nothing appended) when the group is not known.
    bool CollectResources(const std::string& groupID, std::vector<const Entry*>& entries) const;

    // Splits a channel key at its one "_"; false unless there is exactly one.
    static bool SplitChannelKey(std::string_view key, std::string_view& deviceID, std::string_view& channelID);

    // Debug dump of the tree index, each line starting with `what`.
    void LogRelations(const char* what) const;

private:
    Corvane::Core::Group& GroupOrDefault(const std::string& groupID);
    void Attach(const std::string& groupID, const std::string& parentID);
    void Detach(const std::string& groupID, const std::string& parentID);
    void CleanupSubGroupRelation(std::set<std::string> level);

    GroupMap m_groups;
    MappingMap m_mappings;
    RelationMap m_relations;
};
