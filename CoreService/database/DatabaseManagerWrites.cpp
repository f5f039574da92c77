// The guarded writes of DatabaseManager: every one runs in one transaction
// and, when the database refuses a statement, rolls back and puts back
// every cache it changed and empties the out-collections it filled.

#include "DatabaseManager.h"

#include "BookmarkTable.h"
#include "ChannelTable.h"
#include "CloudTable.h"
#include "DatabaseManagerSupport.h"
#include "DeviceTable.h"
#include "EventEmailTable.h"
#include "EventRuleTable.h"
#include "EventScheduleTable.h"
#include "GroupMappingTable.h"
#include "GroupTable.h"
#include "LayoutItemTable.h"
#include "LayoutTable.h"
#include "LdapTable.h"
#include "ManagementDatabase.h"
#include "SequenceItemTable.h"
#include "SequenceTable.h"
#include "StatisticsTable.h"
#include "UserGroupResourceTable.h"
#include "UserGroupTable.h"
#include "UserTable.h"
#include "WebPageTable.h"

#include <algorithm>

namespace Corvane::Core {

namespace {

// Copies one refreshed cache entry into a map the caller hands on. Since emplace keeps the entry
// that is already there, call it only after the cached value has reached its final state for this
// write; a second report of the same id changes nothing.
template <class Map>
void ReportCopy(Map& out, const std::string& id, const typename Map::mapped_type& value)
{
    out.emplace(id, value); // an entry already reported stays as it is
}

} // namespace

// Drops one mapped id from the caches alone; callers delete the table rows themselves. The id is
// either a ChannelKey of device and channel or the id of a web page. Erasing an id that a group
// does not hold does nothing, so every group can be visited without a test. There is no undo here:
// a caller must have copied m_groups and m_channelGroups beforehand.
void DatabaseManager::ForgetMapping(const std::string& mappedID)
{
    // The table drops the mapped id's rows in every group, so the caches
    // drop it everywhere too, not only in the group m_channelGroups names.
    for (auto& [groupID, group] : m_groups)
        group.mappings.erase(mappedID);
    // After this the group of the id can no longer be looked up, so a caller that wants to report
    // that group, as RemoveWebpages does, has to read m_channelGroups first.
    m_channelGroups.erase(mappedID);
}

// Brings the cached device lists of the given groups back in line with the table after resource
// rows were deleted. It runs inside the caller's write, after the deletes, so the read already
// reflects them. The caller must hold a copy of m_userGroups for the undo. A group that is not
// cached, or that has no resource list, is skipped and not reported.
void DatabaseManager::RefreshGroupDevices(const std::set<std::string>& groupIDs, UserGroupMap& groupsOut)
{
    ManagementDatabase& db = *m_managementDatabase;
    for (const std::string& id : groupIDs) {
        auto group = m_userGroups.find(id);
        if (group == m_userGroups.end() || !group->second.resources)
            continue;
        // Emptied before the read so that no device from before the removal can stay in the list.
        group->second.resources->devices.clear();
        db.GetUserGroupResourceTable().GetDevices(id, group->second.resources->devices);
        ReportCopy(groupsOut, id, group->second);
    }
}

// Does for layouts what RefreshGroupDevices does for groups: the items are read again from the
// table instead of being picked out of the cached list. Call it after the item rows are gone and
// with a copy of m_layouts in hand. A layout whose last item went stays cached with an empty list
// and is still reported.
void DatabaseManager::RefreshLayoutItems(const std::set<std::string>& layoutIDs, LayoutMap& layoutsOut)
{
    ManagementDatabase& db = *m_managementDatabase;
    for (const std::string& id : layoutIDs) {
        auto layout = m_layouts.find(id);
        if (layout == m_layouts.end())
            continue;
        layout->second.items.clear();
        db.GetLayoutItemTable().Get(id, layout->second.items);
        ReportCopy(layoutsOut, id, layout->second);
    }
}

// ---- users and user groups ---------------------------------------------------

ErrorCode DatabaseManager::SaveUser(const User& user)
{
    // Taken before the write starts, while the map still holds the old state. If the user was
    // cached, Restore puts the old record back; if the user is new, Restore erases the entry the
    // write added. The other single-record saves below use the same pattern.
    EntrySnapshot entry(m_users, user.userID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveUser is failed",
        [&] {
            // The table comes first and the cache second, so a refused statement leaves the cached
            // user untouched and Restore merely writes back what is there.
            db.GetUserTable().Save(user);
            m_users[user.userID] = user;
        },
        [&] { entry.Restore(); });
}

// Removes users together with the layouts and sequences they own. The two out-lists are also the
// work lists of the later steps, so they must come in empty: an id already in them would lose its
// items and its cache entry as well, and a failure clears both lists completely.
ErrorCode DatabaseManager::RemoveUsers(const IdList& userIDs, IdList& removedLayoutIDs,
                                       IdList& removedSequenceIDs)
{
    // Whole maps are copied because one call can erase many entries from each, while an
    // EntrySnapshot covers a single key.
    auto users = m_users;
    auto layouts = m_layouts;
    auto sequences = m_sequenceLayouts;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveUsers is failed",
        [&] {
            for (const std::string& id : userIDs) {
                db.GetUserTable().Remove(id);
                m_users.erase(id);
            }
            // The owner is passed as a user id, although the table method speaks of a user name.
            // This call supplies the layout ids, which the next loop needs to find the item rows;
            // the sequences below work the same way.
            for (const std::string& id : userIDs)
                db.GetLayoutTable().RemoveByUserName(id, removedLayoutIDs);
            for (const std::string& id : removedLayoutIDs) {
                db.GetLayoutItemTable().RemoveByLayout(id);
                m_layouts.erase(id);
            }
            for (const std::string& id : userIDs)
                db.GetSequenceTable().RemoveByUserName(id, removedSequenceIDs);
            for (const std::string& id : removedSequenceIDs) {
                db.GetSequenceItemTable().RemoveBySequence(id);
                m_sequenceLayouts.erase(id);
            }
        },
        [&] {
            // Moving uses the copies up, which is fine because the undo is the last thing to need
            // them. The locals are captured by reference and live until GuardedWrite has returned.
            m_users = std::move(users);
            m_layouts = std::move(layouts);
            m_sequenceLayouts = std::move(sequences);
            removedLayoutIDs.clear();
            removedSequenceIDs.clear();
        });
}

