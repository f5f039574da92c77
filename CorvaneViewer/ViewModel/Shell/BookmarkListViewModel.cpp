#include "BookmarkListViewModel.h"

#include "BookmarkItemModel.h"
#include "BookmarkListModel.h"
#include "BookmarkListSortFilterProxyModel.h"

#include <Events/CoreDeviceEvents.h>
#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Events/DeviceUpdateBookmarksEvent.h>
#include <Interfaces/ICoreService.h>
#include <Locale/LanguageManager.h>
#include <Locale/QLocaleManager.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/Bookmark.h>
#include <Records/Device.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <QDateTime>
#include <QDebug>

#include <limits>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kAddBookmarksEvent = 11;
constexpr int kUpdateBookmarksEvent = 12;
constexpr int kRemoveBookmarksEvent = 13;
constexpr int kSaveChannelsEvent = 10023;
constexpr int kUnknownThumbnailHeight = 180;

using Corvane::Device::DeviceBookmark;

std::string FirstChannel(const DeviceBookmark& bookmark)
{
    return bookmark.channelIDs.empty() ? std::string() : bookmark.channelIDs.front();
}

} // namespace

BookmarkListViewModel::BookmarkListViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
    , m_bookmarks(new BookmarkListModel(this))
    , m_proxy(new BookmarkListSortFilterProxyModel(this))
{
    m_proxy->setSourceModel(m_bookmarks);
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &BookmarkListViewModel::coreServiceEventTriggered);
}

BookmarkListViewModel::~BookmarkListViewModel()
{
    qDebug() << "BookmarkListViewModel::~BookmarkListViewModel()";
}

int BookmarkListViewModel::thumbnailHeight(int channelWidth, int channelHeight)
{
    if (channelWidth <= 0 || channelHeight <= 0)
        return kUnknownThumbnailHeight;
    // 64 bits: a device may claim any 32-bit size.
    qint64 height = qint64(channelHeight) * kThumbnailWidth / channelWidth;
    if (height % 2 != 0)
        ++height;
    if (height > std::numeric_limits<int>::max())
        return kUnknownThumbnailHeight;
    return static_cast<int>(height);
}

int BookmarkListViewModel::proxyRowOf(const QString& bookmarkId) const
{
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        if (m_proxy->index(row, 0).data(BookmarkListModel::BookmarkIdRole).toString() == bookmarkId)
            return row;
    return -1;
}

void BookmarkListViewModel::clear()
{
    qDebug() << "BookmarkListViewModel::clear()";
    m_bookmarks->removeAll();
}

void BookmarkListViewModel::loadAllBookmarks()
{
    if (!m_bridge || !m_bridge->DB())
        return;
    // std::map: ascending bookmark id.
    for (const auto& entry : m_bridge->DB()->GetBookmarks())
        addBookmarkItem(entry.second);
}

void BookmarkListViewModel::addBookmarkItem(const DeviceBookmark& bookmark)
{
    if (!m_bridge || !m_bridge->DB())
        return;
    Corvane::Core::Device device;
    if (!m_bridge->DB()->FindDevice(bookmark.deviceID, device))
        return;
    const std::string channelId = FirstChannel(bookmark);
    const auto channel = device.channels.find(channelId);
    if (channel == device.channels.end())
        return;
    const QString description = Corvane::LanguageManager::getInstance()->getCategoryDisplayName(
        QString::fromStdString(bookmark.category), QString::fromStdString(bookmark.subCategory));
    auto* item = new BookmarkItemModel(
        QString::fromStdString(bookmark.bookmarkID), QString::fromUtf8(bookmark.name.c_str()),
        QString::fromStdString(bookmark.deviceID + "_" + channelId), QString::fromUtf8(channel->second.name.c_str()),
        Corvane::QLocaleManager::getInstance()->getDateTime(QDateTime::fromMSecsSinceEpoch(bookmark.startTime)),
        description, bookmark.startTime, bookmark.endTime);
    // A listed id takes its row in place (keeping its thumbnail).
    m_bookmarks->append(item);
}

void BookmarkListViewModel::coreServiceEventTriggered(QCoreServiceEventPtr event)
{
    if (!event || !event->eventData)
        return;
    handleEvent(event);
}

