#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// Kinds of tree and tile items.
// Registered for QML; carries only enumerations.
class CorvaneItemType : public QObject
{
    Q_OBJECT
public:
    enum ItemType {
        MainRoot = 0,
        ResourceRoot = 1,
        Group = 2,
        Device = 3,
        Camera = 4,
        Channel = 5,
        LayoutRoot = 6,
        Layout = 7,
        SequenceRoot = 8,
        Sequence = 9,
        SequenceItem = 10,
        WebPageRoot = 11,
        WebPage = 12,
        UserRoot = 13,
        Role = 14,
        User = 15,
        LocalFileRoot = 16,
        LocalDirectory = 17,
        LocalFile = 18,
        Event = 19,
        EventGroup = 20,
        AlarmOutput = 21,
        AlarmIn = 22,
        EventEmailAllUser = 23,
        EventEmailGroup = 24,
        EventEmail = 25,
    };
    Q_ENUM(ItemType)

    explicit CorvaneItemType(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