// Stores a user group and replaces its resource rows as a whole. With rows for A and B stored and
// a list of B and C passed in, the old two are deleted and the new two added, so A is gone without
// any comparison of the lists.
ErrorCode DatabaseManager::SaveUserGroup(const UserGroup& group)
{
    // A group always travels with its resource list; without one the
    // resource rows would be dropped and nothing written in their place.
    if (!group.resources)
        return ErrorCode::InvalidRequest;
    EntrySnapshot entry(m_userGroups, group.userGroupID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveUserGroup is failed",
        [&] {
            db.GetUserGroupTable().Save(group);
            // The delete must come before the Add, or it would take the new rows away too. Both
            // share the transaction, so a failure in between does not leave the group without its
            // resources in the table.
            db.GetUserGroupResourceTable().RemoveByUserGroup(group.userGroupID);
            db.GetUserGroupResourceTable().Add(group, *group.resources);
            m_userGroups[group.userGroupID] = group;
        },
        [&] { entry.Restore(); });
}

// Removes groups, the users in them, and the layouts and sequences of those users. As in
// RemoveUsers, the three out-lists drive the deletes and must be empty on entry, because their
// whole content is worked through and a failure clears them.
ErrorCode DatabaseManager::RemoveUserGroups(const IdList& userGroupIDs, IdList& removedUserIDs,
                                            IdList& removedLayoutIDs, IdList& removedSequenceIDs)
{
    auto userGroups = m_userGroups;
    auto users = m_users;
    auto layouts = m_layouts;
    auto sequences = m_sequenceLayouts;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveUserGroups is failed",
        [&] {
            for (const std::string& groupID : userGroupIDs) {
                db.GetUserGroupTable().Remove(groupID);
                db.GetUserGroupResourceTable().RemoveByUserGroup(groupID);
                m_userGroups.erase(groupID);
                // A fresh list for each group, so that the erase loop handles just the users found
                // now before they join the overall list.
                IdList groupUsers;
                db.GetUserTable().RemoveByUserGroup(groupID, groupUsers);
                for (const std::string& userID : groupUsers)
                    m_users.erase(userID);
                removedUserIDs.insert(removedUserIDs.end(), groupUsers.begin(), groupUsers.end());
                // This loop and those after it walk the lists gathered so far, not only this
                // group's part. With G1 holding u1 and G2 holding u2, the second pass asks for u1
                // again as well as u2; the layouts and sequences of u1 were already removed in the
                // first pass.
                for (const std::string& userID : removedUserIDs)
                    db.GetLayoutTable().RemoveByUserName(userID, removedLayoutIDs);
                for (const std::string& layoutID : removedLayoutIDs) {
                    db.GetLayoutItemTable().RemoveByLayout(layoutID);
                    m_layouts.erase(layoutID);
                }
                for (const std::string& userID : removedUserIDs)
                    db.GetSequenceTable().RemoveByUserName(userID, removedSequenceIDs);
                for (const std::string& sequenceID : removedSequenceIDs) {
                    db.GetSequenceItemTable().RemoveBySequence(sequenceID);
                    m_sequenceLayouts.erase(sequenceID);
                }
            }
        },
        [&] {
            m_userGroups = std::move(userGroups);
            m_users = std::move(users);
            m_layouts = std::move(layouts);
            m_sequenceLayouts = std::move(sequences);
            removedUserIDs.clear();
            removedLayoutIDs.clear();
            removedSequenceIDs.clear();
        });
}

