/*
 * Carries the status of a device's channels in one map.
 */
#pragma once

#include "Events/EventBase.h"
#include "Records/ChannelStatus.h"

#include <map>

namespace Corvane::Device {

struct ChannelStatusEvent : DeviceEventBase {
    std::string EventTypeName() const override { return "ChannelStatusEvent"; }
    int EventTypeId() const override { return 2; }

    // Keys sort as text: "10" comes before "2".
    std::map<std::string, Core::ChannelStatus> channelStatus;
};

} // namespace Corvane::Device
