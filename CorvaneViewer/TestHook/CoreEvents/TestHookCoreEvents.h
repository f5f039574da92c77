#pragma once

class QCoreServiceManager;

namespace Corvane::TestHook {

// Follows the core events the bridge hands to the viewer's screens and
// notes one line for each in TestHookEvents ("PriorityAlarmEventType:Door
// rule"). GUI thread only.
class TestHookCoreEvents
{
public:
    // Notes every event the bridge hands to the screens from now on.
    static void follow(QCoreServiceManager* bridge);
};

} // namespace Corvane::TestHook