// ---- resource groups and their mappings ---------------------------------------

ErrorCode DatabaseManager::SaveGroup(const Group& group)
{
    CLOG_DEBUG(DbTag, "SaveGroup() start, id={}, name={}", group.groupID, group.name);
    EntrySnapshot entry(m_groups, group.groupID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveGroup is failed",
        [&] {
            db.GetGroupTable().Save(group);
            // The cached entry is replaced whole, its mappings included, while m_channelGroups
            // stays as it was. The two keep agreeing when the passed group carries the mappings it
            // already had.
            m_groups[group.groupID] = group;
        },
        [&] { entry.Restore(); });
}

// Removes groups with everything below them, in two phases: first the full list of ids is built,
// then rows and cache entries go in that order. removedGroupIDs is the work list of the second
// phase and so has to be empty on entry; mappingsOut tells the caller what each removed group had
// mapped.
ErrorCode DatabaseManager::RemoveGroups(const IdList& groupIDs, IdList& removedGroupIDs, MappingsOut& mappingsOut)
{
    CLOG_DEBUG(DbTag, "RemoveGroups() start");
    auto groups = m_groups;
    auto channelGroups = m_channelGroups;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveGroups is failed",
        [&] {
            // Each subtree bottom-up; a group named together with one of its
            // ancestors is listed (and removed) once.
            auto append = [&](const std::string& id) {
                // A linear search in the list itself keeps the order of insertion, which a set
                // would lose. Take A above B above C and a request for B and then A: B yields C,
                // B; A then finds C and B already listed and adds only itself, giving C, B, A.
                if (std::find(removedGroupIDs.begin(), removedGroupIDs.end(), id) == removedGroupIDs.end())
                    removedGroupIDs.push_back(id);
            };
            // The list is completed for all requested ids before the first removal, so each query
            // for descendants sees the tree as it was at the start.
            for (const std::string& id : groupIDs) {
                IdList descendants;
                db.GetGroupTable().GetDescendants(id, descendants);
                for (const std::string& descendant : descendants)
                    append(descendant);
                append(id);
            }
            for (const std::string& id : removedGroupIDs) {
                db.GetGroupTable().Remove(id);
                m_groups.erase(id);
                // The mapping rows are read here because RemoveByGroup below deletes them, and
                // afterwards nothing could be reported for this group.
                std::list<GroupMapping> rows;
                db.GetGroupMappingTable().GetByGroup(id, rows);
                // The index operator creates the entry, so a removed group without mappings is
                // reported too, with an empty list.
                IdList& mapped = mappingsOut[id];
                mapped.clear();
                for (const GroupMapping& row : rows)
                    mapped.push_back(row.channelID);
                db.GetGroupMappingTable().RemoveByGroup(id);
                // Erasing returns the next iterator, so the loop must not advance again after it.
                // Only ids assigned to the removed group go; an id that m_channelGroups assigns to
                // another group keeps its entry.
                for (auto entry = m_channelGroups.begin(); entry != m_channelGroups.end();)
                    entry = entry->second == id ? m_channelGroups.erase(entry) : std::next(entry);
            }
        },
        [&] {
            m_groups = std::move(groups);
            m_channelGroups = std::move(channelGroups);
            removedGroupIDs.clear();
            mappingsOut.clear();
        });
}

// Takes ids out of one group. Unlike the larger removals it changes the caches only after the
// write has succeeded, so it needs no copies and passes an empty undo. An unknown group is turned
// down before any transaction starts.
ErrorCode DatabaseManager::RemoveGroupMapping(const std::string& groupID, const IdList& mappedIDs)
{
    // The iterator is used again after the write. It stays valid because the body below touches
    // only the table and leaves m_groups alone.
    auto group = m_groups.find(groupID);
    if (group == m_groups.end())
        return ErrorCode::InvalidRequest;
    CLOG_DEBUG(DbTag, "DeleteGroupMapping() start, id={}", groupID);
    ManagementDatabase& db = *m_managementDatabase;
    const ErrorCode result = GuardedWrite(
        "DeleteGroupMapping is failed",
        [&] {
            for (const std::string& id : mappedIDs)
                db.GetGroupMappingTable().RemoveByGroupAndChannel(groupID, id);
        },
        {});
    if (result != ErrorCode::Success)
        return result;
    for (const std::string& id : mappedIDs) {
        // Erasing by key ignores an id that the group does not hold, so ids that are not mapped or
        // are listed twice do no harm.
        group->second.mappings.erase(id);
        // Only this group's rows went: an id that another group holds
        // stays mapped there.
        auto entry = m_channelGroups.find(id);
        if (entry != m_channelGroups.end() && entry->second == groupID)
            m_channelGroups.erase(entry);
    }
    return ErrorCode::Success;
}

