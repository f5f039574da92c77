#include "Resource/TreeProxyModel.h"

#include "Resource/BaseTreeItemInfo.h"

#include <QDebug>
#include <QRegularExpression>
#include <QVariant>

namespace Corvane::Player {

namespace {

constexpr int kItemRole = Qt::UserRole + 1;
constexpr int kResourceRoot = 1;
constexpr int kLocalFileRoot = 16;

bool isRoot(const BaseTreeItemInfo* info)
{
    return info->itemType() == kResourceRoot || info->itemType() == kLocalFileRoot;
}

} // namespace

TreeProxyModel::TreeProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    qDebug() << "TreeProxyModel()";
    setRecursiveFilteringEnabled(true);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

TreeProxyModel::~TreeProxyModel()
{
    qDebug() << "~TreeProxyModel()";
}

void TreeProxyModel::setFilterText(QString value)
{
    qDebug() << "setfilter text: " << value;
    m_filterText = value;
    // A fixed string: what the user types is never a pattern.
    setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(value), QRegularExpression::CaseInsensitiveOption));
    emit filterTextChanged();
}

void TreeProxyModel::doSort(Qt::SortOrder order)
{
    qDebug() << "doSort " << order;
    sort(0, order);
}

bool TreeProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto* info = qvariant_cast<BaseTreeItemInfo*>(sourceModel()->data(index, kItemRole));
    if (!info)
        return false;
    const bool matched = m_filterText.isEmpty() || info->displayName().contains(m_filterText, Qt::CaseInsensitive);
    if (!m_filterText.isEmpty() && isRoot(info))
        return false;
    return matched;
}

bool TreeProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto* leftItem = qvariant_cast<BaseTreeItemInfo*>(sourceModel()->data(left, kItemRole));
    const auto* rightItem = qvariant_cast<BaseTreeItemInfo*>(sourceModel()->data(right, kItemRole));
    if (!leftItem) {
        qDebug() << "leftTreeItem == nullptr";
        return false;
    }
    if (!rightItem) {
        qDebug() << "rightTreeItem == nullptr";
        return true;
    }
    if (isRoot(leftItem) || isRoot(rightItem))
        return false;
    return QString::localeAwareCompare(leftItem->displayName(), rightItem->displayName()) < 0;
}

} // namespace Corvane::Player
