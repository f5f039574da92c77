#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// Entries of the shortcut box; the entries in use are stored as these
// values, so never renumber them.
// Registered for QML; carries only enumerations.
class CorvaneShortcutMenu : public QObject
{
    Q_OBJECT
public:
    enum class ShortcutMenu {
        Search = 0,
        EventSearch = 1,
        AISearch = 2,
        SmartSearch = 3,
        Setup = 4,
        DeviceRegister = 5,
        PriorityAlarm = 6,
        Volume = 7,
        FullScreen = 8,
        LayoutClear = 9,
        ChannelName = 10,
        Status = 11,
        TextSearch = 12,
        HealthCheck = 13,
        Masking = 14,
    };
    Q_ENUM(ShortcutMenu)

    explicit CorvaneShortcutMenu(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
