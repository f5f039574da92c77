#include "TreeProxyModel.h"

#include "BaseTreeItemInfo.h"
#include "BaseTreeModel.h"
#include "TreeSortSetting.h"

#include <Define/CorvaneItemType.h>

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QRegularExpression>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;

// Per-row lines of filtering and sorting: off unless asked for, since they
// run for every row at every keystroke.
Q_LOGGING_CATEGORY(treeProxyRows, "corvane.tree.proxy.rows", QtInfoMsg)

namespace {

BaseTreeItemInfo* proxyRowInfo(const QModelIndex& index)
{
    return index.data(BaseTreeModel::DisplayRole).value<BaseTreeItemInfo*>();
}

// Sorting rank among siblings: the pinned roots first (then by their type
// number), local files last, everything else in between.
int proxySortRank(int itemType)
{
    if (TreeProxyModel::isPinnedType(itemType))
        return 0;
    if (itemType == ItemKind::LocalFile)
        return 2;
    return 1;
}

} // namespace

TreeProxyModel::TreeProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(true);
    connect(TreeSortSetting::instance(), &TreeSortSetting::useSortFilterChanged, this,
            &QSortFilterProxyModel::invalidate, Qt::QueuedConnection);
}

TreeProxyModel::~TreeProxyModel() = default;

bool TreeProxyModel::isPinnedType(int itemType)
{
    switch (itemType) {
    case ItemKind::ResourceRoot:
    case ItemKind::LayoutRoot:
    case ItemKind::SequenceRoot:
    case ItemKind::SequenceItem:
    case ItemKind::WebPageRoot:
    case ItemKind::UserRoot:
    case ItemKind::LocalFileRoot:
        return true;
    default:
        return false;
    }
}

void TreeProxyModel::setFilterText(const QString& value)
{
    qDebug().noquote() << "setfilter text: " + value;
    m_filterText = value;
    // The expression is what the filter holds for readers of the proxy;
    // matching itself is the same literal, case-insensitive search.
    setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(value), QRegularExpression::CaseInsensitiveOption));
    emit filterTextChanged();
}

void TreeProxyModel::doSort(Qt::SortOrder order)
{
    qDebug().noquote() << "doSort " + QString::fromLatin1(QMetaEnum::fromType<Qt::SortOrder>().valueToKey(order));
    sort(0, order);
}

bool TreeProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    BaseTreeItemInfo* info = proxyRowInfo(index);
    if (!info)
        return false;
    if (!m_filterText.isEmpty() && isPinnedType(info->itemType()))
        return false; // shown only through an accepted descendant
    if (m_filterText.isEmpty() || info->displayName().contains(m_filterText, Qt::CaseInsensitive))
        return true;
    for (QModelIndex parent = sourceParent; parent.isValid(); parent = parent.parent()) {
        BaseTreeItemInfo* parentInfo = proxyRowInfo(parent);
        if (!parentInfo)
            continue;
        qCDebug(treeProxyRows).noquote() << QStringLiteral("Parent Value is [%1]").arg(parentInfo->displayName());
        if (parentInfo->displayName().contains(m_filterText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool TreeProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    BaseTreeItemInfo* leftInfo = proxyRowInfo(left);
    BaseTreeItemInfo* rightInfo = proxyRowInfo(right);
    if (!leftInfo) {
        qCDebug(treeProxyRows) << "leftTreeItem == nullptr";
        return false;
    }
    if (!rightInfo) {
        qCDebug(treeProxyRows) << "rightTreeItem == nullptr";
        return true;
    }
    const int leftType = leftInfo->itemType();
    const int rightType = rightInfo->itemType();
    const int leftRank = proxySortRank(leftType);
    const int rightRank = proxySortRank(rightType);
    if (leftRank != rightRank)
        return leftRank < rightRank;
    // Equal pinned types are equivalent: false both ways keeps the order
    // strict, which the sort relies on.
    if (leftRank == 0)
        return leftType < rightType;
    if (TreeSortSetting::instance()->sortByChannelNumber() && leftInfo->sortNumber() != rightInfo->sortNumber())
        return leftInfo->sortNumber() < rightInfo->sortNumber();
    return QString::localeAwareCompare(leftInfo->displayName(), rightInfo->displayName()) < 0;
}
