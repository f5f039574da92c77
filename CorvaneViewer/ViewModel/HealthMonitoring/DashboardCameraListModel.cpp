#include "DashboardCameraListModel.h"

#include <utility>

DashboardCameraListModel::DashboardCameraListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int DashboardCameraListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant DashboardCameraListModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const Entry& entry = m_entries.at(index.row());
    switch (role) {
    case ObjectTypeRole:
        return entry.objectType;
    case ObjectNameRole:
    case Qt::DisplayRole:
        return entry.objectName;
    case DeviceIdRole:
        return entry.deviceId;
    case GroupIdsRole:
        return entry.groupIds;
    default:
        return {};
    }
}

QHash<int, QByteArray> DashboardCameraListModel::roleNames() const
{
    return {{ObjectTypeRole, "objectType"}, {ObjectNameRole, "objectName"}, {DeviceIdRole, "deviceId"},
            {GroupIdsRole, "groupIds"}};
}

void DashboardCameraListModel::setEntries(QVector<Entry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}