// Moves mapped ids from one group to another, table first and caches after success, like
// RemoveGroupMapping. Both groups must be cached, otherwise nothing is written.
ErrorCode DatabaseManager::UpdateGroupMapping(const std::string& fromGroupID, const std::string& toGroupID,
                                              const IdList& mappedIDs)
{
    auto from = m_groups.find(fromGroupID);
    auto to = m_groups.find(toGroupID);
    if (from == m_groups.end() || to == m_groups.end())
        return ErrorCode::InvalidRequest;
    CLOG_DEBUG(DbTag, "UpdateGroupMapping() start, from={}, to={}", fromGroupID, toGroupID);
    ManagementDatabase& db = *m_managementDatabase;
    const ErrorCode result = GuardedWrite(
        "UpdateGroupMapping is failed",
        [&] {
            for (const std::string& id : mappedIDs)
                db.GetGroupMappingTable().Update(fromGroupID, toGroupID, id);
        },
        {});
    if (result != ErrorCode::Success)
        return result;
    for (const std::string& id : mappedIDs) {
        // An id the source group does not hold in the cache is passed over, which also covers an
        // id listed twice: the first round has already moved it.
        auto mapping = from->second.mappings.find(id);
        if (mapping == from->second.mappings.end())
            continue;
        // Copied out before the erase, which destroys the mapping and invalidates the iterator.
        GroupMapping copy = mapping->second;
        from->second.mappings.erase(mapping);
        // emplace does not overwrite: if the target group already holds the id, its own mapping
        // stays and the copy is dropped. When source and target are the same group, the erase and
        // this line cancel out and the mapping ends where it was.
        to->second.mappings.emplace(id, std::move(copy));
        m_channelGroups[id] = toGroupID;
    }
    return ErrorCode::Success;
}

// ---- layouts and sequences ------------------------------------------------------

ErrorCode DatabaseManager::SaveLayout(const Layout& layout)
{
    CLOG_DEBUG(DbTag, "SaveLayout() start, id={}, itemsCount={}", layout.layoutID, layout.items.size());
    EntrySnapshot entry(m_layouts, layout.layoutID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveLayout is failed",
        [&] {
            // Items are rewritten rather than compared: a layout stored with items 1, 2 and 3 and
            // saved with 2 and 3 loses the row of 1 here. The cache stands in for a query on
            // whether old rows can exist, so this relies on m_layouts matching the table.
            if (m_layouts.count(layout.layoutID))
                db.GetLayoutItemTable().RemoveByLayout(layout.layoutID);
            db.GetLayoutTable().Save(layout);
            for (const LayoutItem& item : layout.items)
                db.GetLayoutItemTable().Save(layout.layoutID, item);
            m_layouts[layout.layoutID] = layout;
        },
        [&] { entry.Restore(); });
}

// Removes layouts and then repairs the two places that refer to them: the resource lists of user
// groups and the items of sequences. Each of these deletes reports the owners it affected, and
// those owners are read again from the table and handed to the caller.
ErrorCode DatabaseManager::RemoveLayouts(const IdList& layoutIDs, SequenceMap& sequencesOut, UserGroupMap& groupsOut)
{
    auto layouts = m_layouts;
    auto sequences = m_sequenceLayouts;
    auto userGroups = m_userGroups;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveLayouts is failed",
        [&] {
            for (const std::string& id : layoutIDs) {
                db.GetLayoutItemTable().RemoveByLayout(id);
                db.GetLayoutTable().Remove(id);
                m_layouts.erase(id);
            }
            // A set gathers the groups over all layouts first, so a group that loses several
            // layouts is read again once, when all of those rows are gone.
            std::set<std::string> groupSet;
            for (const std::string& id : layoutIDs)
                db.GetUserGroupResourceTable().RemoveByTypeAndItem(UserGroupResourceTable::Layout, id, groupSet);
            for (const std::string& groupID : groupSet) {
                auto group = m_userGroups.find(groupID);
                if (group == m_userGroups.end() || !group->second.resources)
                    continue;
                // Only the layouts part of the resource list is renewed; devices and web pages of
                // the group are not affected by this removal.
                group->second.resources->layouts.clear();
                db.GetUserGroupResourceTable().GetLayouts(groupID, group->second.resources->layouts);
                ReportCopy(groupsOut, groupID, group->second);
            }
            std::set<std::string> sequenceSet;
            for (const std::string& id : layoutIDs)
                db.GetSequenceItemTable().RemoveByLayout(id, sequenceSet);
            // A sequence is kept even when it loses its last item: it stays in the cache with an
            // empty item list and is reported like that.
            for (const std::string& sequenceID : sequenceSet) {
                auto sequence = m_sequenceLayouts.find(sequenceID);
                if (sequence == m_sequenceLayouts.end())
                    continue;
                sequence->second.items.clear();
                db.GetSequenceItemTable().Get(sequenceID, sequence->second.items);
                ReportCopy(sequencesOut, sequenceID, sequence->second);
            }
        },
        [&] {
            m_layouts = std::move(layouts);
            m_sequenceLayouts = std::move(sequences);
            m_userGroups = std::move(userGroups);
            // The out-maps are cleared completely, so entries the caller had put in before the
            // call do not survive a failure.
            sequencesOut.clear();
            groupsOut.clear();
        });
}

