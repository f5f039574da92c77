#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// State of a tree or tile item, including the outcome of a file's
// signature check.
// Registered for QML; carries only enumerations.
class CorvaneItemStatus : public QObject
{
    Q_OBJECT
public:
    enum ItemStatus {
        Loading = 0,
        Normal = 1,
        Abnormal = 2,
        Unused = 3,
        Authenticated = 4,
        Manipulated = 5,
        NotSigned = 6,
        Verifying = 7,
    };
    Q_ENUM(ItemStatus)

    explicit CorvaneItemStatus(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
