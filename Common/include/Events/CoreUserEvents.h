/*
 * Tells receivers about changed roles, users and LDAP settings. Roles and users are saved one
 * whole record at a time and removed by lists of ids. The LDAP settings are a single record, sent
 * whole on update, with no remove event.
 */
#pragma once

// Core events about users, user groups (roles) and the LDAP settings.

#include "Events/EventBase.h"
#include "Records/LdapSetting.h"
#include "Records/User.h"
#include "Records/UserGroup.h"

#include <string>
#include <vector>

namespace Corvane::Core {

struct SaveUserGroupEvent : EventBase {
    std::string EventTypeName() const override { return "SaveUserGroupEvent"; }
    int EventTypeId() const override { return 10002; }

    UserGroup userGroup;
};

struct RemoveUserGroupsEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveUserGroupsEvent"; }
    int EventTypeId() const override { return 10003; }

    std::vector<std::string> userGroupIDs;
};

struct SaveUserEvent : EventBase {
    std::string EventTypeName() const override { return "SaveUserEvent"; }
    int EventTypeId() const override { return 10004; }

    User user;
};

struct RemoveUsersEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveUsersEvent"; }
    int EventTypeId() const override { return 10005; }

    std::vector<std::string> userIDs;
};

struct UpdateLdapSettingEvent : EventBase {
    std::string EventTypeName() const override { return "UpdateLdapSettingEvent"; }
    // 10045 lies far from the 10002-10005 of the user and role events, so do not select this
    // header's events by an id range.
    int EventTypeId() const override { return 10045; }

    LdapSetting ldapSetting;
};

} // namespace Corvane::Core
