// UserSession::ProcessFullInfoEvent: the whole object model the user may
// see, handed to the Qt bridge right after its event service started.
// Users of type 0 (owner) and 1 see everything; users of type 2 and above
// see what their role (user group) allows.

#include "UserSession.h"

#include "database/DatabaseManager.h"

#include <Events/CoreFullInfoEvent.h>
#include <Log.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>

namespace Corvane::Core {

namespace {

constexpr int OwnerUserType = 0;
constexpr int FullAccessUserType = 1;

// "<device id>_<channel id>" split at "_"; nothing unless exactly two parts.
bool SplitChannelKey(const std::string& key, std::string& deviceID, std::string& channelID)
{
    const auto first = key.find('_');
    if (first == std::string::npos || key.find('_', first + 1) != std::string::npos)
        return false;
    deviceID = key.substr(0, first);
    channelID = key.substr(first + 1);
    return true;
}

// The groups a restricted user is shown: those that hold one of the
// mappings he is given, and the groups above them. A group holding only
// what he may not use (the one made for a device he may not use, named
// after it) is left out, and a kept group lists only his mappings.
std::map<std::string, Group> GroupsLeadingTo(const std::map<std::string, Group>& groups,
                                             const std::map<std::string, std::string>& mappings)
{
    std::map<std::string, Group> kept;
    for (const auto& [key, groupID] : mappings) {
        // Up the parents until a group already kept, one that does not
        // exist, or a cycle in the parent ids.
        std::string id = groupID;
        for (std::size_t steps = 0; steps <= groups.size(); ++steps) {
            if (kept.count(id) != 0)
                break;
            const auto group = groups.find(id);
            if (group == groups.end())
                break;
            Group copy = group->second;
            copy.mappings.clear();
            kept.emplace(id, std::move(copy));
            id = group->second.parentGroupID;
        }
    }
    for (const auto& [key, groupID] : mappings) {
        auto group = kept.find(groupID);
        if (group == kept.end())
            continue;
        const auto& stored = groups.at(groupID).mappings;
        const auto source = stored.find(key);
        if (source != stored.end())
            group->second.mappings.emplace(key, source->second);
    }
    return kept;
}

} // namespace

void UserSession::ProcessFullInfoEvent()
{
    if (!m_eventHandler || !m_user || !m_databaseManager)
        return;
    DatabaseManager& db = *m_databaseManager;
    const User& user = *m_user;
    CLOG_DEBUG(LogTag::Service, "Start FullInfoEvent for user={}", db.GetUsers().size());

    auto event = std::make_shared<FullInfoEvent>();
    // A layout or sequence belongs to the user whose id its owner field
    // holds; a record stamped with the login id instead is the user's too.
    auto ownedByUser = [&](const std::string& owner) {
        return owner == user.userID || (!m_loginID.empty() && owner == m_loginID);
    };
    const auto role = db.GetUserGroups().find(user.userGroupID);
    const UserGroup* userRole = role == db.GetUserGroups().end() ? nullptr : &role->second;

    // The user's own layouts, then those the role lists that exist.
    auto addLayouts = [&] {
        for (const auto& [id, layout] : db.GetLayouts())
            if (ownedByUser(layout.userName))
                event->layouts.emplace(id, layout);
        if (!userRole || !userRole->resources)
            return;
        for (const std::string& id : userRole->resources->layouts) {
            auto layout = db.GetLayouts().find(id);
            if (layout != db.GetLayouts().end())
                event->layouts.emplace(id, layout->second);
        }
    };

    if (user.userType == OwnerUserType || user.userType == FullAccessUserType) {
        event->userGroups = db.GetUserGroups();
        event->users = db.GetUsers();
        event->groups = db.GetGroups();
        event->groupMappings = db.GetChannelGroups();
        event->webpages = db.GetWebpages();
        event->devices = db.GetDevices();
        event->devicesStatus = db.GetDeviceStatuses();
        event->eventRules = db.GetEventRules();
        event->eventSchedules = db.GetEventSchedules();
        event->eventEmail = db.GetEventEmail();
        event->ldapSetting = db.GetLdapSetting();
        event->devicesLatestStatus = db.GetDeviceLatestStatuses();
        addLayouts();
    } else {
        if (userRole) {
            event->userGroups.emplace(userRole->userGroupID, *userRole);
            CLOG_DEBUG(LogTag::Service, "Start FullInfoEvent for userRole.accessAllResources={}",
                       userRole->accessAllResource);
            if (userRole->resources && userRole->accessAllResource) {
                event->groups = db.GetGroups();
                event->groupMappings = db.GetChannelGroups();
                event->webpages = db.GetWebpages();
                event->devices = db.GetDevices();
                event->devicesStatus = db.GetDeviceStatuses();
                addLayouts();
            } else if (userRole->resources) {
                const UserGroupResource& resources = *userRole->resources;
                for (const std::string& id : resources.webpages) {
                    auto page = db.GetWebpages().find(id);
                    if (page != db.GetWebpages().end())
                        event->webpages.emplace(id, page->second);
                }
                addLayouts();
                for (const auto& [deviceID, channelIDs] : resources.devices) {
                    auto device = db.GetDevices().find(deviceID);
                    auto status = db.GetDeviceStatuses().find(deviceID);
                    if (device == db.GetDevices().end() || status == db.GetDeviceStatuses().end())
                        continue;
                    Device trimmed = device->second;
                    trimmed.channels.clear();
                    DeviceStatus trimmedStatus = status->second;
                    trimmedStatus.channelStatuses.clear();
                    for (const std::string& channelID : channelIDs) {
                        auto channel = device->second.channels.find(channelID);
                        if (channel == device->second.channels.end())
                            continue;
                        trimmed.channels.emplace(channelID, channel->second);
                        auto channelStatus = status->second.channelStatuses.find(channelID);
                        if (channelStatus != status->second.channelStatuses.end())
                            trimmedStatus.channelStatuses.emplace(channelID, channelStatus->second);
                    }
                    event->devices.emplace(deviceID, std::move(trimmed));
                    event->devicesStatus.emplace(deviceID, std::move(trimmedStatus));
                }
                for (const auto& [key, groupID] : db.GetChannelGroups()) {
                    std::string deviceID;
                    std::string channelID;
                    if (!SplitChannelKey(key, deviceID, channelID))
                        continue;
                    auto device = event->devices.find(deviceID);
                    if (device == event->devices.end() || !device->second.channels.count(channelID))
                        continue;
                    CLOG_DEBUG(LogTag::Service,
                               "UserSession::ProcessFullInfoEvent() mapping device={} channel={} added", deviceID,
                               channelID);
                    event->groupMappings.emplace(key, groupID);
                }
                event->groups = GroupsLeadingTo(db.GetGroups(), event->groupMappings);
            }
        }
        // Restricted users see only themselves and their own role.
        auto self = db.GetUsers().find(user.userID);
        if (self != db.GetUsers().end())
            event->users.emplace(self->first, self->second);
        for (const auto& [userID, listed] : event->users) {
            auto listedRole = db.GetUserGroups().find(listed.userGroupID);
            if (listedRole != db.GetUserGroups().end())
                event->userGroups.emplace(listedRole->first, listedRole->second);
        }
    }

    for (const auto& [id, sequence] : db.GetSequenceLayouts())
        if (ownedByUser(sequence.userName))
            event->sequenceLayouts.emplace(id, sequence);
    event->statistics = db.GetStatistics();

    m_eventHandler(event);
}

} // namespace Corvane::Core
