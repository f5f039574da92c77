// The rights of the logged-in user: UserSession::HasRight (the device
// rights the PTZ audit asks about) and UserSession::Admit, the check every
// request of the core passes before it runs (RequestRights.h).

#include "UserSession.h"
#include "UserSessionSupport.h"

#include "RequestRights.h"
#include "database/DatabaseManager.h"

#include <algorithm>
#include <set>
#include <string>

namespace Corvane::Core {

namespace {

bool IsAdministrator(const User& user)
{
    return user.userType == 0 || user.userType == 1;
}

bool RoleHolds(const UserGroup& role, RoleRight right)
{
    switch (right) {
    case RoleRight::None:
        return true;
    case RoleRight::Playback:
        return role.playback;
    case RoleRight::ExportVideo:
        return role.exportVideo;
    case RoleRight::PtzControl:
        return role.ptzControl;
    case RoleRight::DeviceControl:
        // The group editor stores the administrators' group without the
        // flag (no screen offers it); the administrators keep the device
        // maintenance all the same.
        return role.deviceControl || role.isAdminGroup;
    case RoleRight::Audio:
        return role.audio;
    case RoleRight::Microphone:
        return role.mic;
    }
    return false;
}

// Whether `role` lets its users use what `scope` names.
bool RoleCovers(const UserGroup& role, const RequestScope& scope, const Device& stored)
{
    if (scope.deviceID.empty() || role.accessAllResource)
        return true;
    if (!role.resources)
        return false;
    const auto granted = role.resources->devices.find(scope.deviceID);
    if (granted == role.resources->devices.end() || granted->second.empty())
        return false;
    const std::set<std::string>& channels = granted->second;
    const bool named = std::all_of(scope.channelIDs.begin(), scope.channelIDs.end(),
                                   [&](const std::string& channel) { return channels.count(channel) != 0; });
    if (!named)
        return false;
    if (!scope.everyChannel)
        return true;
    // Every channel of the device: all those stored, and at least one.
    if (stored.channels.empty())
        return false;
    return std::all_of(stored.channels.begin(), stored.channels.end(),
                       [&](const auto& channel) { return channels.count(channel.first) != 0; });
}

} // namespace

bool UserSession::HasRight(UserRight right) const
{
    if (!m_user || !m_databaseManager)
        return false;
    const auto& roles = m_databaseManager->GetUserGroups();
    const auto role = roles.find(m_user->userGroupID);
    if (role == roles.end())
        return false;
    switch (right) {
    case UserRight::PtzControl:
        return RoleHolds(role->second, RoleRight::PtzControl);
    case UserRight::DeviceControl:
        return RoleHolds(role->second, RoleRight::DeviceControl);
    case UserRight::Microphone:
        return RoleHolds(role->second, RoleRight::Microphone);
    }
    return false;
}

ErrorCode UserSession::Admit(const RequestRule& rule, const RequestScope& scope, std::string* why) const
{
    auto refuse = [why](const char* reason) {
        if (why)
            *why = reason;
        return ErrorCode::PermissionDenied;
    };
    if (rule.caller == RequestCaller::Anyone)
        return ErrorCode::Success;
    if (!m_user || !m_databaseManager)
        return refuse("no user is logged in");
    // The stored record, not the copy taken at login: a user removed or
    // changed since counts as he is now.
    const auto& users = m_databaseManager->GetUsers();
    const auto current = users.find(m_user->userID);
    if (current == users.end())
        return refuse("the logged-in user is no longer stored");
    const User& user = current->second;
    const bool administrator = IsAdministrator(user);
    if (rule.caller == RequestCaller::Administrator && !administrator)
        return refuse("the user is no administrator");

    const auto& roles = m_databaseManager->GetUserGroups();
    const auto role = roles.find(user.userGroupID);
    if (rule.right != RoleRight::None) {
        if (role == roles.end())
            return refuse("the user's group is not stored");
        if (!RoleHolds(role->second, rule.right)) {
            if (why)
                *why = std::string("the user's group lacks the ") + RequestRights::RightName(rule.right) + " right";
            return ErrorCode::PermissionDenied;
        }
    }
    if (rule.scoped && !administrator && !scope.deviceID.empty()) {
        if (role == roles.end())
            return refuse("the user's group is not stored");
        if (!RoleCovers(role->second, scope, m_databaseManager->GetDevice(scope.deviceID)))
            return refuse("the device or channel is not one of the user's group");
    }
    return ErrorCode::Success;
}

bool UserSession::MayChangeOwnedBy(const std::string& owner) const
{
    if (!m_user || !m_databaseManager)
        return false;
    const auto& users = m_databaseManager->GetUsers();
    const auto current = users.find(m_user->userID);
    if (current == users.end())
        return false;
    if (IsAdministrator(current->second))
        return true;
    return !owner.empty() && (owner == current->second.userID || owner == m_loginID);
}

bool SessionSupport::MayArrangeResources(const UserSession& session)
{
    const std::optional<User>& user = session.GetUser();
    if (!user)
        return true;
    return user->userType == 0 || user->userType == 1;
}

} // namespace Corvane::Core
