#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// SMTP settings of e-mail event actions (T_EMAIL), held by shared pointer.
struct EventEmail
{
    std::string sender;
    std::string receiver;
    std::string serverAddress;
    std::string id;       // SMTP account
    std::string password; // clear in memory; stored enciphered
    std::string port;     // decimal text
    bool authentication = false;
    std::int32_t interval = 5; // seconds
};

} // namespace Corvane::Core
