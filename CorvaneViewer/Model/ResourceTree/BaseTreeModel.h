#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>

class TreeItemModel;

// The item model every tree of the viewer derives from: one column, the
// invisible root's descendants as rows, and the node's payload
// (BaseTreeItemInfo*) under role 257 "display". Subclasses create the root,
// build the nodes and announce every structural change themselves.
class BaseTreeModel : public QAbstractItemModel
{
public:
    static constexpr int DisplayRole = Qt::UserRole + 1; // 257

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

    // Invalid for the root.
    QModelIndex indexFromItem(TreeItemModel* item) const;
    // Invalid when the node's parent is the root.
    QModelIndex parentIndexFromItem(TreeItemModel* item) const;

    TreeItemModel* rootItem() const { return m_rootItem; }
    TreeItemModel* itemFromIndex(const QModelIndex& index) const;

protected:
    // Deletes the whole tree as the model goes (see TreeItemModel::deleteTree)
    // and clears m_rootItem. Only for the destructors: a tree replaced while
    // the model lives goes node by node, its payloads deferred.
    void deleteTree();
    // Drops the whole tree while the model lives (clear(), a rebuild): the
    // nodes go at once, their payloads together in one holder that is
    // deleted later (a delegate may still read them in this event-loop
    // turn). One posted delete for the lot, and the payloads leave the
    // model's children in their own order, keeps this linear in the nodes:
    // a posted delete per payload makes each later delete scan the thread's
    // event queue and the model's children. Clears m_rootItem.
    void retireTree();

    TreeItemModel* m_rootItem = nullptr;
    QHash<int, QByteArray> m_roleNames;
};
