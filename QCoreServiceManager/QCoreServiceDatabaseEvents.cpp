// How the object cache follows the core: the full load at login, one change
// per later event, and the comparison of a device's bookmark list.

#include "QCoreServiceDatabase.h"

#include <Events/CoreEvents.h>
#include <Events/DeviceEvents.h>
#include <Log.h>

#include <set>
#include <utility>

using namespace Corvane;
using namespace Corvane::Core;
using Corvane::Device::DeviceBookmark;
namespace DeviceEvents = Corvane::Device;

namespace {

constexpr const char* Tag = "[QSVCMAN-DB] ";

// Lets LoadFullInfo skip its per-group log loop and the second locking when debug output is off.
// The raw pointer is null when no default logger is set, which counts as off.
bool DebugEnabled()
{
    auto* logger = spdlog::default_logger_raw();
    return logger && logger->should_log(spdlog::level::debug);
}

// The type id names the class; a stand-in of another class with the same id
// is ignored rather than misread.
template <class T>
const T* As(const EventBase& event)
{
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so callers
    // must test the result before using it.
    return dynamic_cast<const T*>(&event);
}

// Ids that are not in the map are passed over, so a repeated removal or a duplicate id in the list
// does no harm.
template <class Map, class Ids>
void EraseIds(Map& map, const Ids& ids)
{
    for (const auto& id : ids)
        map.erase(id);
}

// The bookmark events may carry either the device's own bookmark record or
// the core's; both come down to the device's record and a name.
[[maybe_unused]] DeviceBookmark ToDeviceBookmark(const DeviceBookmark& bookmark)
{
    return bookmark;
}

// The overload is picked by the element type of the event's bookmark list. The core's record names
// a single channel where the device's has a list, so the result holds one channel or none.
[[maybe_unused]] DeviceBookmark ToDeviceBookmark(const Bookmark& bookmark)
{
    DeviceBookmark converted;
    converted.deviceID = bookmark.deviceID;
    converted.startTime = bookmark.startTime;
    converted.endTime = bookmark.endTime;
    // An empty channel id has to give an empty list, not a list holding one empty id.
    if (!bookmark.channelID.empty())
        converted.channelIDs.push_back(bookmark.channelID);
    converted.name = bookmark.name;
    converted.overlappedID = bookmark.overlappedID;
    converted.bookmarkID = bookmark.bookmarkID;
    converted.eventLogID = bookmark.eventLogID;
    return converted;
}

// The three overloads let the update event carry plain names or whole records as its map values.
// Each returns a reference into its argument, so the caller has to copy the name while the event
// is alive.
[[maybe_unused]] const std::string& NameOf(const std::string& name)
{
    return name;
}

[[maybe_unused]] const std::string& NameOf(const Bookmark& bookmark)
{
    return bookmark.name;
}

[[maybe_unused]] const std::string& NameOf(const DeviceBookmark& bookmark)
{
    return bookmark.name;
}

} // namespace

