/*
 * Pairs each kind of change with a type id and the data a receiver needs to follow it. Add, save
 * and update events carry whole records, remove events only ids. The structs derive straight from
 * EventBase, so IsDeviceEvent() is false for them even where they concern devices. The sender
 * fills in the payload and the inherited service id and time.
 */
#pragma once

// Core events about registered devices, their channels and bookmarks.

#include "Events/EventBase.h"
#include "Records/Bookmark.h"
#include "Records/Device.h"
#include "Records/DeviceChannel.h"
#include "Records/DeviceStatus.h"

#include <string>
#include <vector>

namespace Corvane::Core {

// Record and status travel together, so one event gives both.
struct AddDeviceEvent : EventBase {
    std::string EventTypeName() const override { return "AddDeviceEvent"; }
    int EventTypeId() const override { return 10012; }

    Device device;
    DeviceStatus deviceStatus;
};

struct RemoveDevicesEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveDevicesEvent"; }
    int EventTypeId() const override { return 10013; }

    std::vector<std::string> deviceIDs;
};

struct SaveBookmarkEvent : EventBase {
    std::string EventTypeName() const override { return "SaveBookmarkEvent"; }
    int EventTypeId() const override { return 10014; }

    Bookmark bookmark;
};

struct RemoveBookmarksEvent : EventBase {
    std::string EventTypeName() const override { return "RemoveBookmarksEvent"; }
    int EventTypeId() const override { return 10015; }

    std::vector<std::string> bookmarkIDs;
};

struct SaveChannelsEvent : EventBase {
    std::string EventTypeName() const override { return "SaveChannelsEvent"; }
    int EventTypeId() const override { return 10023; }

    std::vector<DeviceChannel> channels;
};

// Same payload type as UpdateDevicesEvent; the id, 10024 against 10035, tells the two apart.
struct SaveDevicesCredentialEvent : EventBase {
    std::string EventTypeName() const override { return "SaveDevicesCredentialEvent"; }
    int EventTypeId() const override { return 10024; }

    std::vector<Device> devices;
};

struct UpdateDevicesEvent : EventBase {
    std::string EventTypeName() const override { return "UpdateDevicesEvent"; }
    int EventTypeId() const override { return 10035; }

    std::vector<Device> devices;
};

} // namespace Corvane::Core
