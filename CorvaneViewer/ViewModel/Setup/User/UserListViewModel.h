#pragma once

// The user list page: one row per user with login ID, LDAP mark, name,
// group and contact data, a tick box for deleting, and the identifier that
// opens the user editor. Rebuilt whenever a user or a group changes. The
// owner (the first-run administrator) is never deleted.

#include "SetupCheckTableModel.h"

#include <QCoreServiceEvent.h>

#include <QString>

class QCoreServiceManager;

namespace Corvane::Viewer {

class UserListViewModel : public SetupCheckTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn = 0, CheckColumn, LoginColumn, LdapColumn, NameColumn, OwnerColumn, GroupIdColumn,
                  GroupColumn, EmailColumn, DescriptionColumn, ColumnCount };

    explicit UserListViewModel(QObject* parent = nullptr);
    explicit UserListViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    Q_INVOKABLE void reset();
    Q_INVOKABLE QString getUserId(int rowNum) const;
    // True outside the table: the page then offers no local-user editing.
    Q_INVOKABLE bool getIsLdapUser(int rowNum) const;
    // Removes the ticked users, leaving out the owner.
    Q_INVOKABLE void deleteUser();
    Q_INVOKABLE void editUser(int row, int col, const QString& item);

signals:
    void resultMessage(bool success, const QString& msg);

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    QCoreServiceManager* m_bridge = nullptr;
};

} // namespace Corvane::Viewer
