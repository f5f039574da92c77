/*
 * Writes the fields of one camera and tells listeners which field changed. Each setter assigns the
 * member before it emits, because the signals carry no value and a listener has to call the getter
 * to learn it; emitting first would hand out the old one.
 */
#include "HealthMonitoringCameraModel.h"

HealthMonitoringCameraModel::HealthMonitoringCameraModel(QObject* parent)
    : QObject(parent)
{
}

void HealthMonitoringCameraModel::setChannelId(int channelId)
{
    m_channelId = channelId;
    emit channelIdChanged();
}

void HealthMonitoringCameraModel::setModelName(const QString& modelName)
{
    m_modelName = modelName;
    emit modelNameChanged();
}

void HealthMonitoringCameraModel::setName(const QString& name)
{
    m_name = name;
    emit nameChanged();
}

void HealthMonitoringCameraModel::setStatus(bool status)
{
    m_status = status;
    emit statusChanged();
}

void HealthMonitoringCameraModel::setFirmwareVersion(int firmwareVersion)
{
    // Setting the same state again, say 1 over 1, still emits, since the stored value is not
    // compared.
    m_firmwareVersion = firmwareVersion;
    emit firmwareVersionChanged();
}

void HealthMonitoringCameraModel::setPrimaryProfile(const QString& primaryProfile)
{
    m_primaryProfile = primaryProfile;
    emit primaryProfileChanged();
}

void HealthMonitoringCameraModel::setSecondaryProfile(const QString& secondaryProfile)
{
    m_secondaryProfile = secondaryProfile;
    emit secondaryProfileChanged();
}

void HealthMonitoringCameraModel::setRecordingProfile(const QString& recordingProfile)
{
    m_recordingProfile = recordingProfile;
    emit recordingProfileChanged();
}

void HealthMonitoringCameraModel::setIpAddress(const QString& ipAddress)
{
    m_ipAddress = ipAddress;
    emit ipAddressChanged();
}
