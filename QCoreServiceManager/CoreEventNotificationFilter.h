#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace Corvane {
struct EventBase;
}

class CoreEventSettings;

// Decides whether a core event reaches the screens: only the event-panel and
// system-alarm-panel notifications can be switched off, by category (fan,
// storage, motion ...) or, for types no category names, by the type itself.
class CoreEventNotificationFilter
{
public:
    // The notification category of an event-log type ("SystemEvent.FanError"
    // -> "DeviceFanStatus"); the type itself when no category holds it.
    // Exact, case-sensitive lookup.
    static QString CategoryOf(const std::string& eventLogType);

    // True when the event may be shown. A missing event or missing settings
    // pass, as does every event other than the two panel notifications.
    static bool IsNotifiable(const Corvane::EventBase* event, const CoreEventSettings* settings);
};
