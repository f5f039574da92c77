#include "TestHookEvents.h"

#include <QCoreServiceEvent.h>
#include <QCoreServiceManager.h>

#include <Events/CoreServiceEvents.h>

#include <QJsonArray>
#include <QObject>
#include <QStringList>

#include <algorithm>

namespace Corvane::TestHook {

namespace {

struct Kept
{
    QStringList lines;
    int dropped = 0; // lines noted before lines.front()
};

Kept& kept()
{
    static Kept instance;
    return instance;
}

// The event's type name, and what tells one of its kind from another.
QString Describe(const Corvane::EventBase& event)
{
    QString line = QString::fromStdString(event.EventTypeName());
    if (const auto* panel = dynamic_cast<const Corvane::Core::ShowEventPanelEvent*>(&event))
        line += QLatin1Char(':') + QString::fromStdString(panel->eventLog.type);
    else if (const auto* system = dynamic_cast<const Corvane::Core::ShowSystemAlarmPanelEvent*>(&event))
        line += QLatin1Char(':') + QString::fromStdString(system->eventLog.type);
    else if (const auto* alarm = dynamic_cast<const Corvane::Core::PriorityAlarmEvent*>(&event))
        line += QLatin1Char(':') + QString::fromStdString(alarm->ruleName);
    return line;
}

} // namespace

void TestHookEvents::follow(QCoreServiceManager* bridge)
{
    if (!bridge)
        return;
    QObject::connect(bridge, &QCoreServiceManager::coreServiceEventTriggered, bridge,
                     [](const QCoreServiceEventPtr& event) {
                         if (event && event->eventData)
                             note(Describe(*event->eventData));
                     });
}

void TestHookEvents::note(const QString& line)
{
    Kept& k = kept();
    k.lines.append(line);
    if (k.lines.size() > MaxKept) {
        k.lines.removeFirst();
        ++k.dropped;
    }
}

QJsonObject TestHookEvents::since(int since)
{
    const Kept& k = kept();
    QJsonArray events;
    for (int i = std::max(since - k.dropped, 0); i < k.lines.size(); ++i)
        events.append(k.lines.at(i));
    return {{"ok", true}, {"events", events}, {"next", k.dropped + k.lines.size()}};
}

} // namespace Corvane::TestHook
