#pragma once

#include <QJsonObject>

namespace Corvane::TestHook {

// Watches every signal that a QML document declares (signal foo(...) in a
// component; not the change signals of its properties) while the hook
// runs, and writes down each one emitted with nobody connected to it: a
// component that announces something its parent never listens to.
// GUI thread only; signals of other threads are not watched.
class TestHookSignals
{
public:
    // Starts watching (once per process).
    static void start();
    // {"ok": true, "signals": [{"signal": "Type.name", "object": objectName,
    // "count": n}, ...]}, the emissions without a receiver so far.
    static QJsonObject unconnected();
};

} // namespace Corvane::TestHook