ErrorCode DatabaseManager::SaveSequenceLayout(const SequenceLayout& sequence)
{
    EntrySnapshot entry(m_sequenceLayouts, sequence.sequenceID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveSequenceLayout is failed",
        [&] {
            // The same replace-all scheme as in SaveLayout: old item rows go first, and the cache
            // decides whether there can be any.
            if (m_sequenceLayouts.count(sequence.sequenceID))
                db.GetSequenceItemTable().RemoveBySequence(sequence.sequenceID);
            db.GetSequenceTable().Save(sequence);
            for (const SequenceLayoutItem& item : sequence.items)
                db.GetSequenceItemTable().Save(sequence, item);
            m_sequenceLayouts[sequence.sequenceID] = sequence;
        },
        [&] { entry.Restore(); });
}

ErrorCode DatabaseManager::RemoveSequenceLayouts(const IdList& sequenceIDs)
{
    // The full copy covers a request with several ids, where a failure on a later one must also
    // bring back the sequences erased before it.
    auto sequences = m_sequenceLayouts;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveSequenceLayouts is failed",
        [&] {
            for (const std::string& id : sequenceIDs) {
                db.GetSequenceItemTable().RemoveBySequence(id);
                db.GetSequenceTable().Remove(id);
                m_sequenceLayouts.erase(id);
            }
        },
        [&] { m_sequenceLayouts = std::move(sequences); });
}

// ---- web pages -------------------------------------------------------------------

ErrorCode DatabaseManager::SaveWebpage(const Webpage& page)
{
    EntrySnapshot entry(m_webpages, page.webpageID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveWebpage is failed",
        [&] {
            db.GetWebPageTable().Save(page);
            m_webpages[page.webpageID] = page;
        },
        [&] { entry.Restore(); });
}

// Removes web pages and follows them into layouts, group mappings and the resource lists of user
// groups. Layouts and user groups are reported as renewed records, mappings as the removed ids
// under the group that held them.
ErrorCode DatabaseManager::RemoveWebpages(const IdList& webpageIDs, UserGroupMap& groupsOut, LayoutMap& layoutsOut,
                                          MappingsOut& mappingsOut)
{
    auto webpages = m_webpages;
    auto userGroups = m_userGroups;
    auto layouts = m_layouts;
    auto groups = m_groups;
    auto channelGroups = m_channelGroups;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveWebpages is failed",
        [&] {
            std::set<std::string> layoutSet;
            for (const std::string& id : webpageIDs) {
                db.GetWebPageTable().Remove(id);
                db.GetLayoutItemTable().RemoveByItem(id, layoutSet);
                m_webpages.erase(id);
                // Web pages share the mapping table with device channels; for them the plain page
                // id takes the place of the channel key.
                db.GetGroupMappingTable().RemoveByChannel(id);
                // The lookup has to come before ForgetMapping, which erases this very entry. Only
                // the group named in m_channelGroups is reported, while the id is dropped from
                // every group.
                auto entry = m_channelGroups.find(id);
                if (entry != m_channelGroups.end())
                    mappingsOut[entry->second].push_back(id);
                ForgetMapping(id);
            }
            std::set<std::string> groupSet;
            for (const std::string& id : webpageIDs)
                db.GetUserGroupResourceTable().RemoveByTypeAndItem(UserGroupResourceTable::Webpage, id, groupSet);
            for (const std::string& groupID : groupSet) {
                auto group = m_userGroups.find(groupID);
                if (group == m_userGroups.end() || !group->second.resources)
                    continue;
                group->second.resources->webpages.clear();
                db.GetUserGroupResourceTable().GetWebpages(groupID, group->second.resources->webpages);
                ReportCopy(groupsOut, groupID, group->second);
            }
            // Run after the loop over all pages, so a layout that showed two of them is read once,
            // with both items already gone.
            RefreshLayoutItems(layoutSet, layoutsOut);
        },
        [&] {
            m_webpages = std::move(webpages);
            m_userGroups = std::move(userGroups);
            m_layouts = std::move(layouts);
            m_groups = std::move(groups);
            m_channelGroups = std::move(channelGroups);
            groupsOut.clear();
            layoutsOut.clear();
            mappingsOut.clear();
        });
}

