#pragma once

// The LDAP page: the settings of one directory (server URL, bind DN and
// password, search base and filter), the core's connect-and-search, the
// users found as a table with tick boxes and a mark for login IDs the
// system already has, their registration as LDAP users of a chosen group,
// and the saving of the settings (a new server removes the LDAP users
// imported from the old one). GUI thread only.
//
// The bind password lives in this object only while the page uses it: it
// is sent with the search, never with the saved settings, and never logged.
// A server URL holding a user name or password is refused before anything
// is sent, since it would be stored and shown in the clear.

#include "SetupCheckTableModel.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

class QCoreServiceManager;

namespace Corvane::Viewer {

class LdapUserViewModel : public SetupCheckTableModel
{
    Q_OBJECT
    Q_PROPERTY(QUrl serverUrl READ serverUrl WRITE setServerUrl NOTIFY serverUrlChanged)
    Q_PROPERTY(QString adminDN READ adminDN WRITE setAdminDN NOTIFY adminDNChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString searchBase READ searchBase WRITE setSearchBase NOTIFY searchBaseChanged)
    Q_PROPERTY(QString searchFilter READ searchFilter WRITE setSearchFilter NOTIFY searchFilterChanged)

public:
    enum Cell { CheckCell = 0, IdCell, NameCell, EmailCell, DnCell, RegisteredCell, CellCount };

    // One user the directory search found.
    struct FoundUser {
        std::string id;
        std::string name;
        std::string email;
        std::string dn;
    };

    explicit LdapUserViewModel(QObject* parent = nullptr);
    explicit LdapUserViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    QUrl serverUrl() const { return m_serverUrl; }
    QString adminDN() const { return m_adminDN; }
    QString password() const { return m_password; }
    QString searchBase() const { return m_searchBase; }
    QString searchFilter() const { return m_searchFilter; }
    void setServerUrl(const QUrl& value);
    void setAdminDN(const QString& value);
    void setPassword(const QString& value);
    void setSearchBase(const QString& value);
    void setSearchFilter(const QString& value);

    bool isServerChanged() const { return m_serverChanged; }

    Q_INVOKABLE void clear();
    Q_INVOKABLE void checkLdapServerUrl();
    Q_INVOKABLE QStringList getUserGroupList() const;
    Q_INVOKABLE void registerLdapUser(const QString& userGroupName);
    Q_INVOKABLE void updateLdapSetting();
    Q_INVOKABLE void loadLdapSetting();
    Q_INVOKABLE bool isDuplicateID(int rowNum) const;
    Q_INVOKABLE bool checkDuplicateUser() const;
    Q_INVOKABLE void showLdapUsers();
    // Whether the typed server URL is an "ldap://" or "ldaps://" URL of a
    // valid host (and port), as typed.
    Q_INVOKABLE bool isServerUrl(const QString& text) const;

signals:
    void resultMessage(bool success, const QString& msg);
    void serverUrlChanged();
    void adminDNChanged();
    void passwordChanged();
    void searchBaseChanged();
    void searchFilterChanged();
    void connCompleted(bool connSuccess, bool searchSuccess, bool isServerChanged, int fetchedUserCnt,
                       const QString& error);

protected:
    bool isCheckable(int dataRow) const override;

private:
    // Why `url` cannot be used, or empty when it can.
    static QString urlProblem(const QUrl& url);
    void answerResult(int code);

    QCoreServiceManager* m_bridge = nullptr;
    QUrl m_serverUrl;
    QString m_adminDN;
    QString m_password;
    QString m_searchBase;
    QString m_searchFilter;
    bool m_serverChanged = false;
    std::vector<FoundUser> m_fetched;
};

} // namespace Corvane::Viewer
