#pragma once

#include <QModelIndex>
#include <QObject>
#include <QSortFilterProxyModel>

// A device card's cameras as QML shows them: by channel id once sorted (it
// does not sort itself).
class HealthMonitoringCameraListSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit HealthMonitoringCameraListSortFilterProxyModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
