#include "EventRuleEngineTypes.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace Corvane::Core {

std::int64_t SystemUtcTimeMsec()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

EventScheduleLookup ScheduleCacheLookup(const std::map<std::string, EventSchedule>& cache)
{
    return [cache = &cache](const std::string& scheduleID) -> std::optional<std::string> {
        auto found = cache->find(scheduleID);
        if (found == cache->end())
            return std::nullopt;
        return found->second.schedule;
    };
}

namespace {

struct TriggerTable
{
    std::map<std::string, std::vector<std::string>> typesOfTrigger;
    std::map<std::string, std::string> categoryOfType;
};

const TriggerTable& Table()
{
    static const TriggerTable table = [] {
        TriggerTable t;
        t.typesOfTrigger = {
            {"DevicePowerStatus", {"SystemEvent.DualSMPSFail"}},
            {"DeviceFanStatus",
             {"SystemEvent.FanError", "SystemEvent.CPUFanError", "SystemEvent.FrameFanError",
              "SystemEvent.LeftFanError", "SystemEvent.RightFanError"}},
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
             {"SystemEvent.CoreService.DeviceDisconnectedByService",
              "SystemEvent.CoreService.DeviceDisconnectedWithError",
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
        for (const auto& [trigger, types] : t.typesOfTrigger)
            for (const auto& type : types)
                t.categoryOfType.emplace(type, trigger);
        return t;
    }();
    return table;
}

} // namespace

namespace EventRuleTriggerTable {

std::vector<std::string> TypesOfTrigger(const std::string& trigger)
{
    const auto& table = Table().typesOfTrigger;
    auto found = table.find(trigger);
    if (found == table.end())
        return {trigger};
    return found->second;
}

bool TriggerMatchesType(const std::string& trigger, const std::string& type)
{
    const auto& table = Table().typesOfTrigger;
    auto found = table.find(trigger);
    if (found == table.end())
        return trigger == type;
    return std::find(found->second.begin(), found->second.end(), type) != found->second.end();
}

std::string CategoryOfType(const std::string& type)
{
    const auto& table = Table().categoryOfType;
    auto found = table.find(type);
    return found == table.end() ? type : found->second;
}

} // namespace EventRuleTriggerTable

std::string DeviceStatusRecordType(std::int32_t status)
{
    switch (status) {
    case 0: return "SystemEvent.CoreService.DeviceDisconnectedByService";
    case 1: return "SystemEvent.CoreService.DeviceDisconnectedWithError";
    case 2: return "SystemEvent.CoreService.DeviceDisconnectedWithRestriction";
    case 3: return "SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized";
    case 4: return "SystemEvent.CoreService.DeviceConnected";
    default: return {};
    }
}

} // namespace Corvane::Core
