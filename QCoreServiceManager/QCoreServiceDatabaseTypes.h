#pragma once

// Small value types handed out by the viewer's object cache.

#include <Define/UserPermission.h>

#include <cstdint>
#include <set>
#include <string>

// What a resource group and its sub-groups hold that the login user may see.
// Only ever added to, so several groups can be gathered into one.
struct GroupResources
{
    std::set<std::string> channels; // channel keys "<device id>_<channel id>"
    std::set<std::string> webpages; // web page ids
};

// Media-open counters of this run of the program; they are folded into the
// stored usage statistics and never stored themselves.
struct SessionStatistics
{
    std::int32_t sessionMediaOpenCount = 0;
    std::int32_t sessionResponseTimeSum = 0; // ms
};
