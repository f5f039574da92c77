#pragma once

#include <string>

namespace Corvane::Core {

// LDAP server settings (T_LDAP). The bind password is kept in memory only
// and never stored.
struct LdapSetting
{
    std::string serverUrl;
    std::string adminDN;
    std::string adminPassword;
    std::string searchBase;
    std::string searchFilter;
};

} // namespace Corvane::Core
