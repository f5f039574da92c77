#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QModelIndex>
#include <QVariant>

namespace Corvane::Player {

class TreeItemModel;

// An item model over a tree of TreeItemModel nodes: one column, one role
// (filled in by the subclass) whose data is the node's payload. The root
// node is invisible; its children are the top-level rows.
class BaseTreeModel : public QAbstractItemModel
{
public:
    explicit BaseTreeModel(QObject* parent = nullptr);
    ~BaseTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The index of a node; invalid for the root.
    QModelIndex indexFromItem(TreeItemModel* item) const;
    // The index of a node's parent; invalid when the parent is the root.
    QModelIndex parentIndexFromItem(TreeItemModel* item) const;

protected:
    TreeItemModel* itemFromIndex(const QModelIndex& index) const;

    TreeItemModel* m_rootItem = nullptr;
    QHash<int, QByteArray> m_roleNames;
};

} // namespace Corvane::Player
