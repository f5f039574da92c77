/*
 * Holds what a camera row shows as properties, each a stored member with a getter, a setter and a
 * change signal. HealthMonitoringCameraListModel reads the getters in data() and does not connect
 * to the signals, so a change to a listed camera is passed on to the list's views by calling
 * updateCamera() for its channel. Code bound directly to a camera object hears of it through the
 * signals.
 */
#pragma once

#include <QObject>
#include <QString>

// One camera of a device card in the health-monitoring window.
// firmwareVersion is a firmware state, not a version: 0 the firmware is the
// latest, 1 a newer one exists, -1 not determined.
class HealthMonitoringCameraModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    Q_PROPERTY(QString modelName READ modelName WRITE setModelName NOTIFY modelNameChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(int firmwareVersion READ firmwareVersion WRITE setFirmwareVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(QString primaryProfile READ primaryProfile WRITE setPrimaryProfile NOTIFY primaryProfileChanged)
    Q_PROPERTY(QString secondaryProfile READ secondaryProfile WRITE setSecondaryProfile NOTIFY secondaryProfileChanged)
    Q_PROPERTY(QString recordingProfile READ recordingProfile WRITE setRecordingProfile NOTIFY recordingProfileChanged)
    Q_PROPERTY(QString ipAddress READ ipAddress WRITE setIpAddress NOTIFY ipAddressChanged)

public:
    explicit HealthMonitoringCameraModel(QObject* parent = nullptr);

    int channelId() const { return m_channelId; }
    // The list keys a camera by the id it has when addCamera() is called, so set the id before
    // adding. A later change leaves the camera under its old key and row.
    void setChannelId(int channelId);
    QString modelName() const { return m_modelName; }
    void setModelName(const QString& modelName);
    QString name() const { return m_name; }
    void setName(const QString& name);
    bool status() const { return m_status; }
    void setStatus(bool status);
    int firmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(int firmwareVersion);
    QString primaryProfile() const { return m_primaryProfile; }
    void setPrimaryProfile(const QString& primaryProfile);
    QString secondaryProfile() const { return m_secondaryProfile; }
    void setSecondaryProfile(const QString& secondaryProfile);
    QString recordingProfile() const { return m_recordingProfile; }
    void setRecordingProfile(const QString& recordingProfile);
    QString ipAddress() const { return m_ipAddress; }
    void setIpAddress(const QString& ipAddress);

signals:
    void channelIdChanged();
    void modelNameChanged();
    void nameChanged();
    void statusChanged();
    void firmwareVersionChanged();
    void primaryProfileChanged();
    void secondaryProfileChanged();
    void recordingProfileChanged();
    void ipAddressChanged();

private:
    // Cameras added without an id share key 0, so the second one replaces the first in the list
    // and the first is deleted.
    int m_channelId = 0;
    QString m_modelName;
    QString m_name;
    bool m_status = false;
    // Reads as the state of up-to-date firmware until another one is set.
    int m_firmwareVersion = 0;
    QString m_primaryProfile;
    QString m_secondaryProfile;
    QString m_recordingProfile;
    QString m_ipAddress;
};
