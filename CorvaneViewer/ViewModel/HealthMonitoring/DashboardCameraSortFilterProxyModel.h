#pragma once

#include <DashboardErrorListSortProxyModel.h>

#include <QModelIndex>
#include <QObject>
#include <QString>

// The dashboard's camera list as QML shows it: by name, and, while a filter
// is on, only the cameras of one group (its sub-groups included) or of one
// recorder. The setters only store and notify; QML calls invalidate()
// afterwards. Both filters off (the start) shows every camera.
class DashboardCameraSortFilterProxyModel : public DashboardErrorListSortProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool useGroupFilter READ useGroupFilter WRITE setUseGroupFilter NOTIFY useGroupFilterChanged)
    Q_PROPERTY(bool useDeviceFilter READ useDeviceFilter WRITE setUseDeviceFilter NOTIFY useDeviceFilterChanged)
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)

public:
    explicit DashboardCameraSortFilterProxyModel(QObject* parent = nullptr);

    bool useGroupFilter() const { return m_useGroupFilter; }
    void setUseGroupFilter(bool value);
    bool useDeviceFilter() const { return m_useDeviceFilter; }
    void setUseDeviceFilter(bool value);
    QString groupId() const { return m_groupId; }
    void setGroupId(const QString& value);
    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString& value);

signals:
    void useGroupFilterChanged();
    void useDeviceFilterChanged();
    void groupIdChanged();
    void deviceIdChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_useGroupFilter = false;
    bool m_useDeviceFilter = false;
    QString m_groupId;
    QString m_deviceId;
};
