#pragma once

#include <BaseTreeModel.h>

#include <QObject>
#include <QString>
#include <QVector>

#include <utility>

// The recorders of the dashboard's "NVR" camera filter, one node per device
// under the root in the order given. QML reads each node's uuid through
// role 257.
class DashboardDeviceTreeModel : public BaseTreeModel
{
    Q_OBJECT

public:
    explicit DashboardDeviceTreeModel(QObject* parent = nullptr);
    ~DashboardDeviceTreeModel() override;

    // (device id, name) pairs; one reset, then re-filter and open the root.
    void setDevices(const QVector<std::pair<QString, QString>>& devices);

signals:
    void invalidate();
    void expandRoot();
};