void BookmarkListViewModel::handleEvent(const QCoreServiceEventPtr& event)
{
    switch (event->eventData->EventTypeId()) {
    case kAddBookmarksEvent: {
        const auto added = std::dynamic_pointer_cast<Corvane::Device::DeviceAddBookmarksEvent>(event->eventData);
        if (!added)
            return;
        qDebug() << "BookmarkListViewModel::Event_AddBookmark()";
        for (const Corvane::Core::Bookmark& bookmark : added->bookmarks) {
            DeviceBookmark record = Corvane::Device::DeviceBookmarkFromAddEvent(bookmark);
            // The cache holds the category the event does not carry.
            DeviceBookmark cached;
            if (m_bridge && m_bridge->DB() && m_bridge->DB()->FindBookmark(record.bookmarkID, cached))
                record = cached;
            addBookmarkItem(record);
        }
        if (!added->bookmarks.empty())
            emit m_bookmarks->selectedBookmarkChanged(QString::fromStdString(added->bookmarks.front().bookmarkID));
        return;
    }
    case kUpdateBookmarksEvent: {
        const auto updated = std::dynamic_pointer_cast<Corvane::Device::DeviceUpdateBookmarksEvent>(event->eventData);
        if (!updated)
            return;
        qDebug() << "BookmarkListViewModel::Event_UpdateBookmark()";
        for (const auto& [bookmarkId, bookmark] : updated->bookmarks)
            m_bookmarks->updateName(QString::fromStdString(bookmarkId), QString::fromUtf8(bookmark.name.c_str()));
        return;
    }
    case kRemoveBookmarksEvent: {
        const auto removed = std::dynamic_pointer_cast<Corvane::Device::DeviceRemoveBookmarksEvent>(event->eventData);
        if (!removed)
            return;
        qDebug() << "BookmarkListViewModel::Event_RemoveBookmark()";
        for (const std::string& bookmarkId : removed->bookmarkIds)
            m_bookmarks->remove(QString::fromStdString(bookmarkId));
        return;
    }
    case kSaveChannelsEvent: {
        const auto saved = std::dynamic_pointer_cast<Corvane::Core::SaveChannelsEvent>(event->eventData);
        if (!saved)
            return;
        for (const Corvane::Core::DeviceChannel& channel : saved->channels) {
            const QString key = QString::fromStdString(channel.deviceID + "_" + channel.channelID);
            const QString name = QString::fromUtf8(channel.name.c_str());
            m_bookmarks->updateCameraName(key, name);
            qDebug() << "BookmarkListViewModel::Event_SaveChannels() Channel:" << key << name;
        }
        return;
    }
    default:
        return;
    }
}

void BookmarkListViewModel::removeBookmarkItem(const QString& bookmarkId, const QString& deviceId)
{
    if (!m_bridge)
        return;
    auto request = std::make_shared<Corvane::Device::DeviceRemoveBookmarkRequest>();
    request->deviceID = deviceId.toStdString();
    request->bookmarkID = bookmarkId.toStdString();
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceRemoveBookmark, this, request,
                                   [bookmarkId](const QCoreServiceReplyPtr& reply) {
                                       if (!reply || !reply->isSuccess())
                                           qDebug() << "BookmarkListViewModel::removeBookmarkItem() failed"
                                                    << bookmarkId;
                                       else
                                           qDebug() << "BookmarkListViewModel::removeBookmarkItem() success"
                                                    << bookmarkId;
                                   });
}

void BookmarkListViewModel::requestBookmarkThumbnail(const QString& bookmarkId)
{
    if (!m_bridge || !m_bridge->DB())
        return;
    DeviceBookmark bookmark;
    if (!m_bridge->DB()->FindBookmark(bookmarkId.toStdString(), bookmark)) {
        CLOG_DEBUG(Corvane::LogTag::None, "BookmarkListViewModel::requestBookmarkThumbnail() bookmark is not exist in DB");
        return;
    }
    BookmarkItemModel* item = m_bookmarks->getItem(bookmarkId);
    if (!item) {
        CLOG_DEBUG(Corvane::LogTag::None,
                   "BookmarkListViewModel::requestBookmarkThumbnail() bookmark is not exist in list model");
        return;
    }
    if (!item->image().isNull())
        return;
    auto request = std::make_shared<Corvane::Device::DeviceThumbnailRequest>();
    request->deviceID = bookmark.deviceID;
    request->channelID = FirstChannel(bookmark);
    request->fromDate = bookmark.startTime;
    request->toDate = bookmark.endTime;
    request->column = 1;
    request->row = 1;
    request->overlappedId = bookmark.overlappedID;
    request->width = kThumbnailWidth;
    Corvane::Core::DeviceChannel channel;
    request->height = m_bridge->DB()->FindChannel(request->deviceID, request->channelID, channel)
                          ? thumbnailHeight(channel.highWidth, channel.highHeight)
                          : kUnknownThumbnailHeight;
    const QPointer<BookmarkListModel> list = m_bookmarks;
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceThumbnail, this, request,
                                   [list, bookmarkId](const QCoreServiceReplyPtr& reply) {
                                       if (!reply || !reply->isSuccess() || !list)
                                           return;
                                       const auto answer = reply->As<Corvane::Device::DeviceThumbnailResponse>();
                                       if (answer)
                                           list->updateImage(bookmarkId, answer->data);
                                   });
}
