#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// Verdicts of the password rules; the Z4 values belong to the partner
// edition's rules.
// Registered for QML; carries only enumerations.
class CorvanePasswordStrength : public QObject
{
    Q_OBJECT
public:
    enum PasswordStrength {
        Success = 0,
        Blank = 1,
        LengthUnderEight = 2,
        NoNumbers = 3,
        LengthUnderTenAndNoSymbols = 4,
        RepeatedValue = 5,
        ConsecutiveValue = 6,
        Z4SameAsID = 7,
        Z4LengthOverTenWithNoCombi = 8,
        Z4KeyboardConsecutiveValueContains = 9,
        Z4ForbiddenWordContains = 10,
    };
    Q_ENUM(PasswordStrength)

    explicit CorvanePasswordStrength(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
