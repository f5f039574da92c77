// Which panel notifications reach the screens, by the user's notification
// settings: one table, one line per case.

#include <CoreEventNotificationFilter.h>
#include <CoreEventSettings.h>

#include <EventRuleEngineTypes.h>
#include <Events/CoreServiceEvents.h>
#include <Events/CoreViewerEvents.h>
#include <Records/EventTypeCategories.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Corvane::Core;

// Settings held in plain fields so that a test can vary each one. The defaults let everything
// through: both flags are set and nothing is switched off.
struct FixedSettings : CoreEventSettings
{
    bool eventShowAll = true;
    bool systemShowAll = true;
    QStringList off;
    bool EventNotificationShowAll() const override { return eventShowAll; }
    bool SystemNotificationShowAll() const override { return systemShowAll; }
    QStringList EventNotifications() const override { return off; }
    bool EnableBookmark() const override { return true; }
};

enum class Kind { SystemAlarm, EventPanel, OpenLayout };

// The result is a base pointer, so the filter has to find out the concrete event type by itself.
// OpenLayout leaves the switch by break and ignores the type text, as that event carries no log
// entry here.
std::shared_ptr<Corvane::EventBase> Make(Kind kind, const std::string& type)
{
    switch (kind) {
    case Kind::SystemAlarm: {
        auto event = std::make_shared<ShowSystemAlarmPanelEvent>();
        event->eventLog.type = type;
        return event;
    }
    case Kind::EventPanel: {
        auto event = std::make_shared<ShowEventPanelEvent>();
        event->eventLog.type = type;
        return event;
    }
    case Kind::OpenLayout:
        break;
    }
    return std::make_shared<OpenLayoutEvent>();
}

TEST(CoreEventNotificationFilter, Table)
{
    // The off list is bypassed only when both show-all flags are true. One false flag is enough to
    // apply it, even the flag of the other kind: the motion row is a panel event with
    // systemShowAll true and is still held back, and the first fan row has eventShowAll true.
    const struct
    {
        const char* what;
        Kind kind;
        const char* type;
        bool eventShowAll;
        bool systemShowAll;
        // These entries are category names, not event types. SystemEvent.LeftFanError is filed
        // under DeviceFanStatus, so listing the type's own text does not silence it. A type
        // without a category stands for itself, which is why Vendor.Special can be listed
        // directly, in exactly that case.
        QStringList off;
        bool shown;
    } cases[] = {
        {"fan error, category off, one flag false", Kind::SystemAlarm, "SystemEvent.LeftFanError", true, false,
         {"DeviceFanStatus"}, false},
        {"fan error, category off, both flags true", Kind::SystemAlarm, "SystemEvent.LeftFanError", true, true,
         {"DeviceFanStatus"}, true},
        {"fan error, other category off", Kind::SystemAlarm, "SystemEvent.LeftFanError", false, false,
         {"DeviceStorageStatus"}, true},
        {"the type's own text does not name its category", Kind::SystemAlarm, "SystemEvent.LeftFanError", false,
         false, {"SystemEvent.LeftFanError"}, true},
        {"motion event off", Kind::EventPanel, "MotionDetection", false, true, {"MotionDetection"}, false},
        {"video-loss start is Videoloss", Kind::EventPanel, "Videoloss.Start", false, true, {"Videoloss"}, false},
        {"bare LowFps is an overload", Kind::SystemAlarm, "LowFps", false, false, {"Overload"}, false},
        {"unknown type dropped by its exact text", Kind::EventPanel, "Vendor.Special", false, false,
         {"Vendor.Special"}, false},
        {"unknown type compared case-sensitively", Kind::EventPanel, "Vendor.Special", false, false,
         {"vendor.special"}, true},
        {"other events always pass", Kind::OpenLayout, "", false, false, {"MotionDetection"}, true},
    };
    for (const auto& c : cases) {
        // Fresh settings for each row keep one case's flags and list from reaching the next.
        FixedSettings settings;
        settings.eventShowAll = c.eventShowAll;
        settings.systemShowAll = c.systemShowAll;
        settings.off = c.off;
        // The filter is given a raw pointer, so this shared pointer must stay in scope until the
        // call returns.
        const auto event = Make(c.kind, c.type);
        EXPECT_EQ(CoreEventNotificationFilter::IsNotifiable(event.get(), &settings), c.shown) << c.what;
    }
}

