// The event road of the bridge: the core's events update the object cache,
// pass the notification filter and reach the screens; some start follow-up
// work (window settings after login, device bookmarks).

#include "QCoreServiceManager.h"

#include "CoreEventNotificationFilter.h"
#include "CoreEventSettings.h"
#include "QCoreServiceDatabase.h"

#include <Log.h>

#include <Events/CoreDeviceEvents.h>
#include <Events/CoreViewerEvents.h>
#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Events/DeviceUpdateBookmarksEvent.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Responses/DeviceBookmarkResponses.h>

#include <QMetaObject>

#include <cstdint>
#include <utility>

using Corvane::EventBase;
using Corvane::LogTag::QServiceManager;

namespace {

constexpr int kDeviceStatusEvent = 1;
constexpr int kFullInfoEvent = 10001;
constexpr int kAddDeviceEvent = 10012;
constexpr int kRemoveDevicesEvent = 10013;

// Device status values of the two connected states.
constexpr int kStatusConnected = 4;
constexpr int kStatusConnectedRestricted = 5;

// The screens' bookmark events carry the core's bookmark record.
Corvane::Core::Bookmark ToBookmark(const Corvane::Device::DeviceBookmark& from)
{
    Corvane::Core::Bookmark bookmark;
    bookmark.bookmarkID = from.bookmarkID;
    bookmark.deviceID = from.deviceID;
    if (!from.channelIDs.empty())
        bookmark.channelID = from.channelIDs.front();
    bookmark.name = from.name;
    bookmark.startTime = from.startTime;
    bookmark.endTime = from.endTime;
    bookmark.overlappedID = from.overlappedID;
    bookmark.eventLogID = from.eventLogID;
    return bookmark;
}

} // namespace

void QCoreServiceManager::onCoreServiceEvent(const std::shared_ptr<EventBase>& event)
{
    if (!event)
        return;
    // The cache first: every receiver of the signal finds it changed.
    if (m_cache)
        m_cache->UpdateByEvent(event);
    auto wrapper = QCoreServiceEventPtr(new QCoreServiceEvent(event));
    if (!isNotifiable(wrapper))
        return;
    Deliver(std::move(wrapper));
    FollowUp(*event);
}

bool QCoreServiceManager::isNotifiable(const QCoreServiceEventPtr& event) const
{
    if (!event)
        return true;
    const auto settings = EventSettings();
    return CoreEventNotificationFilter::IsNotifiable(event->eventData.get(), settings.get());
}

void QCoreServiceManager::Emit(std::shared_ptr<EventBase> event)
{
    Deliver(QCoreServiceEventPtr(new QCoreServiceEvent(std::move(event))));
}

void QCoreServiceManager::Deliver(QCoreServiceEventPtr event)
{
    // Every event, from whichever thread, goes through the bridge's own
    // queue and is announced on the bridge's (GUI) thread, in the order it
    // was handed over. The screens are connected on that thread, so each
    // hears it directly and a screen destroyed meanwhile is simply no longer
    // connected: no queued call ever targets a screen from another thread.
    // The core's threads call this under the lifeline's lock, so the bridge
    // cannot go while the call is queued.
    QMetaObject::invokeMethod(
        this, [this, event = std::move(event)] { emit coreServiceEventTriggered(event); }, Qt::QueuedConnection);
}

void QCoreServiceManager::FollowUp(const EventBase& event)
{
    switch (event.EventTypeId()) {
    case kFullInfoEvent:
        // The window manager restores the user's windows on this.
        Emit(std::make_shared<Corvane::Core::LoadLatestSettingsEvent>());
        if (m_cache) {
            for (const std::string& deviceId : m_cache->GetDeviceIDs())
                deviceGetAllBookmark(deviceId);
        }
        break;
    case kDeviceStatusEvent:
        if (const auto* status = dynamic_cast<const Corvane::Device::DeviceStatusEvent*>(&event)) {
            if (status->deviceStatus.status == kStatusConnected && status->device)
                deviceGetAllBookmark(status->deviceID);
        }
        break;
    case kAddDeviceEvent:
        if (const auto* added = dynamic_cast<const Corvane::Core::AddDeviceEvent*>(&event))
            deviceGetAllBookmark(added->device.deviceID);
        break;
    case kRemoveDevicesEvent:
        if (const auto* removed = dynamic_cast<const Corvane::Core::RemoveDevicesEvent*>(&event)) {
            for (const std::string& deviceId : removed->deviceIDs)
                AnnounceRemovedDeviceBookmarks(deviceId);
        }
        break;
    default:
        break;
    }
}

