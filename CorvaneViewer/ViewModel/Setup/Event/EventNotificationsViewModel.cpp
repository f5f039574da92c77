/*
 * The hidden names are edited as a working copy in m_hiddenEventMap: loadData fills it from the
 * local settings, isCheckedEvent and setEventNotification read and change it, and saveSettings
 * turns it back into a sorted list. Until saveSettings runs, a change lives only in the map. The
 * names a tab lists come from getEventsList, which does not look at the map. Without settings the
 * map starts empty, so every name reads as shown, and saving does nothing.
 */
#include "EventNotificationsViewModel.h"

#include "AddEventRuleViewModel.h"

#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <QSet>

namespace Corvane::Viewer {

EventNotificationsViewModel::EventNotificationsViewModel(QObject* parent)
    : EventNotificationsViewModel(QCoreServiceManager::Instance(), parent)
{
}

// A null bridge is accepted, since each method checks it before use. The load here lets the page
// ask for states as soon as the object exists.
EventNotificationsViewModel::EventNotificationsViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    loadData();
}

const QStringList& EventNotificationsViewModel::eventNames()
{
    static const QStringList names = {
        QStringLiteral("MotionDetection"),  QStringLiteral("FaceDetection"),  QStringLiteral("Videoloss"),
        QStringLiteral("Tampering"),        QStringLiteral("AudioDetection"), QStringLiteral("VideoAnalytics"),
        QStringLiteral("Tracking"),         QStringLiteral("DefocusDetection"), QStringLiteral("FogDetection"),
        QStringLiteral("AudioAnalytics"),   QStringLiteral("ObjectDetection")};
    return names;
}

const QStringList& EventNotificationsViewModel::systemNames()
{
    static const QStringList names = {
        QStringLiteral("AlarmInput"),          QStringLiteral("DeviceFanStatus"),
        QStringLiteral("DevicePowerStatus"),   QStringLiteral("DeviceStorageStatus"),
        QStringLiteral("DeviceRecordingStatus"), QStringLiteral("DeviceSystemConnected"),
        QStringLiteral("DeviceSystemDisconnected"), QStringLiteral("Firmware"),
        QStringLiteral("Overload")};
    return names;
}

QStringList EventNotificationsViewModel::getEventsList(const QString& type) const
{
    const bool cached = m_bridge && m_bridge->DB();
    if (type == QLatin1String("event")) {
        QStringList names = eventNames();
        // Detection types known to the object cache are added to the fixed names, each once: a
        // cached "Tracking" is skipped because the fixed list already has it.
        if (cached)
            for (const QString& name : m_bridge->DB()->GetObjectDetectionTypes())
                if (!names.contains(name))
                    names << name;
        return AddEventRuleViewModel::sortedByDisplayText(names);
    }
    if (type == QLatin1String("system"))
        return AddEventRuleViewModel::sortedByDisplayText(systemNames());
    // Any other type gets the cache's full list of event type names, unsorted, or an empty list
    // without a cache.
    return cached ? m_bridge->DB()->GetEventTypeNames() : QStringList();
}

bool EventNotificationsViewModel::isCheckedEvent(const QString& eventName)
{
    auto found = m_hiddenEventMap.find(eventName);
    // A name not in the map counts as shown. The entry added here holds false, so it changes
    // nothing in what saveSettings writes.
    if (found == m_hiddenEventMap.end())
        found = m_hiddenEventMap.insert(eventName, false);
    return !found.value();
}

bool EventNotificationsViewModel::setEventNotification(const QString& eventName, bool isShow)
{
    m_hiddenEventMap.insert(eventName, !isShow);
    return isShow;
}

bool EventNotificationsViewModel::isCheckedShowAll(const QString& type) const
{
    // With no settings to read, the switch reads on, in line with the empty map that shows every
    // name.
    Corvane::QLocalSettings* settings = m_bridge ? m_bridge->Settings().data() : nullptr;
    if (!settings)
        return true;
    if (type == QLatin1String("event"))
        return settings->eventNotificationShowAll();
    if (type == QLatin1String("system"))
        return settings->systemNotificationShowAll();
    return true;
}

void EventNotificationsViewModel::saveSettings(bool isEventShowAll, bool isSystemShowAll)
{
    Corvane::QLocalSettings* settings = m_bridge ? m_bridge->Settings().data() : nullptr;
    if (!settings)
        return;
    QStringList hidden;
    // Entries loaded from the settings are written back even if no tab lists them, so a hidden
    // name the page cannot show stays hidden.
    for (auto it = m_hiddenEventMap.cbegin(); it != m_hiddenEventMap.cend(); ++it)
        if (it.value() && !it.key().isEmpty())
            hidden << it.key();
    // QHash has no fixed order; sorting makes the same choice always give the same stored list.
    hidden.sort();
    // With nothing hidden both switches read on, whatever the page showed.
    settings->setEventNotificationShowAll(hidden.isEmpty() || isEventShowAll);
    settings->setSystemNotificationShowAll(hidden.isEmpty() || isSystemShowAll);
    settings->setEventNotifications(hidden);
    settings->saveSetting();
    CLOG_INFO(LogTag::None, "EventNotificationsViewModel::saveSettings hidden {}", hidden.join(QLatin1Char(',')).toStdString());
}

void EventNotificationsViewModel::loadData()
{
    // Cleared before the settings are checked, so a reload drops unsaved changes in either case.
    m_hiddenEventMap.clear();
    Corvane::QLocalSettings* settings = m_bridge ? m_bridge->Settings().data() : nullptr;
    if (!settings)
        return;
    for (const QString& name : settings->eventNotifications())
        m_hiddenEventMap.insert(name, true);
}

} // namespace Corvane::Viewer
