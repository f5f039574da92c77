#pragma once

#include <ResourceTreeModel.h>
#include <TreeProxyModel.h>

#include <QObject>

#include <memory>

class BridgeTreeSignatureVerifier;
class ContextMenuGroupListSortModel;
class QCoreServiceManager;

// Owner of a window's resource-panel models: the resource tree and its
// filter-and-sort proxy. The window clears and rebuilds the tree around
// logout and login. One per window, published as "resourceViewModel".
class ResourceViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ResourceTreeModel* treeModel READ treeModel NOTIFY treeModelChangedEvent)
    Q_PROPERTY(TreeProxyModel* treeProxyModel READ treeProxyModel NOTIFY treeProxyModelChangedEvent)

public:
    explicit ResourceViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~ResourceViewModel() override;

    ResourceTreeModel* treeModel() const { return m_treeModel; }
    TreeProxyModel* treeProxyModel() const { return m_treeProxyModel; }

    Q_INVOKABLE void clear();
    Q_INVOKABLE void initializeTree();

signals:
    void treeModelChangedEvent(ResourceTreeModel* arg);
    void treeProxyModelChangedEvent(TreeProxyModel* arg);

private:
    ResourceTreeModel* m_treeModel;
    TreeProxyModel* m_treeProxyModel;
    // The tree's road to the bridge's signature verifier.
    std::unique_ptr<BridgeTreeSignatureVerifier> m_verifier;
};
