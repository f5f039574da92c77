/*
 * Tells that one media stream of a device channel, named by mediaID, was disconnected.
 */
#pragma once

#include "Events/EventBase.h"

namespace Corvane::Device {

struct MediaDisconnectedEvent : ChannelEventBase {
    std::string EventTypeName() const override { return "MediaDisconnectedEvent"; }
    int EventTypeId() const override { return 7; }

    std::string mediaID;
};

} // namespace Corvane::Device
