#include "Resource/BaseTreeModel.h"

#include "Resource/TreeItemModel.h"

#include <QDebug>

namespace Corvane::Player {

namespace {
constexpr int kItemRole = Qt::UserRole + 1; // 257
} // namespace

BaseTreeModel::BaseTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
    qDebug() << "BaseTreeModel()";
}

BaseTreeModel::~BaseTreeModel()
{
    qDebug() << "~BaseTreeModel()";
    delete m_rootItem;
}

TreeItemModel* BaseTreeModel::itemFromIndex(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TreeItemModel*>(index.internalPointer()) : m_rootItem;
}

QModelIndex BaseTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    TreeItemModel* parentItem = itemFromIndex(parent);
    TreeItemModel* child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex BaseTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    TreeItemModel* parentItem = static_cast<TreeItemModel*>(index.internalPointer())->parentItem();
    if (!parentItem || parentItem == m_rootItem)
        return {};
    return createIndex(parentItem->row(), 0, parentItem);
}

int BaseTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    TreeItemModel* item = itemFromIndex(parent);
    return item ? item->childCount() : 0;
}

int BaseTreeModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return 1;
}

QVariant BaseTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != kItemRole)
        return {};
    return static_cast<TreeItemModel*>(index.internalPointer())->data();
}

QVariant BaseTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section)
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
    if (!item || !item->parentItem())
        return {};
    return indexFromItem(item->parentItem());
}

} // namespace Corvane::Player
