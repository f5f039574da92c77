/*
 * Copies the four settings event delivery needs into a new object shared as const, so later edits
 * of the live settings do not reach those who hold it.
 */
#include "CoreEventSettingsSnapshot.h"

#include <Settings/QLocalSettings.h>

std::shared_ptr<const CoreEventSettings> CoreEventSettingsSnapshot::Of(const Corvane::QLocalSettings& settings)
{
    auto snapshot = std::make_shared<CoreEventSettingsSnapshot>();
    snapshot->m_eventShowAll = settings.eventNotificationShowAll();
    snapshot->m_systemShowAll = settings.systemNotificationShowAll();
    snapshot->m_eventNotifications = settings.eventNotifications();
    snapshot->m_enableBookmark = settings.enableBookmark();
    return snapshot;
}
