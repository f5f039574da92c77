#include "DashboardCameraSortFilterProxyModel.h"

#include "DashboardCameraListModel.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QStringList>

DashboardCameraSortFilterProxyModel::DashboardCameraSortFilterProxyModel(QObject* parent)
    : DashboardErrorListSortProxyModel(parent)
{
    setSortRole(DashboardCameraListModel::ObjectNameRole);
    setSortLocaleAware(true);
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

void DashboardCameraSortFilterProxyModel::setUseGroupFilter(bool value)
{
    qDebug() << "setUseGroupFilter()" << value;
    m_useGroupFilter = value;
    emit useGroupFilterChanged();
}

void DashboardCameraSortFilterProxyModel::setUseDeviceFilter(bool value)
{
    qDebug() << "setUseDeviceFilter()" << value;
    m_useDeviceFilter = value;
    emit useDeviceFilterChanged();
}

void DashboardCameraSortFilterProxyModel::setGroupId(const QString& value)
{
    qDebug() << "setGroupId()" << value;
    m_groupId = value;
    emit groupIdChanged();
}

void DashboardCameraSortFilterProxyModel::setDeviceId(const QString& value)
{
    qDebug() << "setDeviceId()" << value;
    m_deviceId = value;
    emit deviceIdChanged();
}

bool DashboardCameraSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QModelIndex row = source->index(sourceRow, 0, sourceParent);
    if (m_useGroupFilter
        && !source->data(row, DashboardCameraListModel::GroupIdsRole).toStringList().contains(m_groupId))
        return false;
    if (m_useDeviceFilter && source->data(row, DashboardCameraListModel::DeviceIdRole).toString() != m_deviceId)
        return false;
    return true;
}
