/*
 * Orders a device card's cameras by channel id compared as a number, so channel 2 comes before
 * channel 10, which a text comparison would reverse.
 */
#include "HealthMonitoringCameraListSortFilterProxyModel.h"

#include "HealthMonitoringCameraListModel.h"

HealthMonitoringCameraListSortFilterProxyModel::HealthMonitoringCameraListSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

bool HealthMonitoringCameraListSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return left.data(HealthMonitoringCameraListModel::ChannelIdRole).toInt() <
           right.data(HealthMonitoringCameraListModel::ChannelIdRole).toInt();
}