// ---- devices and channels ------------------------------------------------------

ErrorCode DatabaseManager::RemoveDevices(const IdList& deviceIDs, UserGroupMap& groupsOut, LayoutMap& layoutsOut,
                                         IdList& removedBookmarkIDs)
{
    // One copy for each cache that the body changes, directly or through ForgetMapping and the
    // refresh helpers. A new step that changes another cache needs its own copy here and its own
    // line in the undo.
    auto devices = m_devices;
    auto profileInfos = m_deviceProfileInfos;
    auto userGroups = m_userGroups;
    auto layouts = m_layouts;
    auto bookmarks = m_bookmarks;
    auto latest = m_deviceLatestStatuses;
    auto groups = m_groups;
    auto channelGroups = m_channelGroups;
    // Remembers how many ids the caller's list already had. If it came in with 3 and the write
    // fails after adding 2, the undo cuts the 5 back to the first 3 instead of clearing the list.
    const std::size_t reportedBefore = removedBookmarkIDs.size();
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveDevice is failed",
        [&] {
            for (const std::string& deviceID : deviceIDs) {
                // For a device that is not cached there are no channels to build mapping keys
                // from, so that part is skipped; its device and channel rows are still deleted
                // below.
                auto device = m_devices.find(deviceID);
                if (device != m_devices.end()) {
                    for (const auto& [channelID, channel] : device->second.channels) {
                        const std::string key = ChannelKey(deviceID, channelID);
                        db.GetGroupMappingTable().RemoveByChannel(key);
                        ForgetMapping(key);
                    }
                }
                db.GetDeviceTable().Remove(deviceID);
                db.GetChannelTable().Remove(deviceID);
                // Must follow the loop above, which walks the channels inside this entry.
                m_devices.erase(deviceID);
                CLOG_WARN(DbTag, "DatabaseManager::RemoveDevices, deviceID={}", deviceID);
            }
            std::set<std::string> groupSet;
            for (const std::string& deviceID : deviceIDs) {
                db.GetUserGroupResourceTable().RemoveByParent(deviceID, groupSet);
                m_deviceLatestStatuses.erase(deviceID);
            }
            RefreshGroupDevices(groupSet, groupsOut);
            std::set<std::string> layoutSet;
            for (const std::string& deviceID : deviceIDs)
                db.GetLayoutItemTable().RemoveByParent(deviceID, layoutSet);
            RefreshLayoutItems(layoutSet, layoutsOut);
            for (const std::string& deviceID : deviceIDs)
                m_deviceProfileInfos.erase(deviceID);
            // A progress mark: this line and its counterpart after the loop appear on successful
            // runs too and do not report a failure.
            CLOG_ERROR(DbTag, "DatabaseManager::RemoveDevices -- prev bookmark");
            for (const std::string& deviceID : deviceIDs) {
                // Filled anew for each device, so the bookmarks of one are not erased and listed
                // again with the next.
                std::vector<std::string> ids;
                db.GetBookmarkTable().RemoveByDevice(deviceID, ids);
                for (const std::string& id : ids) {
                    m_bookmarks.erase(id);
                    removedBookmarkIDs.push_back(id);
                }
            }
            CLOG_ERROR(DbTag, "DatabaseManager::RemoveDevices -- post bookmark");
        },
        [&] {
            m_devices = std::move(devices);
            m_deviceProfileInfos = std::move(profileInfos);
            m_userGroups = std::move(userGroups);
            m_layouts = std::move(layouts);
            m_bookmarks = std::move(bookmarks);
            m_deviceLatestStatuses = std::move(latest);
            m_groups = std::move(groups);
            m_channelGroups = std::move(channelGroups);
            groupsOut.clear();
            layoutsOut.clear();
            removedBookmarkIDs.resize(reportedBefore);
        });
}

// Stores the device row and the rows of all channels it carries in one transaction, then replaces
// the cached device, channels included.
ErrorCode DatabaseManager::SaveDevice(const Device& device)
{
    CLOG_DEBUG(DbTag, "DatabaseManager::SaveDevice ip:{} use:{}", device.connectionInfo.host,
               device.connectionInfo.use);
    EntrySnapshot entry(m_devices, device.deviceID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveDevice is failed (1)",
        [&] {
            db.GetDeviceTable().Save(device);
            for (const auto& [channelID, channel] : device.channels)
                db.GetChannelTable().Save(channel);
            m_devices[device.deviceID] = device;
        },
        [&] { entry.Restore(); });
}

