/*
 * Feeds the device cards to Qt views from a map ordered by uuid and sums up their states for the
 * overview. A change goes into the map or the device model first, and announce() then turns the
 * uuid into a row and reports the roles concerned. A rebuild is wrapped in beginReset() and
 * endReset(): meanwhile changes are stored but not reported, and the views read the finished list
 * at the end. The counting methods walk all the cards on each call, so there is no total to keep
 * in step.
 */
#include "HealthMonitoringDeviceListModel.h"

#include "HealthMonitoringDeviceModel.h"
#include "PanelLog.h"

#include <QVector>

#include <iterator>

HealthMonitoringDeviceListModel::HealthMonitoringDeviceListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

HealthMonitoringDeviceListModel::~HealthMonitoringDeviceListModel()
{
    // Devices still listed are deleted with the list; removed or replaced ones have already left
    // the map.
    qDeleteAll(m_devices);
}

int HealthMonitoringDeviceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_devices.size();
}

QVariant HealthMonitoringDeviceListModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_devices.size())
        return {};
    HealthMonitoringDeviceModel* device = *std::next(m_devices.cbegin(), index.row());
    switch (role) {
    case DeviceModelNameRole:
        return device->deviceModelName();
    case DeviceNameRole:
        return device->deviceName();
    case DiskUsagePercentRole:
        return device->diskUsagePercent();
    case DiskStatusRole:
        return device->diskStatus();
    case ConnectionTypeRole:
        return device->connectionType();
    case FirmwareVersionRole:
        return device->firmwareVersion();
    case CurrentTimeRole:
        return device->currentTime();
    case IpAddressRole:
        return device->ipAddress();
    case PortNumberRole:
        return device->portNumber();
    case DualRecordingEnabledRole:
        return device->dualRecordingEnabled();
    case TimezoneRole:
        return device->timeZone();
    case RecordingPeriodRole:
        return device->recordingPeriod();
    case MacAddressRole:
        return device->macAddress();
    case CameraListDataRole:
        // QVariant has no constructor for such a type, so fromValue() wraps it. A card's delegate
        // thus gets the device's own camera proxy to use as the model of a nested list.
        return QVariant::fromValue(device->cameraListProxyModel());
    case NormalChannelCountRole:
        return device->normalChannelCount();
    case NetworkErrorChannelCountRole:
        return device->networkErrorChannelCount();
    case FirmwareUpdateChannelCountRole:
        return device->firmwareUpdateChannelCount();
    default:
        return {};
    }
}

QHash<int, QByteArray> HealthMonitoringDeviceListModel::roleNames() const
{
    return {{DeviceModelNameRole, "deviceModelName"},
            {DeviceNameRole, "deviceName"},
            {DiskUsagePercentRole, "diskUsagePercent"},
            {DiskStatusRole, "diskStatus"},
            {ConnectionTypeRole, "connectionType"},
            {FirmwareVersionRole, "firmwareVersion"},
            {CurrentTimeRole, "currentTime"},
            {IpAddressRole, "ipAddress"},
            {PortNumberRole, "portNumber"},
            {DualRecordingEnabledRole, "dualRecordingEnabled"},
            {TimezoneRole, "timezone"},
            {RecordingPeriodRole, "recordingPeriod"},
            {MacAddressRole, "macAddress"},
            {CameraListDataRole, "cameraListData"},
            {NormalChannelCountRole, "normalChannelCount"},
            {NetworkErrorChannelCountRole, "networkErrorChannelCount"},
            {FirmwareUpdateChannelCountRole, "firmwareUpdateChannelCount"}};
}

int HealthMonitoringDeviceListModel::rowOf(const QString& uuid) const
{
    // Counts the uuids that sort before this one. With "a" and "c" listed, "c" gives row 1, and
    // "b", not yet listed, also gives 1, the row it takes when inserted.
    return static_cast<int>(std::distance(m_devices.cbegin(), m_devices.lowerBound(uuid)));
}

void HealthMonitoringDeviceListModel::announce(const QString& uuid, const QVector<int>& roles)
{
    // Without the second test an unlisted uuid would get the row of its next larger neighbour, or
    // one past the end. During a reset the report is dropped because the views read everything
    // again anyway.
    if (m_resetting || !m_devices.contains(uuid))
        return;
    const QModelIndex changed = index(rowOf(uuid));
    emit dataChanged(changed, changed, roles);
}

