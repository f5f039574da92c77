/*
 * Holds the dashboard's error lists, camera lists and trees as value members and exposes them to
 * QML as pointer properties, so a binding reaches all of the data through one object. The error
 * and camera counts are not stored apart: their getters ask the lists each time, and a binding
 * reads them again only when the matching signal is sent. The camera lists are exposed only
 * through proxies, the trees both directly and through proxies. Each proxy is declared after the
 * models it is meant to sit on, which fixes the order of construction and destruction.
 */
#pragma once

#include "DashboardCameraListModel.h"
#include "DashboardCameraSortFilterProxyModel.h"
#include "DashboardDeviceTreeModel.h"
#include "DashboardGroupTreeModel.h"

#include <DashboardDeviceErrorListModel.h>
#include <DashboardErrorListSortProxyModel.h>
#include <TreeProxyModel.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// The name is enough here because the header only passes pointers around; code that calls into the
// bridge needs the full definition.
class QCoreServiceManager;

// The dashboard: how many recorders and cameras are registered, which
// recorders report power, disk, overload, connection or fan errors (listed
// per error), which cameras are disconnected or connected (filterable by
// group or recorder), and a chart of errors per day. refreshData(), which
// the window calls when it shows, fills the lists from the object cache's
// latest device statuses and its channel statuses; the chart has no source
// yet and shows zeros. Published as "dashboardViewModel"; GUI thread only.
class DashboardViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int recorderCount READ recorderCount NOTIFY recorderCountChanged)
    Q_PROPERTY(int powerErrorCount READ powerErrorCount NOTIFY powerErrorCountChanged)
    Q_PROPERTY(int diskErrorCount READ diskErrorCount NOTIFY diskErrorCountChanged)
    Q_PROPERTY(int overloadErrorCount READ overloadErrorCount NOTIFY overloadErrorCountChanged)
    Q_PROPERTY(int connectionErrorCount READ connectionErrorCount NOTIFY connectionErrorCountChanged)
    Q_PROPERTY(int fanErrorCount READ fanErrorCount NOTIFY fanErrorCountChanged)
    Q_PROPERTY(int recorderErrorCount READ recorderErrorCount NOTIFY recorderErrorCountChanged)
    Q_PROPERTY(int disconnectedCameraCount READ disconnectedCameraCount NOTIFY disconnectedCameraCountChanged)
    Q_PROPERTY(int connectedCameraCount READ connectedCameraCount NOTIFY connectedCameraCountChanged)
    Q_PROPERTY(DashboardDeviceErrorListModel* connectionErrorListModel READ connectionErrorListModel NOTIFY connectionErrorListModelChanged)
    Q_PROPERTY(DashboardDeviceErrorListModel* diskErrorListModel READ diskErrorListModel NOTIFY diskErrorListModelChanged)
    Q_PROPERTY(DashboardDeviceErrorListModel* overloadErrorListModel READ overloadErrorListModel NOTIFY overloadErrorListModelChanged)
    Q_PROPERTY(DashboardDeviceErrorListModel* powerErrorListModel READ powerErrorListModel NOTIFY powerErrorListModelChanged)
    Q_PROPERTY(DashboardDeviceErrorListModel* fanErrorListModel READ fanErrorListModel NOTIFY fanErrorListModelChanged)
    Q_PROPERTY(DashboardErrorListSortProxyModel* disconnectedCameraListSortFilterProxyModel READ disconnectedCameraListSortFilterProxyModel NOTIFY disconnectedCameraListSortFilterProxyModelChanged)
    Q_PROPERTY(DashboardErrorListSortProxyModel* connectedCameraListSortFilterProxyModel READ connectedCameraListSortFilterProxyModel NOTIFY connectedCameraListSortFilterProxyModelChanged)
    Q_PROPERTY(DashboardGroupTreeModel* groupTreeModel READ groupTreeModel NOTIFY groupTreeModelChanged)
    Q_PROPERTY(DashboardDeviceTreeModel* deviceTreeModel READ deviceTreeModel NOTIFY deviceTreeModelChanged)
    Q_PROPERTY(TreeProxyModel* groupTreeProxyModel READ groupTreeProxyModel NOTIFY groupTreeProxyModelChanged)
    Q_PROPERTY(TreeProxyModel* deviceTreeProxyModel READ deviceTreeProxyModel NOTIFY deviceTreeProxyModelChanged)

