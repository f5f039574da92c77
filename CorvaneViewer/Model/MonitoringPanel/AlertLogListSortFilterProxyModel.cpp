/*
 * Orders alert rows by occurrence time, compared as 64-bit integers read from the source model,
 * whatever sort role the proxy has.
 */
#include "AlertLogListSortFilterProxyModel.h"

#include "AlertLogListModel.h"

AlertLogListSortFilterProxyModel::AlertLogListSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

bool AlertLogListSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return left.data(AlertLogListModel::OccurrenceTimeRole).toLongLong() <
           right.data(AlertLogListModel::OccurrenceTimeRole).toLongLong();
}
