#pragma once

// Requests of the account side of the core: login and logout, the event
// service, users, user groups (roles) and the LDAP settings.

#include <Events/EventBase.h>
#include <Records/LdapSetting.h>
#include <Records/User.h>
#include <Records/UserGroup.h>
#include <RequestBase.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {

// Receives every event meant for the logged-in user's session.
using CoreEventHandler = std::function<void(const std::shared_ptr<EventBase>&)>;

// The login id travels in userName.
struct LoginRequest : RequestBase
{
    bool isHashed = false; // password holds the stored digest already
    std::string password;  // never logged
};

struct LogoutRequest : RequestBase
{
};

struct StartEventServiceRequest : RequestBase
{
    CoreEventHandler eventHandler;
};

struct SaveUserGroupRequest : RequestBase
{
    UserGroup userGroup;
};

struct SaveUserRequest : RequestBase
{
    User user;
};

// User ids for RemoveUsers, user-group ids for RemoveUserGroups.
struct RemoveUsersRequest : RequestBase
{
    std::vector<std::string> ids;
};

struct UpdateLdapSettingRequest : RequestBase
{
    LdapSetting ldapSetting;
};

// Connect, bind and search with the settings being edited (not the stored
// ones). The bind password travels in ldapSetting.adminPassword.
struct LdapConnectRequest : RequestBase
{
    LdapSetting ldapSetting;
    bool isSsl = false; // the URL's scheme is "ldaps"
    bool isServerChanged = false;
};

} // namespace Corvane::Core
