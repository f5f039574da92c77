#include "CoreEventNotificationFilter.h"

#include "CoreEventSettings.h"

#include <Events/CoreServiceEvents.h>

#include <map>

namespace {

// Event-log type -> the category the notification settings screen offers.
// The categories are the words the settings store in Event/EventNotifications.
const std::map<std::string, QString>& CategoryTable()
{
    static const std::map<std::string, QString> table = [] {
        const struct
        {
            const char* category;
            std::initializer_list<const char*> types;
        } groups[] = {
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
            {"AlarmInput", {"NetworkAlarmInput", "AlarmInput"}},
        };
        std::map<std::string, QString> built;
        for (const auto& group : groups)
            for (const char* type : group.types)
                built.emplace(type, QString::fromLatin1(group.category));
        return built;
    }();
    return table;
}

// Both panel notifications carry the log record that caused them.
const Corvane::Core::EventLog* PanelEventLog(const Corvane::EventBase& event)
{
    if (const auto* system = dynamic_cast<const Corvane::Core::ShowSystemAlarmPanelEvent*>(&event))
        return &system->eventLog;
    if (const auto* panel = dynamic_cast<const Corvane::Core::ShowEventPanelEvent*>(&event))
        return &panel->eventLog;
    return nullptr;
}

} // namespace

QString CoreEventNotificationFilter::CategoryOf(const std::string& eventLogType)
{
    const auto& table = CategoryTable();
    const auto found = table.find(eventLogType);
    return found != table.end() ? found->second : QString::fromStdString(eventLogType);
}

bool CoreEventNotificationFilter::IsNotifiable(const Corvane::EventBase* event, const CoreEventSettings* settings)
{
    if (!event || !settings)
        return true;
    const Corvane::Core::EventLog* eventLog = PanelEventLog(*event);
    if (!eventLog)
        return true;
    if (settings->EventNotificationShowAll() && settings->SystemNotificationShowAll())
        return true;
    return !settings->EventNotifications().contains(CategoryOf(eventLog->type), Qt::CaseSensitive);
}