// Stores a list of devices as one unit: if one is refused, those before it are undone as well.
// This method makes no call to the channel table, in contrast to SaveDevice. If a device id occurs
// twice, the later entry is the one that stays cached.
ErrorCode DatabaseManager::SaveDevices(const std::list<Device>& devices)
{
    auto snapshot = m_devices;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveDevices is failed",
        [&] {
            for (const Device& device : devices) {
                CLOG_DEBUG(DbTag, "DatabaseManager::SaveDevices ip:{} use:{} dtls:{}", device.connectionInfo.host,
                           device.connectionInfo.use, device.connectionInfo.usageDtlsMode);
                db.GetDeviceTable().Save(device);
                m_devices[device.deviceID] = device;
            }
        },
        [&] { m_devices = std::move(snapshot); });
}

// Updates known channels and, for each one switched off, removes what refers to it: group
// resources, layout items, bookmarks and mappings. The switched-off channel itself stays in its
// device, now with use false.
ErrorCode DatabaseManager::SaveChannels(const std::list<DeviceChannel>& channels, UserGroupMap& groupsOut,
                                        LayoutMap& layoutsOut, IdList& removedBookmarkIDs)
{
    auto devices = m_devices;
    auto userGroups = m_userGroups;
    auto layouts = m_layouts;
    auto bookmarks = m_bookmarks;
    auto groups = m_groups;
    auto channelGroups = m_channelGroups;
    const std::size_t reportedBefore = removedBookmarkIDs.size();
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveDevice is failed (3)",
        [&] {
            std::set<std::string> groupSet;
            std::set<std::string> layoutSet;
            for (const DeviceChannel& channel : channels) {
                auto device = m_devices.find(channel.deviceID);
                if (device != m_devices.end()) {
                    auto cached = device->second.channels.find(channel.channelID);
                    // Only a channel that its cached device already has is saved; this method adds
                    // no new ones.
                    if (cached != device->second.channels.end()) {
                        db.GetChannelTable().Save(channel);
                        cached->second = channel;
                    }
                }
                // A channel in use is finished here. One that is not goes on to the cleanup, even
                // if it was not found in the cache above.
                if (channel.use)
                    continue;
                db.GetUserGroupResourceTable().RemoveByParentAndItem(channel.deviceID, channel.channelID, groupSet);
                db.GetLayoutItemTable().RemoveByParentAndItem(channel.deviceID, channel.channelID, layoutSet);
                std::vector<std::string> ids;
                db.GetBookmarkTable().RemoveByChannel(channel.deviceID, channel.channelID, ids);
                const std::string key = ChannelKey(channel.deviceID, channel.channelID);
                db.GetGroupMappingTable().RemoveByChannel(key);
                ForgetMapping(key);
                for (const std::string& id : ids) {
                    m_bookmarks.erase(id);
                    removedBookmarkIDs.push_back(id);
                }
            }
            // Both refreshes wait until every channel is handled: two channels switched off in the
            // same layout lead to one read that shows neither.
            RefreshGroupDevices(groupSet, groupsOut);
            RefreshLayoutItems(layoutSet, layoutsOut);
        },
        [&] {
            m_devices = std::move(devices);
            m_userGroups = std::move(userGroups);
            m_layouts = std::move(layouts);
            m_bookmarks = std::move(bookmarks);
            m_groups = std::move(groups);
            m_channelGroups = std::move(channelGroups);
            groupsOut.clear();
            layoutsOut.clear();
            // Cuts off only the ids added by this call, as in RemoveDevices; the two maps above
            // are emptied completely.
            removedBookmarkIDs.resize(reportedBefore);
        });
}

// ---- bookmarks, rules, schedules and settings -----------------------------------------

ErrorCode DatabaseManager::SaveBookmark(const Bookmark& bookmark)
{
    EntrySnapshot entry(m_bookmarks, bookmark.bookmarkID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveBookmark is failed",
        [&] {
            db.GetBookmarkTable().Save(bookmark);
            m_bookmarks[bookmark.bookmarkID] = bookmark;
        },
        [&] { entry.Restore(); });
}

ErrorCode DatabaseManager::SaveEventRule(const EventRule& rule)
{
    EntrySnapshot entry(m_eventRules, rule.eventRuleID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveEventRule is failed",
        [&] {
            db.GetEventRuleTable().Save(rule);
            m_eventRules[rule.eventRuleID] = rule;
        },
        [&] { entry.Restore(); });
}

ErrorCode DatabaseManager::RemoveEventRules(const IdList& ruleIDs)
{
    // Several rules can go in one call, so the whole map is kept for the undo.
    auto rules = m_eventRules;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveEventRules is failed",
        [&] {
            for (const std::string& id : ruleIDs) {
                db.GetEventRuleTable().Remove(id);
                m_eventRules.erase(id);
            }
        },
        [&] { m_eventRules = std::move(rules); });
}

ErrorCode DatabaseManager::SaveEventSchedule(const EventSchedule& schedule)
{
    EntrySnapshot entry(m_eventSchedules, schedule.scheduleID);
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "SaveEventSchedule is failed",
        [&] {
            db.GetEventScheduleTable().Save(schedule);
            m_eventSchedules[schedule.scheduleID] = schedule;
        },
        [&] { entry.Restore(); });
}

