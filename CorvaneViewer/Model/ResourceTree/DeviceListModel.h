#pragma once

#include <Records/Device.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <set>
#include <string>
#include <vector>

class QCoreServiceManager;

// The resource panel's "connect" and "disconnect" of the devices behind the
// selected cameras: each device is disconnected, saved with its use flag
// switched, and, when switched on, connected again once the save succeeded.
// GUI thread only.
class DeviceListModel : public QObject
{
    Q_OBJECT

public:
    // Over the process-wide bridge (the QML type).
    explicit DeviceListModel(QObject* parent = nullptr);
    explicit DeviceListModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    // deviceList: device ids, repeats allowed (one per selected camera).
    Q_INVOKABLE void connectionChange(const QVector<QString>& deviceList, bool connection);

private:
    void ConnectDevice(const std::vector<Corvane::Core::Device>& devices);

    QPointer<QCoreServiceManager> m_bridge;
    std::set<std::string> m_deviceIds;
};
