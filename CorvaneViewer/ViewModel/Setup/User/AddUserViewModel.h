#pragma once

// One user as the user editor shows it: login ID, password (the stored
// digest after a load, the typed text before a save), name, contact data,
// group and LDAP data. Re-read from the object cache whenever a user, a
// group or a layout changes. GUI thread only; the password is never logged.

#include <QCoreServiceEvent.h>

#include <QObject>
#include <QString>

class QCoreServiceManager;

namespace Corvane::Viewer {

class AddUserViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userGuid READ userGuid WRITE setUserGuid NOTIFY userGuidChanged)
    Q_PROPERTY(QString loginId READ loginId WRITE setLoginId NOTIFY loginIdChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(bool isOwner READ isOwner WRITE setIsOwner NOTIFY isOwnerChanged)
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(bool isLdapUser READ isLdapUser WRITE setIsLdapUser NOTIFY isLdapUserChanged)
    Q_PROPERTY(QString dn READ dn WRITE setDn NOTIFY dnChanged)

public:
    explicit AddUserViewModel(QObject* parent = nullptr);
    explicit AddUserViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    QString userGuid() const { return m_userGuid; }
    QString loginId() const { return m_loginId; }
    QString password() const { return m_password; }
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    QString description() const { return m_description; }
    bool isOwner() const { return m_isOwner; }
    QString groupId() const { return m_groupId; }
    bool isLdapUser() const { return m_isLdapUser; }
    QString dn() const { return m_dn; }

    void setUserGuid(const QString& value);
    void setLoginId(const QString& value);
    void setPassword(const QString& value);
    void setName(const QString& value);
    void setEmail(const QString& value);
    void setDescription(const QString& value);
    void setIsOwner(bool value);
    void setGroupId(const QString& value);
    void setIsLdapUser(bool value);
    void setDn(const QString& value);

    // Loads the user, or prepares a new one under a fresh identifier.
    Q_INVOKABLE void readUser(const QString& userId);
    // Refuses a login ID another user has; otherwise sends the user with the
    // digest of `password`. The answer comes as resultMessage.
    Q_INVOKABLE void saveUser();
    // Whether another user (not the one being edited) has this login ID.
    Q_INVOKABLE bool isDuplicateLoginId(const QString& loginId) const;

signals:
    void userGuidChanged();
    void loginIdChanged();
    void passwordChanged();
    void nameChanged();
    void emailChanged();
    void descriptionChanged();
    void isOwnerChanged();
    void resultMessage(const QString& msg);
    void groupIdChanged();
    void dnChanged();
    void isLdapUserChanged();

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    QCoreServiceManager* m_bridge = nullptr;
    QString m_userGuid;
    QString m_loginId;
    QString m_password;
    QString m_name;
    QString m_email;
    QString m_description;
    bool m_isOwner = false;
    QString m_groupId;
    bool m_isLdapUser = false;
    QString m_dn;
};

} // namespace Corvane::Viewer