// Works in two stages. Event types that need a shared record built first are handled in this
// switch, where each case takes the lock for itself and returns; the rest leave the switch and go
// to ApplyLocked under one lock. The mutex is not recursive, so LoadFullInfo, which locks on its
// own, must be called with no lock held.
void QCoreServiceDatabase::UpdateByEvent(const std::shared_ptr<EventBase>& eventPtr)
{
    if (!eventPtr)
        return;
    const EventBase& event = *eventPtr;
    const int type = event.EventTypeId();

    // Records that need a fresh shared copy are made before the lock is
    // taken; the lock then only links them in.
    switch (type) {
    case 10001:
        if (const auto* e = As<FullInfoEvent>(event))
            LoadFullInfo(*e);
        return;
    case 10006:
        if (const auto* e = As<SaveLayoutEvent>(event)) {
            auto layout = std::make_shared<const Layout>(e->layout);
            std::lock_guard<std::mutex> lock(m_mutex);
            // Only the pointer in the map is replaced. A reader that copied the former pointer
            // goes on with the old, unchanged record.
            m_layouts.insert_or_assign(e->layout.layoutID, std::move(layout));
        }
        return;
    case 10038:
        if (const auto* e = As<SaveLayoutsEvent>(event)) {
            CLOG_DEBUG(Tag, "QCoreServiceDatabase::SaveLayouts ");
            // The copies are gathered first so that a single locking links them all in; a reader
            // sees either none or all of the batch.
            std::vector<LayoutPtr> layouts;
            for (const auto& entry : e->layouts) {
                layouts.push_back(std::make_shared<const Layout>(entry.second));
                CLOG_DEBUG(Tag, "SaveLayouts name:{}", entry.second.name);
                for (const LayoutItem& item : entry.second.items)
                    CLOG_DEBUG(Tag, "SaveLayouts deviceId:{} channelId:{} channelID:{}", item.deviceID,
                               item.channelID, item.layoutItemID);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            // The key is a reference to a string inside the record. That stays valid while the
            // pointer is moved into the map, because the record itself does not move.
            for (LayoutPtr& layout : layouts)
                m_layouts.insert_or_assign(layout->layoutID, std::move(layout));
        }
        return;
    case 10012:
        if (const auto* e = As<AddDeviceEvent>(event)) {
            auto device = std::make_shared<const Device>(e->device);
            std::lock_guard<std::mutex> lock(m_mutex);
            // Creates the slot or reuses the one under this id, and then both halves are
            // overwritten. Setting the status here matters: later status events are applied only
            // to slots that already have one.
            DeviceSlot& slot = m_devices[e->device.deviceID];
            slot.device = std::move(device);
            slot.status = e->deviceStatus;
        }
        return;
    case 10024:
    case 10035: {
        // Both event types replace device records in the same way and differ only in their class,
        // so the list is picked first and the rest is shared. It points into the event, which
        // outlives this call.
        const std::vector<Device>* list = nullptr;
        if (const auto* e = As<SaveDevicesCredentialEvent>(event))
            list = &e->devices;
        else if (const auto* u = As<UpdateDevicesEvent>(event))
            list = &u->devices;
        if (!list)
            return;
        std::vector<DevicePtr> devices;
        for (const Device& device : *list)
            devices.push_back(std::make_shared<const Device>(device));
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the device half changes and a known device keeps its status. An unknown id gets a
        // slot without a status, and status events for it are dropped until an add event or a full
        // load brings one.
        for (DevicePtr& device : devices)
            m_devices[device->deviceID].device = std::move(device);
        return;
    }
    case 1:
        if (const auto* e = As<DeviceEvents::DeviceStatusEvent>(event)) {
            // The device record is optional in this event. Null means that only the status changed
            // and the cached record stays.
            DevicePtr device = e->device ? std::make_shared<const Device>(*e->device) : nullptr;
            std::lock_guard<std::mutex> lock(m_mutex);
            auto slot = m_devices.find(e->deviceID);
            // A status for an unknown id is dropped rather than stored, so an event arriving after
            // the device's removal does not bring its slot back.
            if (slot == m_devices.end() || !slot->second.status)
                return;
            // Replaces the status as a whole, including the channel statuses merged in by earlier
            // channel events.
            slot->second.status = e->deviceStatus;
            if (device)
                slot->second.device = std::move(device);
        }
        return;
    case 9:
        if (const auto* e = As<DeviceEvents::Z4DeviceConnectionTypeChangeEvent>(event)) {
            CLOG_DEBUG(Tag, "Z4DeviceConnectionTypeChangeEventType occured {}, {}",
                       e->device.connectionInfo.connectionType, e->device.connectionInfo.connectedType);
            auto device = std::make_shared<const Device>(e->device);
            std::lock_guard<std::mutex> lock(m_mutex);
            // Uses find instead of the index operator, which would leave an empty slot behind for
            // an unknown id. A slot must hold a device, a status or both.
            auto slot = m_devices.find(e->device.deviceID);
            if (slot != m_devices.end() && slot->second.device)
                slot->second.device = std::move(device);
        }
        return;
    default:
        break;
    }

    // Held for the whole of ApplyLocked, so a change that touches several members, such as a user
    // and the role that follows, is seen complete by readers.
    std::lock_guard<std::mutex> lock(m_mutex);
    ApplyLocked(event);
}

// The caller holds the mutex, so nothing called from here may lock it again. An event whose class
// does not match its type id changes nothing.
void QCoreServiceDatabase::ApplyLocked(const EventBase& event)
{
    switch (event.EventTypeId()) {
    case 10002:
        if (const auto* e = As<SaveUserGroupEvent>(event)) {
            m_userGroups.insert_or_assign(e->userGroup.userGroupID, e->userGroup);
            // A right changed mid-session takes effect at once.
            if (!m_loginUser.userID.empty() && e->userGroup.userGroupID == m_loginUser.userGroupID) {
                // The resource filter is derived from the role, so it has to be worked out again
                // after the role is replaced; otherwise group walks would go on using the old
                // rights.
                m_loginUserRole = e->userGroup;
                UpdateResourceFilterLocked();
            }
        }
        break;
    case 10003:
        if (const auto* e = As<RemoveUserGroupsEvent>(event))
            EraseIds(m_userGroups, e->userGroupIDs);
        break;
    case 10004:
        if (const auto* e = As<SaveUserEvent>(event)) {
            m_users.insert_or_assign(e->user.userID, e->user);
            // Matches by user id, not by login id. The empty check keeps a record with an empty id
            // from being taken for the login user while none is set.
            if (!m_loginUser.userID.empty() && e->user.userID == m_loginUser.userID) {
                m_loginUser = e->user;
                PickLoginRoleLocked();
            }
        }
        break;
    case 10005:
        if (const auto* e = As<RemoveUsersEvent>(event))
            EraseIds(m_users, e->userIDs);
        break;
    case 10007:
        if (const auto* e = As<RemoveLayoutsEvent>(event))
            EraseIds(m_layouts, e->layoutIDs);
        break;
    case 10008:
        if (const auto* e = As<SaveSequenceLayoutEvent>(event))
            m_sequenceLayouts.insert_or_assign(e->sequenceLayout.sequenceID, e->sequenceLayout);
        break;
    case 10009:
        if (const auto* e = As<RemoveSequenceLayoutsEvent>(event))
            EraseIds(m_sequenceLayouts, e->sequenceLayoutIDs);
        break;
    case 10010:
        if (const auto* e = As<SaveWebpageEvent>(event))
            m_webpages.insert_or_assign(e->webpage.webpageID, e->webpage);
        break;
    case 10011:
        if (const auto* e = As<RemoveWebpagesEvent>(event))
            EraseIds(m_webpages, e->webpageIDs);
        break;
    case 10013:
        if (const auto* e = As<RemoveDevicesEvent>(event)) {
            // A device is known in two places, its slot and the group index, and both must let go
            // of it. Ids without a slot are still passed to the index.
            for (const std::string& id : e->deviceIDs) {
                m_devices.erase(id);
                m_groupIndex.RemoveDeviceResources(id);
            }
        }
        break;
    case 10016:
        if (const auto* e = As<SaveEventRuleEvent>(event))
            m_eventRules.insert_or_assign(e->eventRule.eventRuleID, e->eventRule);
        break;
    case 10017:
        if (const auto* e = As<RemoveEventRulesEvent>(event))
            EraseIds(m_eventRules, e->eventRuleIDs);
        break;
    case 10018:
        if (const auto* e = As<SaveEventScheduleEvent>(event))
            m_eventSchedules.insert_or_assign(e->eventSchedule.scheduleID, e->eventSchedule);
        break;
    case 10019:
        if (const auto* e = As<RemoveEventSchedulesEvent>(event))
            EraseIds(m_eventSchedules, e->eventScheduleIDs);
        break;
    case 10021:
        if (const auto* e = As<SaveEventEmailEvent>(event))
            m_eventEmail = e->eventEmail;
        break;
    case 10022:
        // Drops only the cache's own reference. A caller that already got the settings from
        // GetEventEmail keeps a valid record, while later calls get null.
        if (As<RemoveEventEmailEvent>(event))
            m_eventEmail.reset();
        break;
    case 10023:
        ApplySaveChannelsLocked(event);
        break;
    case 10030:
        // Group and mapping changes all go through the index object, which holds the groups, the
        // mappings and the tree built from them. Changing one of these elsewhere would let them
        // drift apart.
        if (const auto* e = As<SaveGroupEvent>(event))
            m_groupIndex.SaveGroup(e->group);
        break;
    case 10031:
        if (const auto* e = As<RemoveGroupsEvent>(event))
            m_groupIndex.RemoveGroups(e->groupIDs);
        break;
    case 10032:
        if (const auto* e = As<AddGroupMappingEvent>(event))
            m_groupIndex.AddMappings(e->groupID, e->mappings);
        break;
    case 10033:
        if (const auto* e = As<RemoveGroupMappingEvent>(event))
            m_groupIndex.RemoveMappings(e->groupID, e->itemIDs);
        break;
    case 10034:
        if (const auto* e = As<UpdateGroupMappingEvent>(event))
            m_groupIndex.MoveMappings(e->sourceGroupID, e->targetGroupID, e->itemIDs);
        break;
    case 10045:
        if (const auto* e = As<UpdateLdapSettingEvent>(event))
            m_ldapSetting = e->ldapSetting;
        break;
    case 2:
        ApplyChannelStatusLocked(event);
        break;
    // Kept apart from the device slots, so a value is stored even for an id that has no slot. If a
    // status name arrives with 1 and then with 0, one entry with 0 remains.
    case 8:
        // The latest value of a health status replaces the stored one.
        if (const auto* e = As<DeviceEvents::DeviceLatestStatusEvent>(event))
            m_devicesLatestStatus[e->deviceID].insert_or_assign(e->eventName, static_cast<std::uint8_t>(e->status));
        break;
    // The three bookmark types share one handler, which tells them apart by class.
    case 11:
    case 12:
    case 13:
        ApplyBookmarkEventLocked(event);
        break;
    default:
        break; // not followed by the cache
    }
}

// Merges the reported channels into the device's status and, where the event brings channel
// records, into the device itself. It needs both halves of the slot; channels the event does not
// mention keep what they had.
void QCoreServiceDatabase::ApplyChannelStatusLocked(const EventBase& event)
{
    const auto* e = As<DeviceEvents::ChannelStatusEvent>(event);
    if (!e)
        return;
    auto slot = m_devices.find(e->deviceID);
    if (slot == m_devices.end() || !slot->second.device) {
        CLOG_WARN(Tag, "UpdateChannelsStatus, can not find deviceID in db, id={}", e->deviceID);
        return;
    }
    if (!slot->second.status)
        return;
    DeviceStatus& status = *slot->second.status;
    std::shared_ptr<Device> changed; // one copy of the device for all its changed channels
    for (const auto& [channelID, channelStatus] : e->channelStatus) {
        if (channelStatus.channel) {
            // The cached device is shared and immutable, so it is copied on the first channel that
            // brings a record. With three channels reported and two records among them, there is
            // one copy, two channels replaced in it and three statuses stored.
            if (!changed)
                changed = std::make_shared<Device>(*slot->second.device);
            changed->channels.insert_or_assign(channelStatus.channel->channelID, *channelStatus.channel);
        }
        status.channelStatuses.insert_or_assign(channelID, channelStatus);
    }
    // Published once, after the loop, so the slot gets one finished record. Without any channel
    // record the cached pointer stays as it was.
    if (changed)
        slot->second.device = std::move(changed);
}

// The channels may belong to several devices in any order. They are collected into one working
// copy per device, and the copies are put into the slots at the end.
void QCoreServiceDatabase::ApplySaveChannelsLocked(const EventBase& event)
{
    const auto* e = As<SaveChannelsEvent>(event);
    if (!e)
        return;
    std::map<std::string, std::shared_ptr<Device>> changed; // one copy per device touched
    for (const DeviceChannel& channel : e->channels) {
        // The index operator adds a null pointer the first time a device id turns up, which is the
        // sign to make the copy. Later channels of that device find it and add to it.
        auto& copy = changed[channel.deviceID];
        if (!copy) {
            // An unknown device id starts from an empty device, so its channels are kept even
            // before the device's own record arrives.
            auto slot = m_devices.find(channel.deviceID);
            copy = slot != m_devices.end() && slot->second.device ? std::make_shared<Device>(*slot->second.device)
                                                                  : std::make_shared<Device>();
        }
        copy->channels.insert_or_assign(channel.channelID, channel);
        // A channel no longer in use stays in the device's channel map but leaves the groups. The
        // index knows it by the joined key, for example "dev1_ch2" for channel ch2 of device dev1.
        if (!channel.use)
            m_groupIndex.RemoveResource(channel.deviceID + "_" + channel.channelID);
    }
    // Writes only the device half, so an existing status survives. An unknown id gets its slot
    // here.
    for (auto& [deviceID, device] : changed)
        m_devices[deviceID].device = std::move(device);
}

// Each branch raises the device's revision before touching the records, even if the list is empty
// or names nothing cached. SyncDeviceBookmarks relies on this to notice that a list it is given
// may be out of date.
void QCoreServiceDatabase::ApplyBookmarkEventLocked(const EventBase& event)
{
    if (const auto* e = As<DeviceEvents::DeviceAddBookmarksEvent>(event)) {
        ++m_bookmarkRevisions[e->deviceID];
        for (const auto& bookmark : e->bookmarks) {
            DeviceBookmark record = ToDeviceBookmark(bookmark);
            // The id is copied out first because the record is moved in the same call; a key taken
            // from inside the record could be emptied by that move.
            std::string id = record.bookmarkID;
            m_bookmarks.insert_or_assign(std::move(id), std::move(record));
        }
    } else if (const auto* u = As<DeviceEvents::DeviceUpdateBookmarksEvent>(event)) {
        ++m_bookmarkRevisions[u->deviceID];
        for (const auto& [id, value] : u->bookmarks) {
            // An update can only rename. An id that is not cached is passed over, since the event
            // may carry no more than a name, too little to make a record from.
            auto cached = m_bookmarks.find(id);
            if (cached != m_bookmarks.end())
                cached->second.name = NameOf(value);
        }
    } else if (const auto* r = As<DeviceEvents::DeviceRemoveBookmarksEvent>(event)) {
        ++m_bookmarkRevisions[r->deviceID];
        EraseIds(m_bookmarks, r->bookmarkIds);
    }
}

// To be called with the mutex held and after m_loginUser was replaced, since the role is looked up
// by that user's group id.
void QCoreServiceDatabase::PickLoginRoleLocked()
{
    // The role follows the user; a role the cache does not hold grants nothing.
    auto role = m_userGroups.find(m_loginUser.userGroupID);
    m_loginUserRole = role != m_userGroups.end() ? role->second : UserGroup{};
    UpdateResourceFilterLocked();
}

// Takes the lock itself, so the caller must not hold it. Lists from the event replace the cached
// ones outright: a record the event does not contain is gone afterwards.
void QCoreServiceDatabase::LoadFullInfo(const FullInfoEvent& event)
{
    // Everything is copied before the lock is taken and swapped in under it;
    // the previous contents are freed after it.
    auto userGroups = event.userGroups;
    auto users = event.users;
    auto sequenceLayouts = event.sequenceLayouts;
    auto webpages = event.webpages;
    auto eventRules = event.eventRules;
    auto eventSchedules = event.eventSchedules;
    auto devicesLatestStatus = event.devicesLatestStatus;
    auto eventEmail = event.eventEmail;
    auto ldapSetting = event.ldapSetting;
    auto statistics = event.statistics;
    std::map<std::string, LayoutPtr> layouts;
    // The end hint makes each insertion cheap when the ids come in ascending order. With another
    // order the result is the same, only slower.
    for (const auto& [id, layout] : event.layouts)
        layouts.emplace_hint(layouts.end(), id, std::make_shared<const Layout>(layout));
    std::unordered_map<std::string, DeviceSlot> devices;
    devices.reserve(event.devices.size());
    // Devices and statuses are joined by id in two passes. With devices A and B and statuses for B
    // and C, A gets only a device, B both and C only a status.
    for (const auto& [id, device] : event.devices)
        devices[id].device = std::make_shared<const Device>(device);
    for (const auto& [id, status] : event.devicesStatus)
        devices[id].status = status;
    // Built in a local object so that working out the group tree does not keep readers waiting.
    QCoreServiceDatabaseGroupIndex groupIndex;
    groupIndex.Load(event.groups, event.groupMappings);
    std::map<std::string, DeviceBookmark> bookmarks; // emptied: refilled device by device

    std::size_t userGroupCount = 0, userCount = 0, layoutCount = 0, bookmarkCount = 0;
    {
        // One locking covers all the swaps and the login user's update, so no reader can see, say,
        // new users beside old user groups.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_userGroups.swap(userGroups);
        m_users.swap(users);
        std::swap(m_groupIndex, groupIndex);
        m_layouts.swap(layouts);
        m_sequenceLayouts.swap(sequenceLayouts);
        m_webpages.swap(webpages);
        m_eventRules.swap(eventRules);
        m_eventSchedules.swap(eventSchedules);
        m_devices.swap(devices);
        m_devicesLatestStatus.swap(devicesLatestStatus);
        m_eventEmail.swap(eventEmail);
        std::swap(m_ldapSetting, ldapSetting);
        std::swap(m_statistics, statistics);
        // The bookmark revisions are left alone and go on counting. Starting again at 0 could let
        // a number taken earlier match a later, different state.
        m_bookmarks.swap(bookmarks);

        // The map is keyed by user id while the login is known by its login id, hence the walk
        // over all users. It must follow the swap to search the new ones.
        for (const auto& [id, user] : m_users) {
            if (user.loginID == m_loginUserID) {
                m_loginUser = user;
                break;
            }
        }
        auto role = m_userGroups.find(m_loginUser.userGroupID);
        if (role != m_userGroups.end())
            m_loginUserRole = role->second;
        // Comes last because the filter depends on both the login user and the role set just
        // above.
        UpdateResourceFilterLocked();

        // The sizes are taken under the lock and logged after it is released, so that logging does
        // not hold up readers.
        userGroupCount = m_userGroups.size();
        userCount = m_users.size();
        layoutCount = m_layouts.size();
        bookmarkCount = m_bookmarks.size();
    }
    CLOG_DEBUG(Tag, "SetFullInfo usergroups:{} users:{}, layouts:{}, bookmarks:{}", userGroupCount, userCount,
               layoutCount, bookmarkCount);
    // After the swap the new tree is in m_groupIndex and the local one holds the old, so printing
    // the relations needs the lock again. The groups are read from the event and need none.
    if (DebugEnabled()) {
        for (const auto& [id, group] : event.groups)
            CLOG_DEBUG(Tag, "SetFullInfo GroupINFO, groupID={}, parentGroupID={}, channels={}", id,
                       group.parentGroupID, group.mappings.size());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_groupIndex.LogRelations("SetFullInfo");
    }
}

std::uint64_t QCoreServiceDatabase::BookmarkRevision(const std::string& deviceID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return BookmarkRevisionLocked(deviceID);
}

// A device without bookmark events so far counts as 0. Looking it up with find adds no entry, so
// merely asking leaves the map unchanged.
std::uint64_t QCoreServiceDatabase::BookmarkRevisionLocked(const std::string& deviceID) const
{
    const auto found = m_bookmarkRevisions.find(deviceID);
    return found != m_bookmarkRevisions.end() ? found->second : 0;
}

// The three results are added to, not cleared, so callers should pass them empty. If b1 and b2 are
// cached for the device and b2 and b3 were fetched, b3 goes to `added`, b2 to `changed` and b1 to
// `removed`.
bool QCoreServiceDatabase::SyncDeviceBookmarks(const std::string& deviceID, const std::vector<DeviceBookmark>& fetched,
                                               std::vector<DeviceBookmark>& added,
                                               std::map<std::string, std::string>& changed,
                                               std::vector<std::string>& removed, std::optional<std::uint64_t> readAt)
{
    std::set<std::string> fetchedIDs;
    for (const DeviceBookmark& bookmark : fetched)
        fetchedIDs.insert(bookmark.bookmarkID);

    std::lock_guard<std::mutex> lock(m_mutex);
    // Compared under the same lock as the update, so no event can slip in between. If the list was
    // asked for at revision 4 and one event came since, the count is 5 and nothing is touched, the
    // results included.
    if (readAt && BookmarkRevisionLocked(deviceID) != *readAt)
        return false;
    for (const DeviceBookmark& bookmark : fetched) {
        // Stores a copy only if the id is new. An id that occurs twice in the fetched list is
        // added the first time and reported as changed the second.
        auto [cached, inserted] = m_bookmarks.try_emplace(bookmark.bookmarkID, bookmark);
        if (inserted) {
            added.push_back(bookmark);
        } else {
            // Only the name is taken over; the other cached fields stay. The entry goes into
            // `changed` even when the name is the same as before.
            cached->second.name = bookmark.name;
            changed[bookmark.bookmarkID] = bookmark.name;
        }
    }
    // Ids are collected first because erasing inside the loop would invalidate its iterator. The
    // device check spares other devices' bookmarks, and an empty fetched list removes all of this
    // device's.
    std::vector<std::string> gone;
    for (const auto& [id, bookmark] : m_bookmarks)
        if (bookmark.deviceID == deviceID && fetchedIDs.count(id) == 0)
            gone.push_back(id);
    for (const std::string& id : gone)
        m_bookmarks.erase(id);
    removed.insert(removed.end(), gone.begin(), gone.end());
    return true;
}
