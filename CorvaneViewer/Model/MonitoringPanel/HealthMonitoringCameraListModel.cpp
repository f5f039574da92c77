/*
 * Serves one device's cameras to Qt views from a map ordered by channel id, so the map's order is
 * the row order and no separate list of rows is kept. Adding, removing and updating turn a channel
 * id into a row with rowOf() and announce that row. Between beginReset() and endReset() the map
 * still changes at once, but these row signals are held back and the views read everything again
 * when the reset ends.
 */
#include "HealthMonitoringCameraListModel.h"

#include "HealthMonitoringCameraModel.h"

#include <iterator>

HealthMonitoringCameraListModel::HealthMonitoringCameraListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

HealthMonitoringCameraListModel::~HealthMonitoringCameraListModel()
{
    qDeleteAll(m_cameras);
}

int HealthMonitoringCameraListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cameras.size();
}

QVariant HealthMonitoringCameraListModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_cameras.size())
        return {};
    // A map has no access by position, so the iterator steps from the first entry to the row; the
    // check above keeps it short of the end.
    const HealthMonitoringCameraModel* camera = *std::next(m_cameras.cbegin(), index.row());
    switch (role) {
    case ChannelIdRole:
        return camera->channelId();
    case CameraModelNameRole:
        return camera->modelName();
    case CameraNameRole:
        return camera->name();
    case CameraStatusRole:
        return camera->status();
    case CameraFirmwareVersionRole:
        return camera->firmwareVersion();
    case CameraPrimaryProfileRole:
        return camera->primaryProfile();
    case CameraSecondaryProfileRole:
        return camera->secondaryProfile();
    case CameraRecordingProfileRole:
        return camera->recordingProfile();
    case CameraIpRole:
        return camera->ipAddress();
    default:
        return {};
    }
}

QHash<int, QByteArray> HealthMonitoringCameraListModel::roleNames() const
{
    return {{ChannelIdRole, "channelId"},
            {CameraModelNameRole, "cameraModelName"},
            {CameraNameRole, "cameraName"},
            {CameraStatusRole, "cameraStatus"},
            {CameraFirmwareVersionRole, "cameraFirmwareVersion"},
            {CameraPrimaryProfileRole, "cameraPrimaryProfile"},
            {CameraSecondaryProfileRole, "cameraSecondaryProfile"},
            {CameraRecordingProfileRole, "cameraRecordingProfile"},
            {CameraIpRole, "cameraIp"}};
}

int HealthMonitoringCameraListModel::rowOf(int channelId) const
{
    // The number of smaller ids is the row. With channels 1, 3 and 5 listed, id 3 gives row 1; an
    // id not yet listed, such as 4, gives 2, the row it takes once inserted.
    return static_cast<int>(std::distance(m_cameras.cbegin(), m_cameras.lowerBound(channelId)));
}

void HealthMonitoringCameraListModel::addCamera(HealthMonitoringCameraModel* model)
{
    if (!model)
        return;
    const int channelId = model->channelId();
    HealthMonitoringCameraModel* listed = m_cameras.value(channelId, nullptr);
    if (listed == model)
        return;
    if (listed) {
        // Inserting under an existing key swaps the pointer and leaves the row count alone, so a
        // data change is announced instead of a new row. The old camera is deleted once the map no
        // longer points to it.
        m_cameras.insert(channelId, model);
        delete listed;
        if (m_resetting)
            return;
        const QModelIndex changed = index(rowOf(channelId));
        emit dataChanged(changed, changed);
        return;
    }
    // Within a reset no row is announced, and none is counted out.
    if (m_resetting) {
        m_cameras.insert(channelId, model);
        return;
    }
    const int row = rowOf(channelId);
    beginInsertRows(QModelIndex(), row, row);
    m_cameras.insert(channelId, model);
    endInsertRows();
}

void HealthMonitoringCameraListModel::beginReset()
{
    if (m_resetting)
        return;
    beginResetModel();
    m_resetting = true;
}

void HealthMonitoringCameraListModel::endReset()
{
    if (!m_resetting)
        return;
    m_resetting = false;
    endResetModel();
}

void HealthMonitoringCameraListModel::removeCamera(int channelId)
{
    const auto found = m_cameras.find(channelId);
    if (found == m_cameras.end())
        return;
    HealthMonitoringCameraModel* camera = found.value();
    if (m_resetting) {
        m_cameras.erase(found);
        delete camera;
        return;
    }
    const int row = rowOf(channelId);
    beginRemoveRows(QModelIndex(), row, row);
    m_cameras.erase(found);
    endRemoveRows();
    // The camera outlives its row: views may still react to the removal in endRemoveRows(), so it
    // is deleted last.
    delete camera;
}

void HealthMonitoringCameraListModel::clear()
{
    beginResetModel();
    qDeleteAll(m_cameras);
    m_cameras.clear();
    endResetModel();
}

void HealthMonitoringCameraListModel::updateCamera(int channelId)
{
    if (m_resetting || !m_cameras.contains(channelId))
        return;
    const QModelIndex changed = index(rowOf(channelId));
    emit dataChanged(changed, changed);
}
