#pragma once

// The one table between the categories of event-log types (the words the
// notification settings and the event rules' triggers use: "DeviceFanStatus",
// "VideoAnalytics" ...) and the detailed types the core writes into its event
// and system log records ("SystemEvent.LeftFanError",
// "VideoAnalytics.Passing" ...). The core's rule engine matches triggers with
// it and the bridge's notification filter files panel notifications with it,
// so both always agree. Lookups are exact and case-sensitive; a type no
// category holds stands for itself.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Corvane::EventTypeCategories {

// Category -> its detailed types (62 types in 19 categories).
inline const std::map<std::string, std::vector<std::string>>& TypesByCategory()
{
    static const std::map<std::string, std::vector<std::string>> table = {
        {"DevicePowerStatus", {"SystemEvent.DualSMPSFail"}},
        {"DeviceFanStatus",
         {"SystemEvent.FanError", "SystemEvent.CPUFanError", "SystemEvent.FrameFanError", "SystemEvent.LeftFanError",
          "SystemEvent.RightFanError"}},
        {"DeviceStorageStatus",
         {"SystemEvent.HDDFull", "SystemEvent.HDDFail", "SystemEvent.HDDNone", "SystemEvent.HDDError",
          "SystemEvent.SDFail", "SystemEvent.SDFull", "SystemEvent.NASFail", "SystemEvent.NASFull",
          "SystemEvent.NASDisconnect", "SystemEvent.RAIDDegrade", "SystemEvent.RAIDRebuildStart",
          "SystemEvent.RAIDFail", "SystemEvent.iSCSIDisconnect"}},
        {"DeviceRecordingStatus", {"SystemEvent.RecordFiltering", "SystemEvent.RecordingError"}},
        {"Overload",
         {"SystemEvent.NetCamTrafficOverFlow", "SystemEvent.CpuOverload", "SystemEvent.NetTxTrafficOverflow",
          "SystemEvent.VPUError", "SystemEvent.MemoryError", "SystemEvent.LowFps", "LowFps"}},
        {"DeviceSystemConnected", {"SystemEvent.CoreService.DeviceConnected"}},
        {"DeviceSystemDisconnected",
         {"SystemEvent.CoreService.DeviceDisconnectedByService", "SystemEvent.CoreService.DeviceDisconnectedWithError",
          "SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized",
          "SystemEvent.CoreService.DeviceDisconnectedWithRestriction"}},
        {"Firmware", {"SystemEvent.CoreService.FirmwareUpgrade", "SystemEvent.NewFWAvailable"}},
        {"MotionDetection", {"MotionDetection"}},
        {"FaceDetection", {"FaceDetection"}},
        {"Videoloss", {"Videoloss", "Videoloss.Start", "Videoloss.End"}},
        {"Tampering", {"Tampering"}},
        {"AudioDetection", {"AudioDetection"}},
        {"VideoAnalytics",
         {"VideoAnalytics", "VideoAnalytics.Passing", "VideoAnalytics.Intrusion", "VideoAnalytics.Entering",
          "VideoAnalytics.Exiting", "VideoAnalytics.Appearing", "VideoAnalytics.Disappearing",
          "VideoAnalytics.Loitering"}},
        {"Tracking", {"Tracking", "Tracking.Start", "Tracking.End"}},
        {"DefocusDetection", {"DefocusDetection"}},
        {"FogDetection", {"FogDetection"}},
        {"AudioAnalytics",
         {"AudioAnalytics", "AudioAnalytics.Scream", "AudioAnalytics.Gunshot", "AudioAnalytics.Explosion",
          "AudioAnalytics.GlassBreak"}},
        {"AlarmInput", {"AlarmInput", "NetworkAlarmInput"}},
    };
    return table;
}

// Detailed type -> its category; built once from TypesByCategory.
inline const std::map<std::string, std::string>& CategoryByType()
{
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> built;
        for (const auto& [category, types] : TypesByCategory())
            for (const auto& type : types)
                built.emplace(type, category);
        return built;
    }();
    return table;
}

// The category of a detailed type; the type itself when no category holds it.
inline std::string CategoryOf(const std::string& type)
{
    const auto& table = CategoryByType();
    const auto found = table.find(type);
    return found == table.end() ? type : found->second;
}

// The detailed types of a category; a name that is no category stands for
// itself.
inline std::vector<std::string> TypesOf(const std::string& category)
{
    const auto& table = TypesByCategory();
    const auto found = table.find(category);
    return found == table.end() ? std::vector<std::string>{category} : found->second;
}

// Whether a record of `type` belongs to `category` (or is that very type).
inline bool CategoryHoldsType(const std::string& category, const std::string& type)
{
    const auto& table = TypesByCategory();
    const auto found = table.find(category);
    if (found == table.end())
        return category == type;
    return std::find(found->second.begin(), found->second.end(), type) != found->second.end();
}

} // namespace Corvane::EventTypeCategories
