#pragma once

#include <BaseTreeModel.h>

#include <QCoreServiceEvent.h>

#include <QMap>
#include <QModelIndex>
#include <QString>

class QCoreServiceManager;
class TreeItemModel;

// The layout picker of the user group editor and of the event rule
// editor's "open layout" action: every cached layout, flat under one layout
// root, rebuilt whenever a layout is saved or removed.
class UserLayoutTreeSourceModel : public BaseTreeModel
{
    Q_OBJECT

public:
    static const QString emptyUuidString;

    explicit UserLayoutTreeSourceModel(QObject* parent = nullptr);
    explicit UserLayoutTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~UserLayoutTreeSourceModel() override;

    Q_INVOKABLE QModelIndex getModelIndex(QString guid) const;
    Q_INVOKABLE void readLayouts();

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TreeItemModel* layoutRoot() const { return m_layoutRoot; }

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    void AddTreeRootItems();

    QCoreServiceManager* m_bridge = nullptr;
    TreeItemModel* m_layoutRoot = nullptr;
    QMap<QString, TreeItemModel*> m_items;
};