ErrorCode DatabaseManager::RemoveEventSchedules(const IdList& scheduleIDs)
{
    auto schedules = m_eventSchedules;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveEventSchedules is failed",
        [&] {
            for (const std::string& id : scheduleIDs) {
                db.GetEventScheduleTable().Remove(id);
                m_eventSchedules.erase(id);
            }
        },
        [&] { m_eventSchedules = std::move(schedules); });
}

// Replaces the one stored mail setting. The old row is deleted without a key and the new one
// written in the same transaction, so a failed save leaves the old setting in the table. A null
// pointer is refused before anything is deleted.
ErrorCode DatabaseManager::SaveEventEmail(std::shared_ptr<EventEmail> email)
{
    if (!email)
        return ErrorCode::InvalidRequest;
    ManagementDatabase& db = *m_managementDatabase;
    const ErrorCode result = GuardedWrite(
        "SaveEventEmail is failed",
        [&] {
            db.GetEventEmailTable().Remove();
            db.GetEventEmailTable().Save(email);
        },
        {});
    // The pointer is moved only now because the write above still needed it. The cache then shares
    // the object with any caller that kept a pointer: a later change through that pointer shows up
    // in the cache without being stored.
    if (result == ErrorCode::Success)
        m_eventEmail = std::move(email);
    return result;
}

ErrorCode DatabaseManager::RemoveEventEmail()
{
    ManagementDatabase& db = *m_managementDatabase;
    const ErrorCode result =
        GuardedWrite("RemoveEventEmail is failed", [&] { db.GetEventEmailTable().Remove(); }, {});
    // The cache follows the table: no row reads back as the defaults.
    if (result == ErrorCode::Success)
        m_eventEmail = std::make_shared<EventEmail>();
    return result;
}

// Delete and insert in one transaction, as for the mail setting, but the cache gets its own copy
// of the value. It changes only on success, so the undo can stay empty.
ErrorCode DatabaseManager::UpdateLdapSetting(const LdapSetting& setting)
{
    CLOG_DEBUG(DbTag, "DatabaseMaanager::UpdateLdapSetting={}", setting.serverUrl);
    ManagementDatabase& db = *m_managementDatabase;
    const ErrorCode result = GuardedWrite(
        "SaveLdapSetting is failed",
        [&] {
            db.GetLdapTable().Remove();
            db.GetLdapTable().Save(setting);
        },
        {});
    if (result == ErrorCode::Success)
        m_ldapSetting = setting;
    return result;
}

ErrorCode DatabaseManager::UpdateStatistics(const Statistics& statistics)
{
    CLOG_DEBUG(DbTag, "DatabaseMaanager::UpdateStatistics=count:{}, time:{}", statistics.executionCount,
               statistics.executionMinutes);
    ManagementDatabase& db = *m_managementDatabase;
    const ErrorCode result = GuardedWrite(
        "UpdateStatistics is failed", [&] { db.GetStatisticsTable().Update(statistics); }, {});
    // On failure the cached figures stay at the last ones that were stored.
    if (result == ErrorCode::Success)
        m_statistics = statistics;
    return result;
}

ErrorCode DatabaseManager::SaveCloudInformation(const CloudInformation& cloud)
{
    CLOG_INFO(DbTag, "SaveCloudInformation id={}, userName={} ", cloud.cloudID, cloud.userName);
    ManagementDatabase& db = *m_managementDatabase;
    const ErrorCode result =
        GuardedWrite("SaveCloudInformation is failed", [&] { db.GetCloudTable().Save(cloud); }, {});
    if (result == ErrorCode::Success)
        m_cloudInformation = cloud;
    return result;
}

// ---- run-time state that is never stored ------------------------------------------

ErrorCode DatabaseManager::SaveDeviceProfileInfo(const DeviceProfileInfo& info)
{
    // Replaces the previous info of the device, with no transaction and no way to fail.
    // RemoveDevices drops the entry together with the device and brings it back if that write
    // fails.
    m_deviceProfileInfos[info.deviceID] = info;
    return ErrorCode::Success;
}

ErrorCode DatabaseManager::SaveDeviceStatus(const DeviceStatus& status)
{
    // The new status replaces the old one as a whole; nothing is merged.
    m_deviceStatuses[status.deviceID] = status;
    return ErrorCode::Success;
}

void DatabaseManager::UpdateDeviceLatestStatus(const std::string& deviceID, const std::string& key,
                                               const std::uint8_t& value)
{
    // Both index operators create what is not there yet, so the first value for a device or key
    // needs no setup, and the device is not checked against m_devices. Other keys of the same
    // device keep their values.
    m_deviceLatestStatuses[deviceID][key] = value;
}

} // namespace Corvane::Core