public:
    // The error category of a latest-status name ("SystemEvent.HDDFail").
    enum class Category { None, Power, Disk, Overload, Connection, Fan };
    static Category categoryOf(const QString& statusName);

    explicit DashboardViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~DashboardViewModel() override;

    int recorderCount() const;
    // Read from the list on each call, with no copy kept here. After the list's contents change,
    // powerErrorCountChanged has to be sent, or a binding keeps showing the old number. The same
    // holds for the four getters below and their own signals.
    int powerErrorCount() const { return m_powerErrors.totalErrorCount(); }
    int diskErrorCount() const { return m_diskErrors.totalErrorCount(); }
    int overloadErrorCount() const { return m_overloadErrors.totalErrorCount(); }
    int connectionErrorCount() const { return m_connectionErrors.totalErrorCount(); }
    int fanErrorCount() const { return m_fanErrors.totalErrorCount(); }
    int recorderErrorCount() const;
    // Counts the list itself, not the proxy over it. With 10 disconnected cameras and a filter
    // that lets 3 through, this still returns 10, so it must not be used as the number of visible
    // rows.
    int disconnectedCameraCount() const { return m_disconnectedCameras.count(); }
    int connectedCameraCount() const { return m_connectedCameras.count(); }
    // Points at a member, so the address stays the same for the life of the view model and the
    // caller must not delete it. This applies to the model getters that follow as well.
    DashboardDeviceErrorListModel* connectionErrorListModel() { return &m_connectionErrors; }
    DashboardDeviceErrorListModel* diskErrorListModel() { return &m_diskErrors; }
    DashboardDeviceErrorListModel* overloadErrorListModel() { return &m_overloadErrors; }
    DashboardDeviceErrorListModel* powerErrorListModel() { return &m_powerErrors; }
    DashboardDeviceErrorListModel* fanErrorListModel() { return &m_fanErrors; }
    // The member is a DashboardCameraSortFilterProxyModel, handed out as the proxy type the
    // property declares. The implicit conversion compiles only while the camera proxy derives
    // publicly from that type.
    DashboardErrorListSortProxyModel* disconnectedCameraListSortFilterProxyModel() { return &m_disconnectedProxy; }
    DashboardErrorListSortProxyModel* connectedCameraListSortFilterProxyModel() { return &m_connectedProxy; }
    DashboardGroupTreeModel* groupTreeModel() { return &m_groupTree; }
    DashboardDeviceTreeModel* deviceTreeModel() { return &m_deviceTree; }
    TreeProxyModel* groupTreeProxyModel() { return &m_groupTreeProxy; }
    TreeProxyModel* deviceTreeProxyModel() { return &m_deviceTreeProxy; }

    // The chart's data: seven days ("6/1" ... "6/7") and six series (power,
    // recording, overload, connection, fan, camera disconnected) in the
    // chart wrapper's format; every count is 0 until the core reports
    // errors per day.
    Q_INVOKABLE QVariantMap getChartData() const;

public slots:
    void printStatus();
    void refreshData();

signals:
    void recorderCountChanged();
    void powerErrorCountChanged();
    void diskErrorCountChanged();
    void overloadErrorCountChanged();
    void connectionErrorCountChanged();
    void fanErrorCountChanged();
    void recorderErrorCountChanged();
    void disconnectedCameraCountChanged();
    void connectedCameraCountChanged();
    // The getters return the same pointer each time, so these model signals do not stand for a
    // replaced object. Row changes reach the views through the models' own signals.
    void powerErrorListModelChanged();
    void diskErrorListModelChanged();
    void overloadErrorListModelChanged();
    void connectionErrorListModelChanged();
    void fanErrorListModelChanged();
    void disconnectedCameraListSortFilterProxyModelChanged();
    void connectedCameraListSortFilterProxyModelChanged();
    void groupTreeModelChanged();
    void groupTreeProxyModelChanged();
    void deviceTreeModelChanged();
    void deviceTreeProxyModelChanged();
    // The maps are passed by value; QVariantMap is implicitly shared, so this copies no entries
    // until one side modifies its map.
    void chartDataUpdated(QVariantMap vMap, QVariantMap vMap2, QVariantMap vMap3, QVariantMap vMap4);

private:
    DashboardDeviceErrorListModel* listOf(Category category);
    void fillErrorLists();
    void fillCameraLists();
    void fillTrees();
    void emitCounts();

    // Not owned. The QPointer turns null when the bridge is destroyed, so it has to be tested
    // before use each time rather than once in the constructor.
    QPointer<QCoreServiceManager> m_bridge;
    // One list for each category other than None; the matching count getter totals the list's
    // errors.
    DashboardDeviceErrorListModel m_powerErrors;
    DashboardDeviceErrorListModel m_diskErrors;
    DashboardDeviceErrorListModel m_overloadErrors;
    DashboardDeviceErrorListModel m_connectionErrors;
    DashboardDeviceErrorListModel m_fanErrors;
    DashboardCameraListModel m_disconnectedCameras;
    DashboardCameraListModel m_connectedCameras;
    // Declared after both camera lists: members are destroyed in reverse order, so the proxies go
    // first and do not outlive the lists. Keep this order when adding members.
    DashboardCameraSortFilterProxyModel m_disconnectedProxy;
    DashboardCameraSortFilterProxyModel m_connectedProxy;
    DashboardGroupTreeModel m_groupTree;
    // Follows its tree for the same reason as the camera proxies, as does the device tree's proxy
    // below.
    TreeProxyModel m_groupTreeProxy;
    DashboardDeviceTreeModel m_deviceTree;
    TreeProxyModel m_deviceTreeProxy;
};
