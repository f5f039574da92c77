#pragma once

// Answers of the account side of the core: login and the LDAP browse.

#include <ResponseBase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Core {

struct LoginResponse : ResponseBase
{
    bool isLdapUser = false;        // the login id belongs to an LDAP user
    std::int32_t lockedSeconds = 0; // meaningful with AccountBlocked
    std::string userID;             // set when the login id exists
};

// A user found in the directory, as the user setup screen lists it.
struct LdapUser
{
    std::string accountName; // "uid", else "sAMAccountName"
    std::string displayName;
    std::string email;
    std::string dn;
    std::string objectClass; // the first accepted object class, else empty
};

struct LdapConnectResponse : ResponseBase
{
    bool connSuccess = false;   // the bind succeeded
    bool searchSuccess = false; // the search succeeded
    std::string errorMessage;   // the LDAP library's text of the failed step
    std::vector<LdapUser> ldapUsers;
};

} // namespace Corvane::Core
