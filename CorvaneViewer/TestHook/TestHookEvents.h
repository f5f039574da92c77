#pragma once

#include <QJsonObject>
#include <QString>

namespace Corvane::TestHook {

// What reached the screens from the core, for the end-to-end tests: the
// viewer notes one line per core event that passed the notification
// filter ("PriorityAlarmEventType:Door rule", see TestHookCoreEvents), and
// the hook's "events" command reads them. Bounded: the oldest lines go
// first. GUI thread only.
class TestHookEvents
{
public:
    static constexpr int MaxKept = 4000;

    static void note(const QString& line);
    // {"ok": true, "events": [lines noted from number `since` on], "next": count noted so far}.
    // Lines already dropped are skipped.
    static QJsonObject since(int since);
};

} // namespace Corvane::TestHook
