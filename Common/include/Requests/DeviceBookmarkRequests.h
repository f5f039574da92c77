#pragma once

#include <RequestBase.h>
#include <Records/Bookmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Device {

// A bookmark as a recorder keeps it (not the core's own T_BOOKMARK row).
struct DeviceBookmark
{
    std::string deviceID;
    std::int64_t startTime = 0; // ms since 1970 UTC ("FromDate")
    std::int64_t endTime = 0;   // "ToDate"
    std::vector<std::string> channelIDs; // 1-based channel numbers
    std::string name;
    std::string category;
    std::string subCategory;
    std::int32_t overlappedID = -1;
    std::int32_t objectID = 0;
    std::string bookmarkID; // empty until the device assigned one
    std::string eventLogID; // kept by the client only, never sent
};

// A bookmark as the device's add event carries it (one channel, no
// category), in the form the lists keep.
inline DeviceBookmark DeviceBookmarkFromAddEvent(const Core::Bookmark& bookmark)
{
    DeviceBookmark record;
    record.bookmarkID = bookmark.bookmarkID;
    record.deviceID = bookmark.deviceID;
    if (!bookmark.channelID.empty())
        record.channelIDs = {bookmark.channelID};
    record.name = bookmark.name;
    record.startTime = bookmark.startTime;
    record.endTime = bookmark.endTime;
    record.overlappedID = bookmark.overlappedID;
    record.eventLogID = bookmark.eventLogID;
    return record;
}

struct DeviceAddBookmarkRequest : DeviceRequestBase
{
    DeviceBookmark bookmark;
};

struct DeviceUpdateBookmarkRequest : DeviceRequestBase
{
    std::string bookmarkID;
    std::string name; // the new name
};

struct DeviceRemoveBookmarkRequest : DeviceRequestBase
{
    std::string bookmarkID;
};

struct DeviceGetAllBookmarkRequest : DeviceRequestBase
{
    std::vector<std::string> channelIDs; // empty for all channels
};

} // namespace Corvane::Device
