#include "BookmarkModel.h"

#include "MediaControlModel.h"
#include "Player/CorvaneMediaPlayer.h"
#include "SendToDevice.h"

#include <ErrorCodeText.h>
#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Events/DeviceUpdateBookmarksEvent.h>
#include <Locale/LanguageManager.h>
#include <Log.h>
#include <Records/Bookmark.h>
#include <Records/Device.h>
#include <Records/DeviceStatus.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Responses/DeviceBookmarkResponses.h>

#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <map>
#include <utility>

namespace Corvane::Media {

namespace {

constexpr int kAddBookmarksEvent = 11;
constexpr int kUpdateBookmarksEvent = 12;
constexpr int kRemoveBookmarksEvent = 13;

bool IsConnectedDeviceStatus(int status)
{
    return status == 4 || status == 5;
}

QString CategoryText(const std::string& category, const std::string& subCategory)
{
    return LanguageManager::getInstance()->getCategoryDisplayName(QString::fromStdString(category),
                                                                  QString::fromStdString(subCategory));
}

} // namespace

BookmarkModel::BookmarkModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_link(CorvaneMediaPlayer::coreLink())
{
    if (m_link) {
        QPointer<BookmarkModel> self(this);
        // Queued, so that the bridge's cache has taken the event first.
        m_link->SubscribeEvents(this, [self](const std::shared_ptr<EventBase>& event) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, event] {
                    if (self)
                        self->onCoreServiceEventTriggered(event);
                },
                Qt::QueuedConnection);
        });
    }
}

int BookmarkModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant BookmarkModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 ||
        index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const Device::DeviceBookmark& bookmark = m_store.at(static_cast<size_t>(m_rows.at(index.row())));
    switch (role) {
    case IdRole:
        return QString::fromStdString(bookmark.bookmarkID);
    case NameRole:
        return QString::fromStdString(bookmark.name);
    case StartTimeRole:
        return qlonglong(bookmark.startTime);
    case EndTimeRole:
        return qlonglong(bookmark.endTime);
    case SelectedRole:
        return bookmark.bookmarkID == m_edited.bookmarkID;
    case CategoryDisplayNameRole:
        return CategoryText(bookmark.category, bookmark.subCategory);
    default:
        return {};
    }
}

QHash<int, QByteArray> BookmarkModel::roleNames() const
{
    return {{IdRole, "id"},         {NameRole, "name"},         {StartTimeRole, "startTime"},
            {EndTimeRole, "endTime"}, {SelectedRole, "selected"}, {CategoryDisplayNameRole, "categoryDisplayName"}};
}

// --- the edited bookmark ----------------------------------------------------------------

QString BookmarkModel::channelId() const
{
    return QString::fromStdString(firstChannel(m_edited));
}

QString BookmarkModel::categoryDisplayName() const
{
    return CategoryText(m_edited.category, m_edited.subCategory);
}

QString BookmarkModel::cameraName() const
{
    Core::Device device;
    if (!m_link || !m_link->FindDevice(m_selectedDeviceId, device))
        return QString();
    const auto channel = device.channels.find(m_selectedChannelId);
    return channel == device.channels.end() ? QString() : QString::fromStdString(channel->second.name);
}

void BookmarkModel::setId(const QString& id)
{
    Device::DeviceBookmark bookmark;
    bookmark.bookmarkID = id.toStdString();
    Device::DeviceBookmark cached;
    if (m_link && m_link->FindBookmark(bookmark.bookmarkID, cached))
        bookmark = cached;
    m_edited = bookmark;
    emit nameChanged(name());
    emit startTimeChanged();
    emit endTimeChanged();
    emit cameraNameChanged();
    emit categoryDisplayNameChanged();
    emitSelectionChanged();
}

