#pragma once

#include <list>
#include <map>
#include <set>
#include <string>

namespace Corvane::Core {

// The resources one user group may use, folded from its resource rows.
struct UserGroupResource
{
    // device id -> channel ids
    std::map<std::string, std::set<std::string>> devices;
    std::list<std::string> webpages;
    std::list<std::string> layouts;
};

} // namespace Corvane::Core
