#pragma once

#include <RequestBase.h>
#include <ResponseBase.h>
#include <Records/LdapSetting.h>

#include <string>
#include <vector>

namespace Corvane::Core {

// A user found in the directory, as the user setup screen lists it.
struct LdapUser
{
    std::string accountName; // "uid", else "sAMAccountName"
    std::string displayName;
    std::string email;
    std::string dn;
    std::string objectClass; // the first accepted object class, else empty
};

// Connect, bind and search with the settings being edited (not the stored
// ones). The bind password travels in ldapSetting.adminPassword.
struct LdapConnectRequest : RequestBase
{
    LdapSetting ldapSetting;
    bool isSsl = false; // the URL's scheme is "ldaps"
    bool isServerChanged = false;
};

struct LdapConnectResponse : ResponseBase
{
    bool connSuccess = false;   // the bind succeeded
    bool searchSuccess = false; // the search succeeded
    std::string errorMessage;   // the LDAP library's text of the failed step
    std::vector<LdapUser> ldapUsers;
};

} // namespace Corvane::Core