void BookmarkModel::newBookmark(const QString& deviceID, const QString& channelID, int overlappedID,
                                qulonglong startTime, qulonglong endTime, const QString& eventLogID,
                                const QString& category, const QString& subCategory)
{
    Device::DeviceBookmark bookmark;
    bookmark.deviceID = deviceID.toStdString();
    bookmark.channelIDs = {channelID.toStdString()};
    bookmark.name = "Bookmark";
    bookmark.startTime = static_cast<std::int64_t>(startTime);
    bookmark.endTime = static_cast<std::int64_t>(endTime);
    bookmark.overlappedID = overlappedID;
    bookmark.eventLogID = eventLogID.toStdString();
    bookmark.category = category.toStdString();
    bookmark.subCategory = subCategory.toStdString();
    m_edited = bookmark;
    emit idChanged(id());
    emit nameChanged(name());
    emit startTimeChanged();
    emit endTimeChanged();
    emit cameraNameChanged();
    emit categoryDisplayNameChanged();
    emitSelectionChanged();
}

void BookmarkModel::newBookmark(const QString& deviceID, const QString& channelID, int overlappedID,
                                qulonglong startTime, qulonglong endTime, const QString& eventLogID,
                                const QString& category)
{
    newBookmark(deviceID, channelID, overlappedID, startTime, endTime, eventLogID, category, QString());
}

void BookmarkModel::newBookmark(const QString& deviceID, const QString& channelID, int overlappedID,
                                qulonglong startTime, qulonglong endTime, const QString& eventLogID)
{
    newBookmark(deviceID, channelID, overlappedID, startTime, endTime, eventLogID, QStringLiteral("TIME"));
}

void BookmarkModel::newBookmark(const QString& deviceID, const QString& channelID, int overlappedID,
                                qulonglong startTime, qulonglong endTime)
{
    newBookmark(deviceID, channelID, overlappedID, startTime, endTime, QString());
}

void BookmarkModel::emitSelectionChanged()
{
    if (!m_rows.empty())
        emit dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1), {SelectedRole});
}

// --- requests ----------------------------------------------------------------------------

void BookmarkModel::addBookmark()
{
    if (!m_link)
        return; // the player keeps no bookmarks
    auto request = std::make_shared<Device::DeviceAddBookmarkRequest>();
    request->deviceID = m_edited.deviceID;
    request->bookmark = m_edited;
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceAddBookmark, this, request,
                 [this](const std::shared_ptr<ResponseBase>& response) {
                     const auto reply = std::dynamic_pointer_cast<Device::DeviceAddBookmarkResponse>(response);
                     const ErrorCode code = response ? response->errorCode : ErrorCode::NoResponse;
                     CLOG_DEBUG(LogTag::None, "BookmarkModel::addBookmark(), errorCode={}, bookmarkId={}",
                                ErrorCodeToString(code), reply ? reply->bookmarkID : std::string());
                     if (code != ErrorCode::Success)
                         emit addBookmarkFailed(static_cast<int>(code) == kBookmarkLimitErrorCode);
                 });
}

void BookmarkModel::updateBookmark()
{
    if (!m_link)
        return;
    auto request = std::make_shared<Device::DeviceUpdateBookmarkRequest>();
    request->deviceID = m_edited.deviceID;
    request->bookmarkID = m_edited.bookmarkID;
    request->name = m_edited.name;
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceUpdateBookmark, this, request,
                 [](const std::shared_ptr<ResponseBase>& response) {
                     CLOG_DEBUG(LogTag::None, "BookmarkModel::updateBookmark(), isFailed={}",
                                !response || response->isFailed());
                 });
}

void BookmarkModel::removeBookmark()
{
    if (!m_link)
        return;
    auto request = std::make_shared<Device::DeviceRemoveBookmarkRequest>();
    request->deviceID = m_edited.deviceID;
    request->bookmarkID = m_edited.bookmarkID;
    SendToDevice(*m_link, &Device::IDeviceClient::DeviceRemoveBookmark, this, request,
                 [](const std::shared_ptr<ResponseBase>& response) {
                     CLOG_INFO(LogTag::None, "BookmarkModel::removeBookmark), isFailed={}",
                               !response || response->isFailed());
                 });
}

