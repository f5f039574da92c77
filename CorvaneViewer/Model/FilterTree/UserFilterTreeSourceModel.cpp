/*
 * Builds a one-level tree with a leaf for each user name, and keeps a map from name to leaf beside
 * it. setUserData empties both and refills them through appendUser, which adds to tree and map
 * together, so getIndexByValue can find a leaf without walking the tree. The map only points to
 * the tree's nodes, so the two have to be cleared together.
 */
#include "UserFilterTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>

#include <QStringList>
#include <QUuid>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

namespace {

const QString kService = QStringLiteral("Service");

} // namespace

UserFilterTreeSourceModel::UserFilterTreeSourceModel(QObject* parent)
    : BaseTreeModel(parent)
{
    m_roleNames.insert(DisplayRole, QByteArrayLiteral("display"));
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    info->setItemType(ItemKind::MainRoot);
    info->setItemStatus(ItemState::Normal);
    info->setDisplayName(tr("Root"));
    m_rootItem = new TreeItemModel(info, nullptr);
}

UserFilterTreeSourceModel::~UserFilterTreeSourceModel()
{
    beginResetModel();
    m_rootItem->removeChildren();
    m_itemMap.clear();
    endResetModel();
}

QModelIndex UserFilterTreeSourceModel::getIndexByValue(QString event) const
{
    // An unlisted name gives an invalid index.
    TreeItemModel* node = m_itemMap.value(event, nullptr);
    return node ? indexFromItem(node) : QModelIndex();
}

void UserFilterTreeSourceModel::setUserData(QSet<QString> users)
{
    beginResetModel();
    m_rootItem->removeChildren();
    m_itemMap.clear();
    // The reset must end before appendUser announces its own row insertions. For amy, Service and
    // Bob the rows become Service, Bob, amy, because the sort is case-sensitive.
    endResetModel();
    // The service's own entries first; the users after it in a stable order.
    if (users.remove(kService))
        appendUser(kService);
    QStringList names(users.begin(), users.end());
    names.sort();
    for (const QString& name : names)
        appendUser(name);
}

void UserFilterTreeSourceModel::appendUser(const QString& name)
{
    // The count before the append is the new row: with two leaves present, the third gets row 2.
    const int row = m_rootItem->childCount();
    beginInsertRows(QModelIndex(), row, row);
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(name);
    // The same type the event-type leaves carry: the filter control draws
    // both alike.
    info->setItemType(ItemKind::Event);
    info->setItemStatus(ItemState::Normal);
    info->setDisplayName(name);
    auto* node = new TreeItemModel(info, m_rootItem);
    m_rootItem->appendChild(node);
    m_itemMap.insert(name, node);
    endInsertRows();
}

Qt::ItemFlags UserFilterTreeSourceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    const TreeItemModel* node = itemFromIndex(index);
    // Only nodes without children stay selectable.
    if (node && node->childCount() > 0)
        result &= ~Qt::ItemIsSelectable;
    return result;
}
