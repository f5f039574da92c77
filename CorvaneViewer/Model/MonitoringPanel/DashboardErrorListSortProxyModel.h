#pragma once

#include <QObject>
#include <QSortFilterProxyModel>

// The view of one error kind's DashboardErrorListModel that the dashboard
// shows. Its category sets the source before the proxy enters the
// category and keeps it while the proxy is there.
class DashboardErrorListSortProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DashboardErrorListSortProxyModel(QObject* parent = nullptr);
};
