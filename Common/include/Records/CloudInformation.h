#pragma once

#include <string>

namespace Corvane::Core {

// The installation's cloud account. The password is clear text in memory
// only; the management database keeps it enciphered.
struct CloudInformation
{
    std::string cloudID;
    std::string userName;
    std::string password;
};

} // namespace Corvane::Core
