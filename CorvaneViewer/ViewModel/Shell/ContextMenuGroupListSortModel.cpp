#include "ContextMenuGroupListSortModel.h"

#include <Log.h>

ContextMenuGroupListSortModel::ContextMenuGroupListSortModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void ContextMenuGroupListSortModel::doSort(Qt::SortOrder order)
{
    sort(0, order);
}

bool ContextMenuGroupListSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString leftData = sourceModel()->data(left, GroupNameRole).toString();
    const QString rightData = sourceModel()->data(right, GroupNameRole).toString();
    CLOG_DEBUG(Corvane::LogTag::None, "ContextMenuGroupListSortModel sort : leftData {} rightData {}",
               leftData.toStdString(), rightData.toStdString());
    return QString::localeAwareCompare(leftData, rightData) < 0;
}
