#include "HealthMonitoringDeviceModel.h"

#include <QMetaType>

HealthMonitoringDeviceModel::HealthMonitoringDeviceModel(QObject* parent)
    : QObject(parent)
{
    // Role values carry the proxy under this name, for QML.
    static const int registered =
        qRegisterMetaType<HealthMonitoringCameraListSortFilterProxyModel*>("HealthMonitoringCameraListSortFilterProxyModel*");
    Q_UNUSED(registered);
}

HealthMonitoringDeviceModel::~HealthMonitoringDeviceModel()
{
    m_cameraList.clear();
}

HealthMonitoringCameraListSortFilterProxyModel* HealthMonitoringDeviceModel::cameraListProxyModel()
{
    if (!m_cameraProxy) {
        m_cameraProxy = std::make_unique<HealthMonitoringCameraListSortFilterProxyModel>();
        m_cameraProxy->setSourceModel(&m_cameraList);
    }
    return m_cameraProxy.get();
}

void HealthMonitoringDeviceModel::setUuid(const QString& uuid)
{
    m_uuid = uuid;
    emit uuidChanged();
}

void HealthMonitoringDeviceModel::setDeviceModelName(const QString& deviceModelName)
{
    m_deviceModelName = deviceModelName;
    emit deviceModelNameChanged();
}

void HealthMonitoringDeviceModel::setDeviceName(const QString& deviceName)
{
    m_deviceName = deviceName;
    emit deviceNameChanged();
}

void HealthMonitoringDeviceModel::setDiskUsagePercent(int diskUsagePercent)
{
    m_diskUsagePercent = diskUsagePercent;
    emit diskUsagePercentChanged();
}

void HealthMonitoringDeviceModel::setDiskStatus(int diskStatus)
{
    m_diskStatus = diskStatus;
    emit diskStatusChanged();
}

void HealthMonitoringDeviceModel::setConnected(bool connected)
{
    m_connected = connected;
    emit connectedChanged();
}

void HealthMonitoringDeviceModel::setConnectionType(int connectionType)
{
    m_connectionType = connectionType;
    emit connectionTypeChanged();
}

void HealthMonitoringDeviceModel::setFirmwareVersion(int firmwareVersion)
{
    m_firmwareVersion = firmwareVersion;
    emit firmwareVersionChanged();
}

void HealthMonitoringDeviceModel::setCurrentTime(const QString& currentTime)
{
    m_currentTime = currentTime;
    emit currentTimeChanged();
}

void HealthMonitoringDeviceModel::setIpAddress(const QString& ipAddress)
{
    m_ipAddress = ipAddress;
    emit ipAddressChanged();
}

void HealthMonitoringDeviceModel::setPortNumber(int portNumber)
{
    m_portNumber = portNumber;
    emit portNumberChanged();
}

void HealthMonitoringDeviceModel::setDualRecordingEnabled(bool dualRecordingEnabled)
{
    m_dualRecordingEnabled = dualRecordingEnabled;
    emit dualRecordingEnabledChanged();
}

void HealthMonitoringDeviceModel::setTimeZone(const QString& timeZone)
{
    m_timeZone = timeZone;
    emit timeZoneChanged();
}

void HealthMonitoringDeviceModel::setRecordingPeriod(const QString& recordingPeriod)
{
    m_recordingPeriod = recordingPeriod;
    emit recordingPeriodChanged();
}

void HealthMonitoringDeviceModel::setMacAddress(const QString& macAddress)
{
    m_macAddress = macAddress;
    emit macAddressChanged();
}

void HealthMonitoringDeviceModel::setNormalChannelCount(int normalChannelCount)
{
    m_normalChannelCount = normalChannelCount;
    emit normalChannelCountChanged();
}

void HealthMonitoringDeviceModel::setNetworkErrorChannelCount(int networkErrorChannelCount)
{
    m_networkErrorChannelCount = networkErrorChannelCount;
    emit networkErrorChannelCountChanged();
}

void HealthMonitoringDeviceModel::setFirmwareUpdateChannelCount(int firmwareUpdateChannelCount)
{
    m_firmwareUpdateChannelCount = firmwareUpdateChannelCount;
    emit firmwareUpdateChannelCountChanged();
}
