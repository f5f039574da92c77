#pragma once

#include <string>

namespace Corvane::Core {

// A web page that users can open in a layout tile (T_WEBPAGE).
struct Webpage
{
    std::string webpageID;
    std::string name;
    std::string url;
    bool useAuth = false;
    std::string userName;
    std::string password; // clear in memory; stored enciphered
};

} // namespace Corvane::Core
