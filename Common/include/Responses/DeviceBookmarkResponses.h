#pragma once

#include <ResponseBase.h>
#include <Requests/DeviceBookmarkRequests.h>

#include <string>
#include <vector>

namespace Corvane::Device {

struct DeviceAddBookmarkResponse : ResponseBase
{
    std::string bookmarkID; // assigned by the device
};

struct DeviceGetAllBookmarkResponse : ResponseBase
{
    std::vector<DeviceBookmark> bookmarks; // in reply order
};

} // namespace Corvane::Device
