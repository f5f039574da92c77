#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QModelIndex>
#include <QVariant>

class HealthMonitoringCameraModel;

// The cameras of one device card, one owned camera model per channel id;
// row i is the i-th channel in ascending id order, whatever the order of
// adding.
class HealthMonitoringCameraListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1,
        CameraModelNameRole,
        CameraNameRole,
        CameraStatusRole,
        CameraFirmwareVersionRole,
        CameraPrimaryProfileRole,
        CameraSecondaryProfileRole,
        CameraRecordingProfileRole,
        CameraIpRole,
    };

    explicit HealthMonitoringCameraListModel(QObject* parent = nullptr);
    ~HealthMonitoringCameraListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the camera over and announces it at its channel's row; a camera
    // of a listed channel replaces the listed one in place.
    void addCamera(HealthMonitoringCameraModel* model);
    void removeCamera(int channelId);
    void clear();
    // A fill in one reset: between the two, cameras added are not announced
    // one by one.
    void beginReset();
    void endReset();
    // Null for a channel the list does not hold; the list keeps the camera.
    HealthMonitoringCameraModel* camera(int channelId) const { return m_cameras.value(channelId, nullptr); }
    // Announces that the camera's fields were changed through camera().
    void updateCamera(int channelId);

private:
    int rowOf(int channelId) const;

    QMap<int, HealthMonitoringCameraModel*> m_cameras;
    bool m_resetting = false;
};
