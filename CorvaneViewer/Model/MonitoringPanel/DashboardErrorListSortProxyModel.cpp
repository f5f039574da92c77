/*
 * Adds no sorting or filtering rules to the stock Qt proxy.
 */
#include "DashboardErrorListSortProxyModel.h"

DashboardErrorListSortProxyModel::DashboardErrorListSortProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}
