/*
 * Carries changed bookmarks of a device as whole records in a map.
 */
#pragma once

#include "Events/EventBase.h"
#include "Records/Bookmark.h"

#include <map>

namespace Corvane::Device {

struct DeviceUpdateBookmarksEvent : DeviceEventBase {
    // Singular, unlike the struct name.
    std::string EventTypeName() const override { return "DeviceUpdateBookmarkEvent"; }
    int EventTypeId() const override { return 12; }

    std::map<std::string, Core::Bookmark> bookmarks;
};

} // namespace Corvane::Device
