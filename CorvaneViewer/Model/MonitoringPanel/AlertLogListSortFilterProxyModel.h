#pragma once

#include <QModelIndex>
#include <QObject>
#include <QSortFilterProxyModel>

// The alert log as the health-monitoring window shows it: every row, by
// occurrence time once sorted (it does not sort itself).
class AlertLogListSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit AlertLogListSortFilterProxyModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
