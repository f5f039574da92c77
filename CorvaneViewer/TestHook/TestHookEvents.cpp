/*
 * Keeps the noted lines in one process-wide buffer and numbers them from the first ever noted, so
 * a reader passes each reply's next as its following since.
 */
#include "TestHookEvents.h"

#include <QJsonArray>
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

} // namespace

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
    // With 5 lines dropped, since 7 starts at index 2, while since 3 gives -2, raised to 0, the
    // oldest line kept.
    for (int i = std::max(since - k.dropped, 0); i < k.lines.size(); ++i)
        events.append(k.lines.at(i));
    return {{"ok", true}, {"events", events}, {"next", k.dropped + k.lines.size()}};
}

} // namespace Corvane::TestHook
