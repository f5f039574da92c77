#pragma once

#include <QCoreServiceEvent.h>
#include <Records/Group.h>

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <map>
#include <string>

class QCoreServiceManager;

// The user's resource groups offered by the tree menus' "move to" entry, in
// ascending group id (a sort proxy orders them by name for the menu). The
// list follows the object cache: every group change and every full
// information rebuilds it. GUI thread only.
class ContextMenuGroupListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role {
        GroupIdRole = Qt::UserRole,
        GroupNameRole,
    };

    explicit ContextMenuGroupListModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~ContextMenuGroupListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }
    int count() const { return m_rows.size(); }

    // Appends the cached groups.
    void initializeTree();
    void clear();

public slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    struct Row
    {
        QString name;
        QString id;
    };
    void appendGroups(const std::map<std::string, Corvane::Core::Group>& groups);

    QPointer<QCoreServiceManager> m_bridge;
    QHash<int, QByteArray> m_roleNames;
    QList<Row> m_rows;
};
