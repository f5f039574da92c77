/*
 * Names the bookmarks removed on a device by id; the records themselves are not sent.
 */
#pragma once

#include "Events/EventBase.h"

#include <vector>

namespace Corvane::Device {

struct DeviceRemoveBookmarksEvent : DeviceEventBase {
    std::string EventTypeName() const override { return "DeviceRemoveBookmarksEvent"; }
    int EventTypeId() const override { return 13; }

    std::vector<std::string> bookmarkIds;
};

} // namespace Corvane::Device
