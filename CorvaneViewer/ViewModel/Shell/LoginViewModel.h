#pragma once

#include "ViewerRequest.h"

#include <QCoreServiceReply.h>

#include <QObject>
#include <QPointer>
#include <QString>

class QCoreServiceManager;

// Behind the login screen: the typed id and password, the "Save ID" and
// "Auto login" choices, login and logout through the core bridge, the stored
// login choices of the local settings, and, after a successful login, the
// devices' own password expiry.
//
// After a reply the view model holds a local account's password only as its
// digest (the export re-authentication compares against it). What is stored
// for the next start changes only on a successful login: a mistyped attempt
// must not replace a working remembered login. Only a local account's digest
// is ever stored; a directory (LDAP) account's password never is, so it has
// no automatic login.
//
// One process-wide instance, published by every window as "loginViewModel".
// GUI thread only.
class LoginViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userGuid READ userGuid WRITE setUserGuid NOTIFY userGuidChanged)
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool savePasswordChecked READ savePasswordChecked WRITE setSavePasswordChecked NOTIFY
                   savePasswordCheckedChanged)
    Q_PROPERTY(bool autologinChecked READ autologinChecked WRITE setAutologinChecked NOTIFY autologinCheckedChanged)
    Q_PROPERTY(bool logout READ logout WRITE setLogout NOTIFY logoutChanged)
    Q_PROPERTY(bool hashPassword READ hashPassword WRITE setHashPassword NOTIFY hashPasswordChanged)
    Q_PROPERTY(QString loginId READ loginId NOTIFY loginIdChanged)
    Q_PROPERTY(bool exportAuthenticated READ exportAuthenticated WRITE setExportAuthenticated NOTIFY
                   exportAuthenticatedChanged)

public:
    static LoginViewModel* instance();

    explicit LoginViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~LoginViewModel() override;

    QString userGuid() const { return m_userGuid; }
    void setUserGuid(const QString& userGuid);
    QString id() const { return m_id; }
    void setId(const QString& id);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool savePasswordChecked() const { return m_savePasswordChecked; }
    void setSavePasswordChecked(bool checked);
    bool autologinChecked() const { return m_autologinChecked; }
    void setAutologinChecked(bool checked);
    bool logout() const { return m_logout; }
    void setLogout(bool logout);
    bool hashPassword() const { return m_hashPassword; }
    void setHashPassword(bool hash);
    QString loginId() const;
    bool exportAuthenticated() const { return m_exportAuthenticated; }
    void setExportAuthenticated(bool authenticated);

    Q_INVOKABLE void loginExecute(QString id, QString password, bool saveIdPass, bool autologin);
    Q_INVOKABLE void loginExecute();
    Q_INVOKABLE void loadLocalSetting();

    // Asks every connected device that can tell whether its own password
    // has expired; an expired one becomes a system log entry.
    void checkAllDevicePasswordExpiry();

public slots:
    void logoutExecute();

signals:
    void userGuidChanged();
    void idChanged(QString& arg);
    void passwordChanged(QString& arg);
    void savePasswordCheckedChanged(bool arg);
    void autologinCheckedChanged(bool arg);
    void logoutChanged(bool logout);
    void hashPasswordChanged(bool hash);
    void hashPasswordDisplayedChanged(bool hashDisplayed);
    void loginIdChanged();
    void exportAuthenticatedChanged();
    void openErrorMessageDialog(int errorCode, int lockedSeconds = 0);
    void loginFinished();
    void SendRequest(CorvaneViewerDefine::ViewerRequestSharedPtr request);
    void resetPassword();

private:
    void sendLogin();
    void onLoginReply(const QCoreServiceReplyPtr& reply);
    void storeLoginChoices(bool ldapAccount);
    void onPasswordExpiryReply(const std::string& deviceId, const QCoreServiceReplyPtr& reply);

    QPointer<QCoreServiceManager> m_bridge;
    QString m_userGuid;
    QString m_id;
    QString m_password;
    bool m_savePasswordChecked = false;
    bool m_autologinChecked = false;
    bool m_logout = false;
    bool m_hashPassword = false;
    bool m_exportAuthenticated = false;
};
