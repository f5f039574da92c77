#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The cameras of one side of the dashboard's camera detail (disconnected or
// connected), one row per channel in the order given. Each row knows its
// recorder and the groups it sits in (its own and every group above), which
// the camera proxy filters by. No meta-object of its own: QML reaches it
// only through its proxy.
class DashboardCameraListModel : public QAbstractListModel
{
public:
    enum Role {
        ObjectTypeRole = Qt::UserRole + 1,
        ObjectNameRole,
        DeviceIdRole,
        GroupIdsRole,
    };

    struct Entry
    {
        QString key; // device id, "_", channel id
        int objectType = 1; // 0 a recorder, any other value a camera
        QString objectName;
        QString deviceId;
        QStringList groupIds; // the channel's group first, then its ancestors
    };

    explicit DashboardCameraListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_entries.size(); }
    // Replaces every row in one reset.
    void setEntries(QVector<Entry> entries);

private:
    QVector<Entry> m_entries;
};
