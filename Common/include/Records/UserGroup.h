#pragma once

#include "UserGroupResource.h"

#include <optional>
#include <string>

namespace Corvane::Core {

// A user group (role) with its permission flags (T_USER_GROUP).
struct UserGroup
{
    std::string userGroupID;
    std::string name;
    bool isAdminGroup = false;
    bool playback = false;
    bool exportVideo = false;
    bool ptzControl = false;
    bool deviceControl = false;
    bool captureLocalRecording = false;
    bool audio = false;
    bool mic = false;
    bool accessAllResource = false;
    // Absent as read from T_USER_GROUP; the load fills it for every group.
    std::optional<UserGroupResource> resources;
};

} // namespace Corvane::Core
