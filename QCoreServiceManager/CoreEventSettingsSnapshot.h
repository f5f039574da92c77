#pragma once

#include "CoreEventSettings.h"

#include <memory>

namespace Corvane {
class QLocalSettings;
}

// An unchanging copy of what event delivery reads of the local settings.
// Core threads read it while the GUI thread may be editing the settings
// object itself, so the bridge hands them a fresh copy after every load or
// save instead of the live object.
class CoreEventSettingsSnapshot final : public CoreEventSettings
{
public:
    static std::shared_ptr<const CoreEventSettings> Of(const Corvane::QLocalSettings& settings);

    bool EventNotificationShowAll() const override { return m_eventShowAll; }
    bool SystemNotificationShowAll() const override { return m_systemShowAll; }
    QStringList EventNotifications() const override { return m_eventNotifications; }
    bool EnableBookmark() const override { return m_enableBookmark; }

private:
    bool m_eventShowAll = true;
    bool m_systemShowAll = true;
    QStringList m_eventNotifications;
    bool m_enableBookmark = true;
};
