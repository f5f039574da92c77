#pragma once

#include "BaseTreeItemInfo.h"

// The payload of camera, alarm-in and alarm-out nodes: the device data the
// views show beside the channel name. Set once when the node is built.
class DeviceTreeItemInfo : public BaseTreeItemInfo
{
    Q_OBJECT
    Q_PROPERTY(QString modelName READ modelName CONSTANT)
    Q_PROPERTY(QString deviceName READ deviceName CONSTANT)
    Q_PROPERTY(QString deviceAddress READ deviceAddress CONSTANT)
    Q_PROPERTY(int channelNumber READ channelNumber CONSTANT)
    Q_PROPERTY(QString deviceUuid READ deviceUuid CONSTANT)
    Q_PROPERTY(bool smartSearchCap READ smartSearchCap CONSTANT)

public:
    explicit DeviceTreeItemInfo(QObject* parent = nullptr);
    ~DeviceTreeItemInfo() override;

    QString modelName() const { return m_modelName; }
    QString deviceName() const { return m_deviceName; }
    QString deviceAddress() const { return m_deviceAddress; }
    int channelNumber() const { return m_channelNumber; }
    QString deviceUuid() const { return m_deviceUuid; }
    bool smartSearchCap() const { return m_smartSearchCap; }

    void setModelName(const QString& value) { m_modelName = value; }
    void setDeviceName(const QString& value) { m_deviceName = value; }
    void setDeviceAddress(const QString& value) { m_deviceAddress = value; }
    void setChannelNumber(int value) { m_channelNumber = value; }
    void setDeviceUuid(const QString& value) { m_deviceUuid = value; }
    void setSmartSearchCap(bool value) { m_smartSearchCap = value; }

private:
    QString m_modelName = QStringLiteral("");
    QString m_deviceName = QStringLiteral("");
    QString m_deviceAddress = QStringLiteral("");
    int m_channelNumber = 0;
    QString m_deviceUuid = QStringLiteral("");
    bool m_smartSearchCap = false;
};
