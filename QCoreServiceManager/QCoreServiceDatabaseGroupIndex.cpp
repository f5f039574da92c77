#include "QCoreServiceDatabaseGroupIndex.h"

#include <Log.h>

#include <algorithm>
#include <utility>

using Corvane::Core::Group;
using Corvane::Core::GroupMapping;

namespace {

constexpr const char* Tag = "[QSVCMAN-DB] ";

bool DebugEnabled()
{
    auto* logger = spdlog::default_logger_raw();
    return logger && logger->should_log(spdlog::level::debug);
}

// Erases the keys "<prefix><rest>" whose rest holds no further "_". The
// keys of one device lie together in the ordered map, so only that range is
// visited.
template <class Map>
void EraseDeviceKeys(Map& map, const std::string& prefix)
{
    auto it = map.lower_bound(prefix);
    while (it != map.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
        if (it->first.find('_', prefix.size()) == std::string::npos)
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace

void QCoreServiceDatabaseGroupIndex::Load(GroupMap groups, MappingMap mappings)
{
    m_groups = std::move(groups);
    m_mappings = std::move(mappings);
    m_relations.clear();
    for (const auto& [id, group] : m_groups) {
        GroupRelation& relation = m_relations[id];
        relation.groupID = id;
        relation.parentGroupID = group.parentGroupID;
        Attach(id, group.parentGroupID);
    }
}

void QCoreServiceDatabaseGroupIndex::SaveGroup(const Group& group)
{
    CLOG_DEBUG(Tag, "SaveGroup() Event received");
    const std::string id = group.groupID;
    const std::string parent = group.parentGroupID;
    m_groups.insert_or_assign(id, group);

    auto relation = m_relations.find(id);
    if (relation != m_relations.end()) {
        const std::string oldParent = relation->second.parentGroupID;
        if (oldParent != parent) {
            Detach(id, oldParent);
            Attach(id, parent);
            // Attach may have inserted into the map; look the entry up again.
            m_relations[id].parentGroupID = parent;
        }
    } else {
        m_relations.emplace(id, GroupRelation{id, parent, {}});
        Attach(id, parent);
    }
    if (DebugEnabled())
        LogRelations("SaveGroup");
}

void QCoreServiceDatabaseGroupIndex::RemoveGroups(const std::vector<std::string>& groupIDs)
{
    CLOG_DEBUG(Tag, "RemoveGroups() Event received, groups count={}", groupIDs.size());
    for (const std::string& id : groupIDs) {
        CLOG_DEBUG(Tag, "RemoveGroups() remove Group::{}", id);
        m_groups.erase(id);
        auto relation = m_relations.find(id);
        if (relation == m_relations.end())
            continue;
        auto parent = m_relations.find(relation->second.parentGroupID);
        if (parent != m_relations.end() && parent != relation) {
            CLOG_DEBUG(Tag, "RemoveGroups() remove Group from Parent::{}", id);
            parent->second.subGroups.erase(id);
        }
        std::set<std::string> subGroups = std::move(relation->second.subGroups);
        m_relations.erase(relation);
        if (!subGroups.empty())
            CleanupSubGroupRelation(std::move(subGroups));
    }
    if (DebugEnabled())
        LogRelations("RemoveGroups");
}

void QCoreServiceDatabaseGroupIndex::CleanupSubGroupRelation(std::set<std::string> level)
{
    std::set<std::string> visited;
    for (int loopIndex = 0; !level.empty(); ++loopIndex) {
        CLOG_DEBUG(Tag, "cleanupSubGroupRelation() subGroups loopIndex={} count={}", loopIndex, level.size());
        std::set<std::string> next;
        for (const std::string& id : level) {
            if (!visited.insert(id).second)
                continue;
            auto relation = m_relations.find(id);
            if (relation == m_relations.end())
                continue;
            next.insert(relation->second.subGroups.begin(), relation->second.subGroups.end());
            m_relations.erase(relation);
        }
        level = std::move(next);
    }
}

void QCoreServiceDatabaseGroupIndex::AddMappings(const std::string& groupID, const std::vector<GroupMapping>& entries)
{
    for (const GroupMapping& entry : entries) {
        Group& group = GroupOrDefault(groupID);
        group.mappings.try_emplace(entry.channelID, entry);
        m_mappings.try_emplace(entry.channelID, groupID);
    }
}

void QCoreServiceDatabaseGroupIndex::RemoveMappings(const std::string& groupID, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        GroupOrDefault(groupID).mappings.erase(key);
        m_mappings.erase(key);
    }
}

void QCoreServiceDatabaseGroupIndex::MoveMappings(const std::string& sourceGroupID, const std::string& targetGroupID,
                                                  const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        auto source = m_groups.find(sourceGroupID);
        if (source == m_groups.end())
            continue;
        auto entry = source->second.mappings.find(key);
        if (entry == source->second.mappings.end()) {
            CLOG_DEBUG(Tag, "UpdateGroupMapping() key={} is not in group={}, skipped", key, sourceGroupID);
            continue;
        }
        const GroupMapping moved = entry->second;
        source->second.mappings.erase(entry);
        GroupOrDefault(targetGroupID).mappings.try_emplace(key, moved);
        m_mappings.insert_or_assign(moved.channelID, targetGroupID);
    }
}

void QCoreServiceDatabaseGroupIndex::RemoveResource(const std::string& key)
{
    m_mappings.erase(key);
    for (auto& [id, group] : m_groups)
        group.mappings.erase(key);
}

void QCoreServiceDatabaseGroupIndex::RemoveDeviceResources(const std::string& deviceID)
{
    const std::string prefix = deviceID + "_";
    EraseDeviceKeys(m_mappings, prefix);
    for (auto& [id, group] : m_groups)
        EraseDeviceKeys(group.mappings, prefix);
}

bool QCoreServiceDatabaseGroupIndex::CollectResources(const std::string& groupID,
                                                      std::vector<const Entry*>& entries) const
{
    auto group = m_groups.find(groupID);
    if (group == m_groups.end()) {
        CLOG_WARN(Tag, "AllResourcesInGroup(), can not find groupID in DB, groupID={}", groupID);
        return false;
    }
    for (const Entry& entry : group->second.mappings)
        entries.push_back(&entry);

    auto relation = m_relations.find(groupID);
    if (relation == m_relations.end()) {
        CLOG_ERROR(Tag, "AllResourcesInGroup(), can not find groupID in Relation, groupID={}", groupID);
        return true;
    }
    std::set<std::string> visited{groupID};
    std::set<std::string> level = relation->second.subGroups;
    for (int loopIndex = 0; !level.empty(); ++loopIndex) {
        CLOG_DEBUG(Tag, "AllResourcesInGroup() subGroups loopIndex={} count={}", loopIndex, level.size());
        std::set<std::string> next;
        for (const std::string& id : level) {
            if (!visited.insert(id).second)
                continue; // a cycle in the parent ids
            auto sub = m_relations.find(id);
            if (sub == m_relations.end())
                continue;
            next.insert(sub->second.subGroups.begin(), sub->second.subGroups.end());
            auto subGroup = m_groups.find(id);
            if (subGroup == m_groups.end()) {
                CLOG_ERROR(Tag, "AllResourcesInGroup() group and relation information mismatch. groupID={}", id);
                continue;
            }
            for (const Entry& entry : subGroup->second.mappings)
                entries.push_back(&entry);
        }
        level = std::move(next);
    }
    return true;
}

bool QCoreServiceDatabaseGroupIndex::SplitChannelKey(std::string_view key, std::string_view& deviceID,
                                                     std::string_view& channelID)
{
    const auto split = key.find('_');
    if (split == std::string_view::npos || key.find('_', split + 1) != std::string_view::npos)
        return false;
    deviceID = key.substr(0, split);
    channelID = key.substr(split + 1);
    return true;
}

void QCoreServiceDatabaseGroupIndex::LogRelations(const char* what) const
{
    CLOG_DEBUG(Tag, "{} GroupRelation START====", what);
    for (const auto& [id, relation] : m_relations) {
        CLOG_DEBUG(Tag, "{} GroupRelation, grouID={}, parentGroupID={}, subGroups={}", what, relation.groupID,
                   relation.parentGroupID, relation.subGroups.size());
        for (const std::string& child : relation.subGroups)
            CLOG_DEBUG(Tag, "  > GroupRelation, childGroupID={}", child);
    }
    CLOG_DEBUG(Tag, "{} GroupRelation END====", what);
}

Group& QCoreServiceDatabaseGroupIndex::GroupOrDefault(const std::string& groupID)
{
    auto [it, inserted] = m_groups.try_emplace(groupID);
    if (inserted)
        it->second.groupID = groupID; // a record that names its own key
    return it->second;
}

void QCoreServiceDatabaseGroupIndex::Attach(const std::string& groupID, const std::string& parentID)
{
    auto parent = m_relations.find(parentID);
    if (parent != m_relations.end())
        parent->second.subGroups.insert(groupID);
    else
        m_relations.emplace(parentID, GroupRelation{parentID, {}, {groupID}});
}

void QCoreServiceDatabaseGroupIndex::Detach(const std::string& groupID, const std::string& parentID)
{
    auto parent = m_relations.find(parentID);
    if (parent != m_relations.end())
        parent->second.subGroups.erase(groupID);
}
