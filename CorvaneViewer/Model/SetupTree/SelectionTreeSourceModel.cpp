/*
 * Provides the roots, the lookup and the selection rule that picker trees build on. A subclass
 * opens a model reset, calls clearTree, makes each entry with makeInfo, hangs it in with
 * appendNode and closes the reset. appendNode also fills m_index, from which getModelIndex and
 * findItem answer. Which item types the user can pick is decided by the subclass's isSelectable,
 * which flags asks.
 */
#include "SelectionTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>

#include <QUuid>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

const QString SelectionTreeSourceModel::emptyUuidString = QStringLiteral("00000000-0000-0000-0000-000000000000");

SelectionTreeSourceModel::SelectionTreeSourceModel(QObject* parent)
    : BaseTreeModel(parent)
{
    m_roleNames.insert(DisplayRole, QByteArrayLiteral("display"));
    m_rootItem = new TreeItemModel(makeInfo(QUuid::createUuid().toString(QUuid::WithoutBraces), ItemKind::ResourceRoot,
                                            ItemState::Normal, tr("Root")),
                                   nullptr);
    beginResetModel();
    m_topItem = new TreeItemModel(makeInfo(emptyUuidString, ItemKind::ResourceRoot, ItemState::Normal, tr("Root")),
                                  m_rootItem);
    m_rootItem->appendChild(m_topItem);
    m_index.insert(emptyUuidString, m_topItem);
    endResetModel();
}

SelectionTreeSourceModel::~SelectionTreeSourceModel()
{
    m_index.clear();
    deleteTree();
}

QModelIndex SelectionTreeSourceModel::getModelIndex(QString guid) const
{
    TreeItemModel* node = m_index.value(guid, nullptr);
    return node ? indexFromItem(node) : QModelIndex();
}

Qt::ItemFlags SelectionTreeSourceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const TreeItemModel* node = itemFromIndex(index);
    Qt::ItemFlags result = QAbstractItemModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // An item of a type that cannot be picked stays enabled and loses only the selectable flag.
    if (!node || !isSelectable(node->itemType()))
        result &= ~Qt::ItemIsSelectable;
    return result;
}

QString SelectionTreeSourceModel::zeroFilled(const QString& number, int entries)
{
    // A negative count is taken as 0, so its minus sign adds no width. With 120 entries the width
    // is 3 and "7" becomes "007"; "1234" is longer and comes back unchanged.
    const int width = QString::number(entries < 0 ? 0 : entries).size();
    return number.size() >= width ? number : QString(width - number.size(), QLatin1Char('0')) + number;
}

bool SelectionTreeSourceModel::decimalOf(const QString& text, int& number)
{
    if (text.isEmpty())
        return false;
    // toInt would accept a sign, so the characters are checked first. A number out of range passes
    // here and fails below: "2147483648" gives false and leaves number at 0.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    number = text.toInt(&ok, 10);
    return ok;
}

BaseTreeItemInfo* SelectionTreeSourceModel::makeInfo(const QString& uuid, int type, int status, const QString& name)
{
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(uuid);
    info->setItemType(type);
    info->setItemStatus(status);
    info->setDisplayName(name);
    return info;
}

void SelectionTreeSourceModel::clearTree()
{
    m_topItem->removeChildren();
    m_index.clear();
}

// The parent must not be null, and info must already carry its uuid, the index key. A second node
// with the same uuid joins the tree too, but takes over the index entry.
TreeItemModel* SelectionTreeSourceModel::appendNode(TreeItemModel* parent, BaseTreeItemInfo* info)
{
    auto* node = new TreeItemModel(info, parent);
    parent->appendChild(node);
    m_index.insert(info->uuid(), node);
    return node;
}