void QCoreServiceManager::AnnounceRemovedDeviceBookmarks(const std::string& deviceId)
{
    if (!m_cache)
        return;
    auto removed = std::make_shared<Corvane::Device::DeviceRemoveBookmarksEvent>();
    removed->deviceID = deviceId;
    removed->bookmarkIds = m_cache->GetDeviceBookmarkIDs(deviceId);
    if (removed->bookmarkIds.empty())
        return;
    // Not filtered: only panel notifications are.
    m_cache->UpdateByEvent(removed);
    Emit(removed);
}

void QCoreServiceManager::deviceGetAllBookmark(std::string deviceId)
{
    if (const auto settings = EventSettings(); settings && !settings->EnableBookmark())
        return;
    if (!m_cache || !m_cache->GetUserPermission().playback)
        return;
    Corvane::Core::Device device;
    if (!m_cache->FindDevice(deviceId, device) || device.channels.empty())
        return;
    Corvane::Core::DeviceStatus status;
    if (!m_cache->FindDeviceStatus(deviceId, status)
        || (status.status != kStatusConnected && status.status != kStatusConnectedRestricted))
        return;

    auto request = std::make_shared<Corvane::Device::DeviceGetAllBookmarkRequest>();
    request->deviceID = deviceId;
    for (const auto& channel : device.channels)
        request->channelIDs.push_back(channel.first);
    const std::uint64_t readAt = m_cache->BookmarkRevision(deviceId);
    RequestToCoreService(&Corvane::Core::ICoreService::DeviceGetAllBookmark, this, request,
                         [this, deviceId, readAt](const QCoreServiceReplyPtr& reply) {
                             onDeviceGetAllBookmarkReply(deviceId, readAt, reply);
                         });
}

void QCoreServiceManager::onDeviceGetAllBookmarkReply(const std::string& deviceId, std::uint64_t readAt,
                                                      const QCoreServiceReplyPtr& reply)
{
    const auto response = reply ? reply->As<Corvane::Device::DeviceGetAllBookmarkResponse>() : nullptr;
    if (!response || response->isFailed()) {
        CLOG_DEBUG(QServiceManager, "QCoreServiceManager::deviceGetAllBookmark fail. deviceId={}", deviceId);
        return;
    }
    CLOG_DEBUG(QServiceManager, "QCoreServiceManager::deviceGetAllBookmark success. deviceId={}", deviceId);
    if (!m_cache)
        return;
    std::vector<Corvane::Device::DeviceBookmark> added;
    std::map<std::string, std::string> changed;
    std::vector<std::string> removed;
    if (!m_cache->SyncDeviceBookmarks(deviceId, response->bookmarks, added, changed, removed, readAt)) {
        // A bookmark was added, renamed or removed while the list was read:
        // the list may not hold that change, so it is read again.
        CLOG_DEBUG(QServiceManager, "QCoreServiceManager::deviceGetAllBookmark outdated, reading again. deviceId={}",
                   deviceId);
        deviceGetAllBookmark(deviceId);
        return;
    }

    // The cache is current already: these go straight to the screens.
    if (!added.empty()) {
        auto event = std::make_shared<Corvane::Device::DeviceAddBookmarksEvent>();
        event->deviceID = deviceId;
        for (const auto& bookmark : added)
            event->bookmarks.push_back(ToBookmark(bookmark));
        Emit(event);
    }
    if (!changed.empty()) {
        auto event = std::make_shared<Corvane::Device::DeviceUpdateBookmarksEvent>();
        event->deviceID = deviceId;
        for (const auto& [id, name] : changed) {
            Corvane::Core::Bookmark& bookmark = event->bookmarks[id];
            bookmark.bookmarkID = id;
            bookmark.deviceID = deviceId;
            bookmark.name = name;
        }
        Emit(event);
    }
    if (!removed.empty()) {
        auto event = std::make_shared<Corvane::Device::DeviceRemoveBookmarksEvent>();
        event->deviceID = deviceId;
        event->bookmarkIds = std::move(removed);
        Emit(event);
    }
}
