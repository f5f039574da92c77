#pragma once

// The user group page: one row per group with its rights (as the page's
// icon keys), its devices and its shared layouts, a tick box for deleting,
// and the identifier that opens the group editor. Rebuilt whenever a group
// or a layout changes. The administrators' group is never deleted.

#include "SetupCheckTableModel.h"

#include <QCoreServiceEvent.h>

#include <QString>
#include <QStringList>
#include <QVariant>

class QCoreServiceManager;

namespace Corvane::Core {
struct UserGroup;
}

namespace Corvane::Viewer {

class UserGroupViewModel : public SetupCheckTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn = 0, CheckColumn, NameColumn, AdminColumn, PermissionColumn, ResourceColumn,
                  LayoutColumn, ColumnCount };

    explicit UserGroupViewModel(QObject* parent = nullptr);
    explicit UserGroupViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    // The permission cell's texts (untranslated: the page's icon keys).
    static QStringList permissionTexts(const Core::UserGroup& group);

    Q_INVOKABLE void reset();
    Q_INVOKABLE QString getUserGroupId(int rowNum) const;
    // Removes the ticked groups, leaving out the administrators' group.
    Q_INVOKABLE void deleteUserGroup();
    Q_INVOKABLE void editUserGroup(int row, int col, const QString& item);
    Q_INVOKABLE QString translate(const QVariant& text) const;

signals:
    void resultMessage(bool success, const QString& msg);

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    QString resourcesText(const Core::UserGroup& group) const;

    QCoreServiceManager* m_bridge = nullptr;
};

} // namespace Corvane::Viewer
