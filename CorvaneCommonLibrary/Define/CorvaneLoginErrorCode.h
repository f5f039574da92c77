#pragma once

#include <QObject>

namespace CorvaneViewerDefine {

// Outcome of a login attempt.
// Registered for QML; carries only enumerations.
class CorvaneLoginErrorCode : public QObject
{
    Q_OBJECT
public:
    enum LoginErrorCode {
        Success = 0,
        InvalidIdOrPassword = 1,
        AccountBlocked = 2,
        LdapConnectionFailed = 3,
        // The data file ("management.sqlite") could not be read at start.
        DataFileUnreadable = 4,
    };
    Q_ENUM(LoginErrorCode)

    explicit CorvaneLoginErrorCode(QObject* parent = nullptr);
};

} // namespace CorvaneViewerDefine
