#pragma once

#include <QCoreServiceEvent.h>

#include <QObject>
#include <QPointer>
#include <QString>

class BookmarkListModel;
class BookmarkListSortFilterProxyModel;
class QCoreServiceManager;

namespace Corvane::Device {
struct DeviceBookmark;
}

// The bookmark panel beside the video wall: the bookmarks of every cached
// camera, newest first through the proxy, each with a thumbnail fetched
// from its device the first time its row shows. Rows change only through
// the devices' bookmark events (and loadAllBookmarks / clear); a bookmark id
// is listed once, so one read from the cache and then announced again is
// updated in place. One per window, published as "bookmarkListViewModel".
// GUI thread only; events come from the bridge on this thread.
class BookmarkListViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(BookmarkListModel* bookmarkListModel READ bookmarkListModel NOTIFY bookmarkListModelChangedEvent)
    Q_PROPERTY(BookmarkListSortFilterProxyModel* bookmarkListSortFilterProxyModel READ
                   bookmarkListSortFilterProxyModel NOTIFY bookmarkListSortFilterProxyModelChangedEvent)

public:
    explicit BookmarkListViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~BookmarkListViewModel() override;

    BookmarkListModel* bookmarkListModel() const { return m_bookmarks; }
    BookmarkListSortFilterProxyModel* bookmarkListSortFilterProxyModel() const { return m_proxy; }

    // The thumbnail width asked of the device; the height follows the
    // channel's picture (180 when it is unknown).
    static constexpr int kThumbnailWidth = 320;
    static int thumbnailHeight(int channelWidth, int channelHeight);

    // The proxy row of a bookmark, -1 when it is not shown.
    Q_INVOKABLE int proxyRowOf(const QString& bookmarkId) const;

    Q_INVOKABLE void clear();
    // Every cached bookmark, in ascending id order.
    Q_INVOKABLE void loadAllBookmarks();

public slots:
    // Asks the device; the row goes when its removal event arrives.
    void removeBookmarkItem(const QString& bookmarkId, const QString& deviceId);
    // Fetches the row's thumbnail unless it has one.
    void requestBookmarkThumbnail(const QString& bookmarkId);
    void coreServiceEventTriggered(QCoreServiceEventPtr event);

signals:
    void bookmarkListModelChangedEvent(BookmarkListModel* arg);
    void bookmarkListSortFilterProxyModelChangedEvent(BookmarkListSortFilterProxyModel* arg);

private:
    // Adds (or updates) the row of a bookmark of a cached channel.
    void addBookmarkItem(const Corvane::Device::DeviceBookmark& bookmark);
    void handleEvent(const QCoreServiceEventPtr& event);

    QPointer<QCoreServiceManager> m_bridge;
    BookmarkListModel* m_bookmarks;
    BookmarkListSortFilterProxyModel* m_proxy;
};
