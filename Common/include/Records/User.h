#pragma once

#include <string>

namespace Corvane::Core {

// A user of the installation (T_USER). `password` holds the password digest
// (64 lower-case hexadecimal characters), never the password itself.
struct User
{
    std::string userID;
    std::string loginID;
    std::string password;
    std::string userGroupID;
    std::string name;
    int userType = 1; // 0: the administrator made by the first-run setup
    std::string description;
    std::string email;
    bool ldapUser = false;
    std::string dn;
};

} // namespace Corvane::Core
