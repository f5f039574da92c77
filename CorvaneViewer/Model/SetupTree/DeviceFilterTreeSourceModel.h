#pragma once

#include "SelectionTreeSourceModel.h"

#include <QStringList>
#include <QVector>

class QCoreServiceManager;

// The device and channel filter of the log and search result tables, built
// from the rows of a finished search: [device id, channel id, device name,
// channel name], the cached names taking precedence.
class DeviceFilterTreeSourceModel : public SelectionTreeSourceModel
{
    Q_OBJECT

public:
    explicit DeviceFilterTreeSourceModel(QObject* parent = nullptr);
    explicit DeviceFilterTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    Q_INVOKABLE void setSelectableDeviceItem(bool isSelectableDeviceItem);
    Q_INVOKABLE void setDevices(QVector<QStringList> cameraList);

protected:
    bool isSelectable(int itemType) const override;

private:
    QCoreServiceManager* m_bridge = nullptr;
    bool m_isSelectableDeviceItem = false;
};
