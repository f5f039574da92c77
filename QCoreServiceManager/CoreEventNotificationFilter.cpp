/*
 * Lets an event through unless it is one of the two panel notifications and the category of its
 * log record is in the user's switched-off list. PanelEventLog finds the record by the event's
 * dynamic type, and null from it means the event cannot be filtered.
 */
#include "CoreEventNotificationFilter.h"

#include "CoreEventSettings.h"

#include <Events/CoreServiceEvents.h>
#include <Records/EventTypeCategories.h>

namespace {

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
    return QString::fromStdString(Corvane::EventTypeCategories::CategoryOf(eventLogType));
}

bool CoreEventNotificationFilter::IsNotifiable(const Corvane::EventBase* event, const CoreEventSettings* settings)
{
    if (!event || !settings)
        return true;
    const Corvane::Core::EventLog* eventLog = PanelEventLog(*event);
    if (!eventLog)
        return true;
    // Both flags must be on to bypass the list; with either one off, the list applies to both
    // kinds of panel.
    if (settings->EventNotificationShowAll() && settings->SystemNotificationShowAll())
        return true;
    return !settings->EventNotifications().contains(CategoryOf(eventLog->type), Qt::CaseSensitive);
}
