/*
 * Turns core events into one line of text each for the test hook's event list: follow connects to
 * the bridge's signal, and Describe makes the line.
 */
#include "TestHookCoreEvents.h"

#include "TestHookEvents.h"

#include <QCoreServiceEvent.h>
#include <QCoreServiceManager.h>

#include <Events/CoreServiceEvents.h>

#include <QObject>
#include <QString>

namespace Corvane::TestHook {

namespace {

// The event's type name, and what tells one of its kind from another.
QString Describe(const Corvane::EventBase& event)
{
    QString line = QString::fromStdString(event.EventTypeName());
    // An event of any other type is noted by its type name alone.
    if (const auto* panel = dynamic_cast<const Corvane::Core::ShowEventPanelEvent*>(&event))
        line += QLatin1Char(':') + QString::fromStdString(panel->eventLog.type);
    else if (const auto* system = dynamic_cast<const Corvane::Core::ShowSystemAlarmPanelEvent*>(&event))
        line += QLatin1Char(':') + QString::fromStdString(system->eventLog.type);
    else if (const auto* alarm = dynamic_cast<const Corvane::Core::PriorityAlarmEvent*>(&event))
        line += QLatin1Char(':') + QString::fromStdString(alarm->ruleName);
    return line;
}

} // namespace

void TestHookCoreEvents::follow(QCoreServiceManager* bridge)
{
    if (!bridge)
        return;
    // With the bridge as context, the connection lasts as long as the bridge does. Each call of
    // follow adds a connection, so after a second call each event is noted twice.
    QObject::connect(bridge, &QCoreServiceManager::coreServiceEventTriggered, bridge,
                     [](const QCoreServiceEventPtr& event) {
                         if (event && event->eventData)
                             TestHookEvents::note(Describe(*event->eventData));
                     });
}

} // namespace Corvane::TestHook
