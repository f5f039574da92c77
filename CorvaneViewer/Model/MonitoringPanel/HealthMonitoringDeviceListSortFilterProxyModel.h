#pragma once

#include <QModelIndex>
#include <QObject>
#include <QSortFilterProxyModel>

// The device cards as the health-monitoring window shows them: by device
// name, compared as the locale orders text, once sorted (it does not sort
// itself).
class HealthMonitoringDeviceListSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit HealthMonitoringDeviceListSortFilterProxyModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
