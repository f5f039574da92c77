#include "BaseTreeModel.h"

#include "BaseTreeItemInfo.h"
#include "TreeItemModel.h"

#include <QObjectList>
#include <QSet>
#include <QVector>

BaseTreeModel::BaseTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

BaseTreeModel::~BaseTreeModel()
{
    deleteTree();
}

void BaseTreeModel::deleteTree()
{
    TreeItemModel::deleteTree(m_rootItem, this);
    m_rootItem = nullptr;
}

void BaseTreeModel::retireTree()
{
    if (!m_rootItem)
        return;
    QSet<QObject*> payloads;
    QVector<const TreeItemModel*> pending{m_rootItem};
    while (!pending.isEmpty()) {
        const TreeItemModel* node = pending.takeLast();
        if (node->itemInfo())
            payloads.insert(node->itemInfo());
        for (int row = 0; row < node->childCount(); ++row)
            pending.append(node->child(row));
    }
    auto* holder = new QObject(this);
    // In the order of the model's children, each one leaves the front of
    // the list (or close to it): no search through the rest.
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (payloads.remove(child))
            child->setParent(holder);
    // Payloads of another parent, if any.
    for (QObject* payload : qAsConst(payloads))
        payload->setParent(holder);
    TreeItemModel::deleteTree(m_rootItem, holder);
    m_rootItem = nullptr;
    holder->deleteLater();
}

TreeItemModel* BaseTreeModel::itemFromIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_rootItem;
    return static_cast<TreeItemModel*>(index.internalPointer());
}

QModelIndex BaseTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_rootItem || !hasIndex(row, column, parent))
        return {};
    TreeItemModel* parentItem = itemFromIndex(parent);
    if (!parentItem || row >= parentItem->childCount())
        return {};
    return createIndex(row, column, parentItem->child(row));
}

QModelIndex BaseTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    auto* item = static_cast<TreeItemModel*>(index.internalPointer());
    TreeItemModel* parentItem = item ? item->parentItem() : nullptr;
    if (!parentItem || parentItem == m_rootItem)
        return {};
    return createIndex(parentItem->row(), 0, parentItem);
}

int BaseTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    TreeItemModel* parentItem = itemFromIndex(parent);
    return parentItem ? parentItem->childCount() : 0;
}

int BaseTreeModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

QVariant BaseTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != DisplayRole)
        return {};
    auto* item = static_cast<TreeItemModel*>(index.internalPointer());
    return item ? item->data() : QVariant();
}

QVariant BaseTreeModel::headerData(int /*section*/, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_rootItem)
        return m_rootItem->data();
    return {};
}

Qt::ItemFlags BaseTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

QHash<int, QByteArray> BaseTreeModel::roleNames() const
{
    return m_roleNames;
}

QModelIndex BaseTreeModel::indexFromItem(TreeItemModel* item) const
{
    if (!item || item == m_rootItem)
        return {};
    return createIndex(item->row(), 0, item);
}

QModelIndex BaseTreeModel::parentIndexFromItem(TreeItemModel* item) const
{
    if (!item || !item->parentItem() || item->parentItem() == m_rootItem)
        return {};
    return createIndex(item->parentItem()->row(), 0, item->parentItem());
}