void BookmarkModel::refreshAllBookmarks()
{
    if (!m_link)
        return;
    for (const auto& [deviceId, status] : m_link->GetDevicesStatus())
        if (IsConnectedDeviceStatus(status.status))
            m_link->DeviceGetAllBookmark(deviceId);
}

// --- the list ----------------------------------------------------------------------------

void BookmarkModel::connectMediaControlModelSignals(MediaControlModel* sender)
{
    if (sender)
        connect(sender, &MediaControlModel::selectedChannelChanged, this, &BookmarkModel::onSelectedChannelChanged);
}

std::string BookmarkModel::firstChannel(const Device::DeviceBookmark& bookmark)
{
    return bookmark.channelIDs.empty() ? std::string() : bookmark.channelIDs.front();
}

bool BookmarkModel::isSelectedChannel(const Device::DeviceBookmark& bookmark) const
{
    return bookmark.deviceID == m_selectedDeviceId && firstChannel(bookmark) == m_selectedChannelId;
}

void BookmarkModel::appendRow(const Device::DeviceBookmark& bookmark)
{
    const int row = static_cast<int>(m_rows.size());
    const int position = static_cast<int>(m_store.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(position);
    m_index[bookmark.bookmarkID] = position;
    m_store.push_back(bookmark);
    endInsertRows();
}

int BookmarkModel::rowOfPosition(int position) const
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), position);
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

void BookmarkModel::onSelectedChannelChanged(const QString& deviceID, const QString& channelID)
{
    if (!m_rows.empty()) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    m_store.clear();
    m_index.clear();
    m_selectedDeviceId = deviceID.toStdString();
    m_selectedChannelId = channelID.toStdString();
    if (!m_link || m_selectedDeviceId.empty() || m_selectedChannelId.empty())
        return;
    for (const auto& entry : m_link->GetBookmarks())
        if (isSelectedChannel(entry.second))
            appendRow(entry.second);
}

void BookmarkModel::onCoreServiceEventTriggered(const std::shared_ptr<EventBase>& event)
{
    if (!event)
        return;
    switch (event->EventTypeId()) {
    case kAddBookmarksEvent: {
        const auto added = std::dynamic_pointer_cast<Device::DeviceAddBookmarksEvent>(event);
        if (!added)
            return;
        for (const Core::Bookmark& bookmark : added->bookmarks) {
            Device::DeviceBookmark record = Device::DeviceBookmarkFromAddEvent(bookmark);
            // The cache holds the category the event does not carry.
            Device::DeviceBookmark cached;
            if (m_link && m_link->FindBookmark(record.bookmarkID, cached))
                record = cached;
            if (isSelectedChannel(record) && m_index.find(record.bookmarkID) == m_index.end())
                appendRow(record);
        }
        return;
    }
    case kUpdateBookmarksEvent: {
        const auto updated = std::dynamic_pointer_cast<Device::DeviceUpdateBookmarksEvent>(event);
        if (!updated)
            return;
        for (const auto& [bookmarkId, bookmark] : updated->bookmarks) {
            const auto found = m_index.find(bookmarkId);
            if (found == m_index.end())
                continue;
            m_store.at(static_cast<size_t>(found->second)).name = bookmark.name;
            const int row = rowOfPosition(found->second);
            if (row >= 0)
                emit dataChanged(index(row), index(row), {NameRole});
        }
        return;
    }
    case kRemoveBookmarksEvent: {
        const auto removed = std::dynamic_pointer_cast<Device::DeviceRemoveBookmarksEvent>(event);
        if (!removed)
            return;
        for (const std::string& bookmarkId : removed->bookmarkIds) {
            const auto found = m_index.find(bookmarkId);
            if (found == m_index.end())
                continue;
            const int row = rowOfPosition(found->second);
            if (row >= 0) {
                beginRemoveRows(QModelIndex(), row, row);
                m_rows.erase(m_rows.begin() + row);
                endRemoveRows();
            }
            m_index.erase(found);
        }
        return;
    }
    default:
        return;
    }
}

} // namespace Corvane::Media
