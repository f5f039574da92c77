#pragma once

#include <QObject>
#include <QString>

namespace Corvane::Player {

// The player has no login: fixed answers under the names the shared media
// QML reads from the client's login model. The signals are never emitted.
class DummyLoginViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    Q_PROPERTY(QString password READ password NOTIFY passwordChanged)
    Q_PROPERTY(bool logout READ logout NOTIFY logoutChanged)
    Q_PROPERTY(QString loginId READ loginId NOTIFY loginIdChanged)

public:
    explicit DummyLoginViewModel(QObject* parent = nullptr);

    QString id() const { return QStringLiteral(""); }
    QString password() const { return QStringLiteral(""); }
    bool logout() const { return false; }
    QString loginId() const { return QStringLiteral(""); }

signals:
    void idChanged(QString& arg);
    void passwordChanged(QString& arg);
    void logoutChanged(bool logout);
    void loginIdChanged();
};

} // namespace Corvane::Player
