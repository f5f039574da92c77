#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// Smart search: area events, AI object classes, line directions, area
// sides and result kinds. Area events and results share Motion, Enter and
// Exit with the same values.
// Registered for QML; carries only enumerations.
class CorvaneSmartSearchType : public QObject
{
    Q_OBJECT
public:
    enum class SmartSearchAreaEventType {
        Motion = 0,
        Enter = 1,
        Exit = 2,
    };
    Q_ENUM(SmartSearchAreaEventType)

    enum class SmartSearchAIType {
        Person = 0,
        Vehicle = 1,
        Unknown = 2,
    };
    Q_ENUM(SmartSearchAIType)

    enum class SmartSearchLineEventType {
        BothDirection = 0,
        LeftDirection = 1,
        RightDirection = 2,
    };
    Q_ENUM(SmartSearchLineEventType)

    enum class SmartSearchAreaType {
        Inside = 0,
        Outside = 1,
    };
    Q_ENUM(SmartSearchAreaType)

    enum class SmartSearchResultType {
        Motion = 0,
        Enter = 1,
        Exit = 2,
        Pass = 3,
    };
    Q_ENUM(SmartSearchResultType)

    explicit CorvaneSmartSearchType(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
