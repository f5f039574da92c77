#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QVariant>
#include <QVector>

class HealthMonitoringDeviceModel;

// The device cards of the health-monitoring window, one owned device model
// per device uuid; row i is the i-th uuid in ascending order, whatever the
// order of adding. Also counts, over every card, what the window's overview
// shows.
class HealthMonitoringDeviceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        DeviceModelNameRole = Qt::UserRole + 1,
        DeviceNameRole,
        DiskUsagePercentRole,
        DiskStatusRole,
        ConnectionTypeRole,
        FirmwareVersionRole,
        CurrentTimeRole,
        IpAddressRole,
        PortNumberRole,
        DualRecordingEnabledRole,
        TimezoneRole,
        RecordingPeriodRole,
        MacAddressRole,
        CameraListDataRole,
        NormalChannelCountRole,
        NetworkErrorChannelCountRole,
        FirmwareUpdateChannelCountRole,
    };

    explicit HealthMonitoringDeviceListModel(QObject* parent = nullptr);
    ~HealthMonitoringDeviceListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the device over and announces it at its uuid's row; a device of
    // a listed uuid replaces the listed one in place.
    void addDevice(HealthMonitoringDeviceModel* model);
    void removeDevice(const QString& uuid);
    void clear();
    // A rebuild in one reset: between the two, devices added or changed are
    // not announced one by one.
    void beginReset();
    void endReset();
    // Null for a uuid the list does not hold; the list keeps the device.
    HealthMonitoringDeviceModel* device(const QString& uuid) const { return m_devices.value(uuid, nullptr); }
    // Announces that the device's fields were changed through device().
    void updateDevice(const QString& uuid);

    void updateDiskUsagePercent(const QString& uuid, int percent);
    void updateRecordingPeriod(const QString& uuid, const QString& period);
    // The counts were stored in the device model beforehand.
    void updateChannelCounts(const QString& uuid);

    int cameraFirmwareUpdateCount() const;
    int cameraNetworkErrorCount() const;
    int deviceFirmwareUpdateCount() const;
    int deviceNetworkErrorCount() const;

private:
    int rowOf(const QString& uuid) const;
    void announce(const QString& uuid, const QVector<int>& roles);

    QMap<QString, HealthMonitoringDeviceModel*> m_devices;
    bool m_resetting = false;
};
