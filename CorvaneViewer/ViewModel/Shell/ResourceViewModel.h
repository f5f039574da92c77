#pragma once

#include "ContextMenuGroupListSortModel.h"

#include <ContextMenuGroupListModel.h>
#include <LayoutTreeModel.h>
#include <ResourceTreeModel.h>
#include <TreeProxyModel.h>

#include <QObject>

#include <memory>

class BridgeTreeSignatureVerifier;
class ContextMenuGroupListSortModel;
class QCoreServiceManager;

// Owner of a window's resource-panel models: the resource tree and the
// layout tree, each with its filter-and-sort proxy, and the group list of
// the "move to" menus with its sort proxy. The window clears and rebuilds
// them around logout and login. One per window, published as
// "resourceViewModel".
class ResourceViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ResourceTreeModel* treeModel READ treeModel NOTIFY treeModelChangedEvent)
    Q_PROPERTY(TreeProxyModel* treeProxyModel READ treeProxyModel NOTIFY treeProxyModelChangedEvent)
    Q_PROPERTY(LayoutTreeModel* layoutTreeModel READ layoutTreeModel NOTIFY layoutTreeModelChangedEvent)
    Q_PROPERTY(TreeProxyModel* layoutTreeProxyModel READ layoutTreeProxyModel NOTIFY layoutTreeProxyModelChangedEvent)
    Q_PROPERTY(ContextMenuGroupListModel* contextMenuGroupListModel READ contextMenuGroupListModel NOTIFY
                   contextMenuGroupListModelChangedEvent)
    Q_PROPERTY(ContextMenuGroupListSortModel* contextMenuGroupListSortModel READ contextMenuGroupListSortModel NOTIFY
                   contextMenuGroupListSortModelChangedEvent)

public:
    explicit ResourceViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~ResourceViewModel() override;

    ResourceTreeModel* treeModel() const { return m_treeModel; }
    TreeProxyModel* treeProxyModel() const { return m_treeProxyModel; }
    LayoutTreeModel* layoutTreeModel() const { return m_layoutTreeModel; }
    TreeProxyModel* layoutTreeProxyModel() const { return m_layoutTreeProxyModel; }
    ContextMenuGroupListModel* contextMenuGroupListModel() const { return m_groupListModel; }
    ContextMenuGroupListSortModel* contextMenuGroupListSortModel() const { return m_groupListSortModel; }

    Q_INVOKABLE void clear();
    Q_INVOKABLE void initializeTree();

signals:
    void treeModelChangedEvent(ResourceTreeModel* arg);
    void treeProxyModelChangedEvent(TreeProxyModel* arg);
    void layoutTreeModelChangedEvent(LayoutTreeModel* arg);
    void layoutTreeProxyModelChangedEvent(TreeProxyModel* arg);
    void contextMenuGroupListModelChangedEvent(ContextMenuGroupListModel* arg);
    void contextMenuGroupListSortModelChangedEvent(ContextMenuGroupListSortModel* arg);

private:
    ResourceTreeModel* m_treeModel;
    TreeProxyModel* m_treeProxyModel;
    // The tree's road to the bridge's signature verifier.
    std::unique_ptr<BridgeTreeSignatureVerifier> m_verifier;
    LayoutTreeModel* m_layoutTreeModel;
    TreeProxyModel* m_layoutTreeProxyModel;
    ContextMenuGroupListModel* m_groupListModel;
    ContextMenuGroupListSortModel* m_groupListSortModel;
};
