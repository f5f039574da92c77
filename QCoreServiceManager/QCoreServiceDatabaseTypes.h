#pragma once

// Small value types handed out by the viewer's object cache.

#include <cstdint>
#include <set>
#include <string>

// The rights of the logged-in user's role, in the role's order.
struct UserPermission
{
    bool playback = false;
    bool exportVideo = false;
    bool ptzControl = false;
    bool deviceControl = false;
    bool captureLocalRecording = false;
    bool audio = false;
    bool mic = false;
};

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
