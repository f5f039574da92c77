#pragma once

#include <BestShotListModel.h>
#include <BestShotWindowModel.h>
#include <Records/MetaFilter.h>
#include <Responses/DeviceSearchResponses.h>

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BestShotItemModel;
class QCoreServiceManager;

// The best-shot tiles of an AI object search: a sorted result list turned
// into tiles page by page (60 at first, 20 per further page), each page's
// thumbnails fetched with one snapshot request per device, the attribute
// filter applied to the tiles, the flagged tiles rebuilt from another view,
// and the shown tiles saved as PNG files.
//
// Results that are not tiles yet stay plain records. Every search is
// numbered: a thumbnail reply (or its decoded pictures) that arrives after
// clearAll is dropped, so an old search never shows in, or closes the busy
// indicator of, a new one. Snapshot bytes come from a device: they are
// decoded only after their header, within twice the reported resolution,
// and kept at the size the tile shows them (with their JPEG for the full
// picture).
// Exported files are named after the device's camera name, cleaned as every
// export cleans names, and each path is checked to stay in the chosen
// folder.
//
// Threads: GUI thread; each snapshot reply's pictures are decoded, and the
// PNG writing runs, as one task on the global thread pool over copies
// taken on the GUI thread; decoded pictures come back through a watcher
// owned by this view model.
class BestShotViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(BestShotListModel* bestShotListModel READ bestShotListModel NOTIFY bestShotListModelChanged)
    // The tiles near the shown part of the page (the page sets its band).
    Q_PROPERTY(BestShotWindowModel* bestShotWindowModel READ bestShotWindowModel CONSTANT)
    Q_PROPERTY(int bestShotHeight READ bestShotHeight WRITE setBestShotHeight NOTIFY bestShotHeightChanged)
    Q_PROPERTY(int viewWidth READ viewWidth WRITE setViewWidth NOTIFY viewWidthChanged)
    Q_PROPERTY(int viewHeight READ viewHeight NOTIFY viewHeightChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(int bestShotCount READ bestShotCount NOTIFY bestShotCountChanged)

public:
    // Snapshots are asked through the program's bridge.
    explicit BestShotViewModel(QObject* parent = nullptr);
    // Through `bridge` (tests give one over a stand-in core; none: no
    // request is sent).
    explicit BestShotViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~BestShotViewModel() override;

    BestShotListModel* bestShotListModel() { return &m_bestShotListModel; }
    BestShotWindowModel* bestShotWindowModel() { return &m_bestShotWindowModel; }
    int bestShotHeight() const { return m_bestShotHeight; }
    void setBestShotHeight(int height);
    int viewWidth() const { return m_viewWidth; }
    void setViewWidth(int width);
    int viewHeight() const;
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int selectedIndex);
    int bestShotCount() const { return m_bestShotListModel.visibleCount(); }

    // A new search's sorted, non-empty results (after clearAll): the first
    // page's tiles and their snapshot requests.
    void setData(const std::vector<Corvane::Device::MetaAttribute>& results);
    void applyFilter(const Corvane::Device::MetaFilter& filter);

    // Results not made tiles yet.
    int remainingCount() const { return m_remaining.size(); }
    // The last image export's task (finished when none ran).
    QFuture<void> lastExport() const { return m_lastExport; }

    // A tile's width at `height` for a picture of imageWidth x imageHeight:
    // the proportional width truncated, square when the height is unknown.
    static int TileWidth(int imageWidth, int imageHeight, int height);

public slots:
    void loadMoreBestShots(bool isScrolled);
    void loadMoreBestShots() { loadMoreBestShots(true); }
    void clearAll();
    void addFlagedItem(BestShotViewModel* arg);
    void exportImage(QString path);

signals:
    void bestShotListModelChanged(BestShotListModel* arg);
    void bestShotHeightChanged(int height);
    void viewWidthChanged(int viewWIdth);
    void viewHeightChanged(int viewHeight);
    void selectedIndexChanged(int selectedIndex);
    void bestShotCountChanged(int bestShotCount);
    void selectedItemChanged(BestShotItemModel* itemModel);
    void openLoading();
    void closeLoading();

private:
    using UrlsByDevice = std::map<std::string, std::vector<std::string>>;

    void relayout(bool applyFilter);
    BestShotItemModel* makeTile(const Corvane::Device::MetaAttribute& result, UrlsByDevice& requests);
    void sendRequests(const UrlsByDevice& requests, bool firstPage, bool isScrolled);
    // One snapshot to decode on the pool: its JPEG, the result's reported
    // size and the tile's picture box in; the fitted picture out (null:
    // refused).
    struct SnapshotJob
    {
        QString key;
        QByteArray jpeg;
        int reportedWidth = 0;
        int reportedHeight = 0;
        QSize box;
        QImage shown;
    };
    void onSnapshots(std::uint64_t search, const std::string& deviceId, bool firstPage, bool isScrolled,
                     const std::shared_ptr<Corvane::Device::DeviceUrlSnapShotResponse>& response);
    // A reply of the current search is done (its pictures in): the last
    // one of the page lays the tiles out and closes the busy indicator.
    void replyDone(bool firstPage, bool isScrolled);
    // Best-shot URLs are the device's own (often relative): two recorders
    // may hand out the same one, and one may name a picture twice.
    static QString TileKey(const std::string& deviceId, const std::string& url);

    BestShotListModel m_bestShotListModel;
    BestShotWindowModel m_bestShotWindowModel; // over m_bestShotListModel
    int m_bestShotHeight = 200;
    int m_viewWidth = 500;
    int m_selectedIndex = -1;
    std::atomic<bool> m_dataReceived{false};
    std::atomic<int> m_outstandingReplies{0};
    QList<Corvane::Device::MetaAttribute*> m_remaining;
    QMultiMap<QString, BestShotItemModel*> m_tilesByImageUrl; // by TileKey
    Corvane::Device::MetaFilter m_filter;
    int m_firstPageSize = 60;
    int m_nextPageSize = 20;
    // The search whose replies count; bumped by clearAll.
    std::uint64_t m_search = 0;
    QPointer<QCoreServiceManager> m_bridge;
    QFuture<void> m_lastExport;
};
