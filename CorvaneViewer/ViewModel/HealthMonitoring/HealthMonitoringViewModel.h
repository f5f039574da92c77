#pragma once

#include <HealthMonitoringDeviceListModel.h>
#include <HealthMonitoringDeviceListSortFilterProxyModel.h>
#include <QCoreServiceEvent.h>

#include <Records/Device.h>
#include <Records/DeviceStatus.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <map>

class QCoreServiceManager;

// The health-monitoring window: one card per registered device (connection,
// firmware state, disk use, recorded period, time zone) with its used
// channels, and the overview's counts of devices and cameras with network
// errors or a newer firmware. initialize() rebuilds the cards from the object
// cache and asks every device for its recorded period and storage use; the
// core's status, channel and device events keep them current between
// openings, and every card or camera whose fields an event changed is
// announced to the views. One process-wide instance, published as
// "healthMonitoringViewModel"; GUI thread only.
class HealthMonitoringViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HealthMonitoringDeviceListSortFilterProxyModel* deviceListProxy READ deviceListProxy NOTIFY deviceListProxyChanged)
    Q_PROPERTY(int deviceErrorCount READ deviceErrorCount NOTIFY deviceErrorCountChanged)
    Q_PROPERTY(int diskErrorCount READ diskErrorCount NOTIFY diskErrorCountChanged)
    Q_PROPERTY(int cameraNetworkErrorCount READ cameraNetworkErrorCount NOTIFY cameraNetworkErrorCountChanged)
    Q_PROPERTY(int deviceNetworkErrorCount READ deviceNetworkErrorCount NOTIFY deviceNetworkErrorCountChanged)
    Q_PROPERTY(int cameraFirmwareUpdateCount READ cameraFirmwareUpdateCount NOTIFY cameraFirmwareUpdateCountChanged)
    Q_PROPERTY(int deviceFirmwareUpdateCount READ deviceFirmwareUpdateCount NOTIFY deviceFirmwareUpdateCountChanged)

public:
    // Over the process-wide bridge; made on the first call, kept until exit.
    static HealthMonitoringViewModel* instance();

    // Follows `bridge` (tests give one over a stand-in core); null follows
    // nothing and asks nothing.
    explicit HealthMonitoringViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~HealthMonitoringViewModel() override;

    HealthMonitoringDeviceListSortFilterProxyModel* deviceListProxy() { return &m_deviceListProxy; }
    HealthMonitoringDeviceListModel* deviceList() { return &m_deviceList; }
    int deviceErrorCount() const { return 0; }
    int diskErrorCount() const { return 0; }
    int cameraNetworkErrorCount() const { return m_deviceList.cameraNetworkErrorCount(); }
    int deviceNetworkErrorCount() const { return m_deviceList.deviceNetworkErrorCount(); }
    int cameraFirmwareUpdateCount() const { return m_deviceList.cameraFirmwareUpdateCount(); }
    int deviceFirmwareUpdateCount() const { return m_deviceList.deviceFirmwareUpdateCount(); }

    // "GMT+09:00" for an offset of -540 minutes: the sign is the offset's
    // opposite, as the device reports minutes west of UTC.
    static QString timeZoneText(int offsetMinutes);
    // "H.264, 1920x1080, 30FPS"; a codec outside 0-7 has no name.
    static QString profileText(int codec, int width, int height, int frameRate);
    // Used share in whole percent, truncated; 0 for a total of 0 or less.
    static int diskUsagePercent(int usedSpace, int totalSpace);

public slots:
    void initialize();

signals:
    void deviceListProxyChanged();
    void deviceErrorCountChanged();
    void diskErrorCountChanged();
    void cameraNetworkErrorCountChanged();
    void deviceNetworkErrorCountChanged();
    void cameraFirmwareUpdateCountChanged();
    void deviceFirmwareUpdateCountChanged();

private:
    void onCoreServiceEvent(QCoreServiceEventPtr event);
    // Writes the device's card and cameras; a card or camera made here
    // enters its list filled, one whose fields changed is announced.
    void updateDevice(const Corvane::Core::Device& device, const Corvane::Core::DeviceStatus& status);
    int firmwareState(const std::string& modelName, const std::string& version) const;
    // profileText, kept per profile: the cameras of an installation share a
    // handful of profiles, and three texts a camera are made on every rebuild.
    QString profile(int codec, int width, int height, int frameRate);
    void Request_DeviceGetRecordingPeriodRequest(const QString& deviceId);
    void Request_DeviceStorageInfoRequest(const QString& deviceId);
    void Event_DeviceStatus(const QCoreServiceEventPtr& event);
    void Event_ChannelStatus(const QCoreServiceEventPtr& event);
    void Event_SaveChannels(const QCoreServiceEventPtr& event);
    void Event_AddDevice(const QCoreServiceEventPtr& event);
    void Event_RemoveDevices(const QCoreServiceEventPtr& event);
    // Runs updateDevice for each device id the cache knows with its status,
    // then announces the device's channel counts.
    void refreshDevices(const QStringList& deviceIds, const char* logLine);
    void emitCountSignals();

    QPointer<QCoreServiceManager> m_bridge;
    HealthMonitoringDeviceListModel m_deviceList;
    HealthMonitoringDeviceListSortFilterProxyModel m_deviceListProxy;
    std::map<std::array<int, 4>, QString> m_profiles;
};
