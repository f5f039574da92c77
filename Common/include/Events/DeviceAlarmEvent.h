/*
 * Carries one alarm state change of a device or channel, with its parameters, and writes itself as
 * log text.
 */
#pragma once

#include "Events/EventBase.h"

#include <map>

namespace Corvane::Device {

struct DeviceAlarmEvent : ChannelEventBase {
    std::string EventTypeName() const override { return "DeviceAlarmEvent"; }
    int EventTypeId() const override { return 4; }

    std::string type; // "SystemEvent.HDDFail", "AlarmInput", "MotionDetection" ...
    // Both flags start false and do not appear in ToString(); the producer has to set them.
    bool isDevice = false;
    bool isChannel = false;
    std::map<std::string, std::string> sourceParameters;
    std::map<std::string, std::string> dataParameters;
    bool data = false; // true = started or active

    // Text form for log lines.
    std::string ToString() const
    {
        // Fixed fields come first, each ending in a comma, so the parameters can be appended
        // directly: "type=MotionDetection,channelID=3,data=1,".
        std::string text = "eventType=" + EventTypeName() + ",serviceID=" + serviceID +
                           ",serviceUtcTimeMsec=" + std::to_string(serviceUtcTimeMsec) +
                           ",deviceID=" + deviceID + ",deviceUtcTimeMsec=" + std::to_string(deviceUtcTimeMsec) +
                           ",type=" + type + ",channelID=" + channelID + ",data=" + (data ? "1" : "0") + ",";
        // Parameters follow in key order; an empty map adds nothing.
        for (const auto& [key, value] : sourceParameters)
            text += "Source Parameter: " + key + "=" + value + ",";
        for (const auto& [key, value] : dataParameters)
            text += "Data Parameter: " + key + "=" + value + ",";
        return text;
    }
};

} // namespace Corvane::Device
