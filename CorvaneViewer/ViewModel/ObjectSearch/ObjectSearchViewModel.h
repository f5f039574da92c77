#pragma once

#include "BestShotViewModel.h"
#include "BestshotFilterTooltipModel.h"
#include "GridListViewModel.h"
#include "ObjectSearchFilterViewModel.h"

#include <QCoreServiceEvent.h>
#include <Records/MetaFilter.h>
#include <Responses/DeviceSearchResponses.h>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QCoreServiceManager;

// The AI object search page: one best-shot search per device for one object
// class over a time range, the devices' pieces of results gathered until
// every device has sent its last (or the operator cancels), then the sorted
// results handed to the filter pane, the tiles and the table. It owns the
// page's five child view models, applies the pane's attribute filter to the
// tiles and the table, and follows the devices' bookmark events.
//
// Every search is numbered and each reply keeps its search's number, so
// pieces of an earlier search that arrive after a new search or a clear are
// dropped. A cancel asks every device that delivered results and every
// device still outstanding to stop, so no recorder keeps searching (and
// keeps its search slot) for a search nobody waits for.
//
// GUI thread only: replies arrive queued, events from the bridge on this
// thread.
class ObjectSearchViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(BestShotViewModel* bestShotViewModel READ bestShotViewModel NOTIFY bestShotViewModelChangedEvent)
    Q_PROPERTY(BestShotViewModel* flagViewModel READ flagViewModel NOTIFY flagViewModelChangedEvent)
    Q_PROPERTY(ObjectSearchFilterViewModel* objectSearchFilterViewModel READ objectSearchFilterViewModel NOTIFY
                   objectSearchFilterViewModelChangedEvent)
    Q_PROPERTY(BestshotFilterTooltipModel* bestshotFilterTooltipModel READ bestshotFilterTooltipModel NOTIFY
                   bestshotFilterTooltipModelChangedEvent)
    Q_PROPERTY(GridListViewModel* gridListViewModel READ gridListViewModel NOTIFY gridListViewModelChangedEvent)
    Q_PROPERTY(int receivedMetaCount READ receivedMetaCount WRITE setReceivedMetaCount NOTIFY
                   receivedMetaCountChangedEvent)
    Q_PROPERTY(int totalMetaCount READ totalMetaCount WRITE setTotalMetaCount NOTIFY totalMetaCountChangedEvent)

public:
    // Through the program's bridge.
    explicit ObjectSearchViewModel(QObject* parent = nullptr);
    // Through `bridge` (tests give one over a stand-in core).
    explicit ObjectSearchViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~ObjectSearchViewModel() override;

    BestShotViewModel* bestShotViewModel() { return &m_bestShotViewModel; }
    BestShotViewModel* flagViewModel() { return &m_flagViewModel; }
    ObjectSearchFilterViewModel* objectSearchFilterViewModel() { return &m_objectSearchFilterViewModel; }
    BestshotFilterTooltipModel* bestshotFilterTooltipModel() { return &m_bestshotFilterTooltipModel; }
    GridListViewModel* gridListViewModel() { return &m_gridListViewModel; }
    int receivedMetaCount() const { return m_receivedMetaCount; }
    // Stores and announces, also an unchanged value.
    void setReceivedMetaCount(int receivedMetaCount);
    int totalMetaCount() const { return m_totalMetaCount; }
    void setTotalMetaCount(int totalMetaCount);

    // The current search's results (sorted newest first once complete or
    // cancelled).
    const std::vector<Corvane::Device::MetaAttribute>& results() const { return m_results; }
    bool isCancelled() const { return m_cancelled; }
    int outstandingResponses() const { return m_outstandingResponses; }

    // The pane's ticked values and its plate text as one filter.
    Corvane::Device::MetaFilter paneFilter() const;

public slots:
    void searchRequest(QDateTime from, QDateTime to, QStringList channels, int classType, bool allDevice);
    void clear();
    void cancel();
    void applyFilter();
    void updateBestshotTooltipChecked();
    void onCoreServiceEventTriggered(QCoreServiceEventPtr event);

signals:
    void bestShotViewModelChangedEvent(BestShotViewModel* arg);
    void flagViewModelChangedEvent(BestShotViewModel* arg);
    void objectSearchFilterViewModelChangedEvent(ObjectSearchFilterViewModel* arg);
    void bestshotFilterTooltipModelChangedEvent(BestshotFilterTooltipModel* arg);
    void gridListViewModelChangedEvent(GridListViewModel* arg);
    void receivedMetaCountChangedEvent(int receivedMetaCount);
    void totalMetaCountChangedEvent(int receivedMetaCount);
    void refreshWidth();
    void openLoading();
    void closeLoading();
    void popupNoResult();
    void bookmarkAdded(QString eventLogId, QString bookmarkId);
    void bookmarkRemoved(QString bookmarkId);

private:
    // Forgets the current search: results, counts, flags and devices; the
    // next reply of it is dropped.
    void forgetSearch();
    void onPiece(std::uint64_t search, const std::string& deviceId,
                 const std::shared_ptr<Corvane::Device::DeviceMetaAttributeSearchResponse>& response);
    // The device sent its last piece (or failed).
    void finishDevice(const std::string& deviceId);
    void complete();
    // Sorts the results and hands them to the pane, the tiles and the table.
    void showResults();

    std::vector<Corvane::Device::MetaAttribute> m_results;
    BestShotViewModel m_bestShotViewModel;
    BestShotViewModel m_flagViewModel;
    ObjectSearchFilterViewModel m_objectSearchFilterViewModel;
    BestshotFilterTooltipModel m_bestshotFilterTooltipModel;
    GridListViewModel m_gridListViewModel;
    int m_receivedMetaCount = 0;
    int m_totalMetaCount = 0;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_outstandingResponses{0};
    std::set<std::string> m_countedDevices;
    // Devices asked whose last piece has not arrived yet.
    std::set<std::string> m_waitingDevices;
    // The search whose replies count; bumped by searchRequest and clear.
    std::uint64_t m_search = 0;
    QPointer<QCoreServiceManager> m_bridge;
};
