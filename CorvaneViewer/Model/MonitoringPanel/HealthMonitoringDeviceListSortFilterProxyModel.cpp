/*
 * Orders device cards by comparing their names with the locale's rules instead of by character
 * code; names that compare equal count as neither before nor after each other.
 */
#include "HealthMonitoringDeviceListSortFilterProxyModel.h"

#include "HealthMonitoringDeviceListModel.h"

#include <QString>

HealthMonitoringDeviceListSortFilterProxyModel::HealthMonitoringDeviceListSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

bool HealthMonitoringDeviceListSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return QString::localeAwareCompare(left.data(HealthMonitoringDeviceListModel::DeviceNameRole).toString(),
                                       right.data(HealthMonitoringDeviceListModel::DeviceNameRole).toString()) < 0;
}
