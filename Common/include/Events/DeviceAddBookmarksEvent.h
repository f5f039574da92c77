/*
 * Carries bookmarks that a device reports as added, as whole records.
 */
#pragma once

#include "Events/EventBase.h"
#include "Records/Bookmark.h"

#include <vector>

namespace Corvane::Device {

struct DeviceAddBookmarksEvent : DeviceEventBase {
    // Singular "Bookmark" here, plural in the struct name.
    std::string EventTypeName() const override { return "DeviceAddBookmarkEvent"; }
    int EventTypeId() const override { return 11; }

    std::vector<Core::Bookmark> bookmarks;
};

} // namespace Corvane::Device