void HealthMonitoringDeviceListModel::addDevice(HealthMonitoringDeviceModel* model)
{
    if (!model)
        return;
    // The key is read once, here, so the uuid must be set before the device is added.
    const QString uuid = model->uuid();
    HealthMonitoringDeviceModel* listed = m_devices.value(uuid, nullptr);
    if (listed == model)
        return;
    if (listed) {
        m_devices.insert(uuid, model);
        delete listed;
        if (m_resetting)
            return;
        const QModelIndex changed = index(rowOf(uuid));
        emit dataChanged(changed, changed);
        return;
    }
    // Within a reset no row is announced, and none is counted out.
    if (m_resetting) {
        m_devices.insert(uuid, model);
        return;
    }
    // The row is worked out while the map is still unchanged, because beginInsertRows() has to be
    // called before the insertion.
    const int row = rowOf(uuid);
    beginInsertRows(QModelIndex(), row, row);
    m_devices.insert(uuid, model);
    endInsertRows();
}

void HealthMonitoringDeviceListModel::beginReset()
{
    // Calls are not counted: a second one does nothing, and the first endReset() closes the reset.
    if (m_resetting)
        return;
    beginResetModel();
    m_resetting = true;
}

void HealthMonitoringDeviceListModel::endReset()
{
    if (!m_resetting)
        return;
    // Cleared before the views are told, so that a slot reacting to the end of the reset can
    // change the list and have its rows announced as usual.
    m_resetting = false;
    endResetModel();
}

void HealthMonitoringDeviceListModel::removeDevice(const QString& uuid)
{
    const auto found = m_devices.find(uuid);
    if (found == m_devices.end())
        return;
    HealthMonitoringDeviceModel* device = found.value();
    if (m_resetting) {
        m_devices.erase(found);
        delete device;
        return;
    }
    const int row = rowOf(uuid);
    beginRemoveRows(QModelIndex(), row, row);
    m_devices.erase(found);
    endRemoveRows();
    // Deleted last, after the views have been told that the row is gone.
    delete device;
}

void HealthMonitoringDeviceListModel::clear()
{
    // Remembers whether a rebuild is already open. If so, clearing becomes part of it and the
    // caller's endReset() ends it; otherwise the list opens and closes a reset of its own.
    const bool own = !m_resetting;
    beginReset();
    qDeleteAll(m_devices);
    m_devices.clear();
    if (own)
        endReset();
}

void HealthMonitoringDeviceListModel::updateDevice(const QString& uuid)
{
    // An empty role list tells Qt views that every role of the row may have changed.
    announce(uuid, {});
}

void HealthMonitoringDeviceListModel::updateDiskUsagePercent(const QString& uuid, int percent)
{
    HealthMonitoringDeviceModel* listed = device(uuid);
    if (!listed)
        return;
    // Writes the member directly, not through a setter, so the announcement below is what tells
    // the views. During a reset the value is still stored.
    listed->m_diskUsagePercent = percent;
    announce(uuid, {DiskUsagePercentRole});
}

void HealthMonitoringDeviceListModel::updateRecordingPeriod(const QString& uuid, const QString& period)
{
    HealthMonitoringDeviceModel* listed = device(uuid);
    if (!listed)
        return;
    listed->m_recordingPeriod = period;
    announce(uuid, {RecordingPeriodRole});
}

void HealthMonitoringDeviceListModel::updateChannelCounts(const QString& uuid)
{
    // Stores nothing itself; it makes the views read the three counts again from the device model.
    announce(uuid, {NormalChannelCountRole, NetworkErrorChannelCountRole, FirmwareUpdateChannelCountRole});
}

int HealthMonitoringDeviceListModel::cameraFirmwareUpdateCount() const
{
    int count = 0;
    for (const HealthMonitoringDeviceModel* device : m_devices)
        count += device->firmwareUpdateChannelCount();
    PANEL_QDEBUG << "HealthMonitoringDeviceListModel::cameraFirmwareUpdateCount" << count;
    return count;
}

int HealthMonitoringDeviceListModel::cameraNetworkErrorCount() const
{
    int count = 0;
    for (const HealthMonitoringDeviceModel* device : m_devices)
        count += device->networkErrorChannelCount();
    PANEL_QDEBUG << "HealthMonitoringDeviceListModel::cameraNetworkErrorCount" << count;
    return count;
}

int HealthMonitoringDeviceListModel::deviceFirmwareUpdateCount() const
{
    int count = 0;
    // Only state 1 counts, so devices with states 1, 0 and 1 give 2.
    for (const HealthMonitoringDeviceModel* device : m_devices)
        count += device->firmwareVersion() == 1 ? 1 : 0;
    PANEL_QDEBUG << "HealthMonitoringDeviceListModel::deviceFirmwareUpdateCount" << count;
    return count;
}

int HealthMonitoringDeviceListModel::deviceNetworkErrorCount() const
{
    int count = 0;
    // Counts devices that are not connected, whereas cameraNetworkErrorCount() adds up channels;
    // an empty list gives 0.
    for (const HealthMonitoringDeviceModel* device : m_devices)
        count += device->connected() ? 0 : 1;
    PANEL_QDEBUG << "HealthMonitoringDeviceListModel::deviceNetworkErrorCount" << count;
    return count;
}
