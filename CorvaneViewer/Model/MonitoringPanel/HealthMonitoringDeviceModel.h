#pragma once

#include "HealthMonitoringCameraListModel.h"
#include "HealthMonitoringCameraListSortFilterProxyModel.h"

#include <QObject>
#include <QString>

#include <memory>

// One device card of the health-monitoring window, with its own list of
// cameras and the proxy that QML shows it through. firmwareVersion is a
// firmware state as the cameras' is; `connected` feeds the count of
// devices with network errors.
class HealthMonitoringDeviceModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)
    Q_PROPERTY(QString deviceModelName READ deviceModelName WRITE setDeviceModelName NOTIFY deviceModelNameChanged)
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(int diskUsagePercent READ diskUsagePercent WRITE setDiskUsagePercent NOTIFY diskUsagePercentChanged)
    Q_PROPERTY(int diskStatus READ diskStatus WRITE setDiskStatus NOTIFY diskStatusChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(int connectionType READ connectionType WRITE setConnectionType NOTIFY connectionTypeChanged)
    Q_PROPERTY(int firmwareVersion READ firmwareVersion WRITE setFirmwareVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(QString currentTime READ currentTime WRITE setCurrentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(QString ipAddress READ ipAddress WRITE setIpAddress NOTIFY ipAddressChanged)
    Q_PROPERTY(int portNumber READ portNumber WRITE setPortNumber NOTIFY portNumberChanged)
    Q_PROPERTY(bool dualRecordingEnabled READ dualRecordingEnabled WRITE setDualRecordingEnabled NOTIFY dualRecordingEnabledChanged)
    Q_PROPERTY(QString timeZone READ timeZone WRITE setTimeZone NOTIFY timeZoneChanged)
    Q_PROPERTY(QString recordingPeriod READ recordingPeriod WRITE setRecordingPeriod NOTIFY recordingPeriodChanged)
    Q_PROPERTY(QString macAddress READ macAddress WRITE setMacAddress NOTIFY macAddressChanged)
    Q_PROPERTY(HealthMonitoringCameraListSortFilterProxyModel* cameraListProxyModel READ cameraListProxyModel NOTIFY cameraListProxyModelChanged)
    Q_PROPERTY(int normalChannelCount READ normalChannelCount WRITE setNormalChannelCount NOTIFY normalChannelCountChanged)
    Q_PROPERTY(int networkErrorChannelCount READ networkErrorChannelCount WRITE setNetworkErrorChannelCount NOTIFY networkErrorChannelCountChanged)
    Q_PROPERTY(int firmwareUpdateChannelCount READ firmwareUpdateChannelCount WRITE setFirmwareUpdateChannelCount NOTIFY firmwareUpdateChannelCountChanged)

public:
    explicit HealthMonitoringDeviceModel(QObject* parent = nullptr);
    ~HealthMonitoringDeviceModel() override;

    QString uuid() const { return m_uuid; }
    void setUuid(const QString& uuid);
    QString deviceModelName() const { return m_deviceModelName; }
    void setDeviceModelName(const QString& deviceModelName);
    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString& deviceName);
    int diskUsagePercent() const { return m_diskUsagePercent; }
    void setDiskUsagePercent(int diskUsagePercent);
    int diskStatus() const { return m_diskStatus; }
    void setDiskStatus(int diskStatus);
    bool connected() const { return m_connected; }
    void setConnected(bool connected);
    int connectionType() const { return m_connectionType; }
    void setConnectionType(int connectionType);
    int firmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(int firmwareVersion);
    QString currentTime() const { return m_currentTime; }
    void setCurrentTime(const QString& currentTime);
    QString ipAddress() const { return m_ipAddress; }
    void setIpAddress(const QString& ipAddress);
    int portNumber() const { return m_portNumber; }
    void setPortNumber(int portNumber);
    bool dualRecordingEnabled() const { return m_dualRecordingEnabled; }
    void setDualRecordingEnabled(bool dualRecordingEnabled);
    QString timeZone() const { return m_timeZone; }
    void setTimeZone(const QString& timeZone);
    QString recordingPeriod() const { return m_recordingPeriod; }
    void setRecordingPeriod(const QString& recordingPeriod);
    QString macAddress() const { return m_macAddress; }
    void setMacAddress(const QString& macAddress);
    int normalChannelCount() const { return m_normalChannelCount; }
    void setNormalChannelCount(int normalChannelCount);
    int networkErrorChannelCount() const { return m_networkErrorChannelCount; }
    void setNetworkErrorChannelCount(int networkErrorChannelCount);
    int firmwareUpdateChannelCount() const { return m_firmwareUpdateChannelCount; }
    void setFirmwareUpdateChannelCount(int firmwareUpdateChannelCount);

    // The device's cameras; the device owns them. The proxy is made when
    // first asked for: a window of many cards shows only a few of them, and
    // a proxy costs more to set up than the card itself.
    HealthMonitoringCameraListModel* cameraListModel() { return &m_cameraList; }
    HealthMonitoringCameraListSortFilterProxyModel* cameraListProxyModel();

signals:
    void uuidChanged();
    void deviceModelNameChanged();
    void deviceNameChanged();
    void diskUsagePercentChanged();
    void diskStatusChanged();
    void connectedChanged();
    void connectionTypeChanged();
    void firmwareVersionChanged();
    void currentTimeChanged();
    void ipAddressChanged();
    void portNumberChanged();
    void dualRecordingEnabledChanged();
    void timeZoneChanged();
    void recordingPeriodChanged();
    void macAddressChanged();
    void cameraListProxyModelChanged();
    void normalChannelCountChanged();
    void networkErrorChannelCountChanged();
    void firmwareUpdateChannelCountChanged();

private:
    // The list stores disk usage and recording period without announcing them
    // here: views read them through the list's own change notice.
    friend class HealthMonitoringDeviceListModel;

    QString m_uuid;
    QString m_deviceModelName;
    QString m_deviceName;
    int m_diskUsagePercent = 0;
    int m_diskStatus = 0;
    bool m_connected = false;
    int m_connectionType = 0;
    int m_firmwareVersion = 0;
    QString m_currentTime;
    QString m_ipAddress;
    int m_portNumber = 0;
    bool m_dualRecordingEnabled = false;
    QString m_timeZone;
    QString m_recordingPeriod;
    QString m_macAddress;
    int m_normalChannelCount = 0;
    int m_networkErrorChannelCount = 0;
    int m_firmwareUpdateChannelCount = 0;
    HealthMonitoringCameraListModel m_cameraList;
    // Declared after the list, so it lets go of its source first.
    std::unique_ptr<HealthMonitoringCameraListSortFilterProxyModel> m_cameraProxy;
};