TEST(CoreEventNotificationFilter, MissingEventOrSettingsPass)
{
    FixedSettings settings;
    // With systemShowAll left true, this single false flag is enough to make the list count.
    settings.eventShowAll = false;
    settings.off = QStringList{QStringLiteral("MotionDetection")};
    const auto event = Make(Kind::EventPanel, "MotionDetection");
    EXPECT_TRUE(CoreEventNotificationFilter::IsNotifiable(nullptr, &settings));
    EXPECT_TRUE(CoreEventNotificationFilter::IsNotifiable(event.get(), nullptr));
    // The same event and settings are blocked when both are present, which proves that the two
    // passes above come from the null arguments and not from permissive settings.
    EXPECT_FALSE(CoreEventNotificationFilter::IsNotifiable(event.get(), &settings));
}

TEST(CoreEventNotificationFilter, CategoryTableCoversEveryListedType)
{
    // 62 types in 19 categories; spot-check each category once.
    const std::pair<const char*, const char*> lines[] = {
        {"SystemEvent.DualSMPSFail", "DevicePowerStatus"},
        {"SystemEvent.RightFanError", "DeviceFanStatus"},
        {"SystemEvent.iSCSIDisconnect", "DeviceStorageStatus"},
        {"SystemEvent.RecordingError", "DeviceRecordingStatus"},
        {"SystemEvent.NetTxTrafficOverflow", "Overload"},
        {"SystemEvent.CoreService.DeviceConnected", "DeviceSystemConnected"},
        {"SystemEvent.CoreService.DeviceDisconnectedWithRestriction", "DeviceSystemDisconnected"},
        {"SystemEvent.NewFWAvailable", "Firmware"},
        {"MotionDetection", "MotionDetection"},
        {"FaceDetection", "FaceDetection"},
        {"Videoloss.End", "Videoloss"},
        {"Tampering", "Tampering"},
        {"AudioDetection", "AudioDetection"},
        {"VideoAnalytics.Loitering", "VideoAnalytics"},
        {"Tracking.End", "Tracking"},
        {"DefocusDetection", "DefocusDetection"},
        {"FogDetection", "FogDetection"},
        {"AudioAnalytics.GlassBreak", "AudioAnalytics"},
        {"NetworkAlarmInput", "AlarmInput"},
    };
    for (const auto& [type, category] : lines)
        EXPECT_EQ(CoreEventNotificationFilter::CategoryOf(type).toStdString(), category) << type;
    // The lookup is case-sensitive and has no error result: a type it does not know comes back
    // unchanged, and the filter then compares that text with the off list.
    EXPECT_EQ(CoreEventNotificationFilter::CategoryOf("SystemEvent.fanerror").toStdString(), "SystemEvent.fanerror");
}

// The filter and the core's rule engine file every type under the same
// category: they read one table.
TEST(CoreEventNotificationFilter, FilesTypesAsTheRuleEngineDoes)
{
    // Looping over the shared table means that a newly added type is checked here without touching
    // the test.
    for (const auto& [type, category] : Corvane::EventTypeCategories::CategoryByType()) {
        EXPECT_EQ(CoreEventNotificationFilter::CategoryOf(type).toStdString(), category) << type;
        EXPECT_EQ(EventRuleTriggerTable::CategoryOfType(type), category) << type;
        // A rule set on a category must also fire for each type filed under it. The category goes
        // first and the type second; both are strings, so swapped arguments would still compile.
        EXPECT_TRUE(EventRuleTriggerTable::TriggerMatchesType(category, type)) << type;
    }
}

} // namespace
