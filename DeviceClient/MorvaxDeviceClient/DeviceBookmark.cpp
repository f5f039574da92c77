// Bookmarks kept on the recorder: add, rename, remove, read all. A change
// made through this client is announced to every listener by a device event
// (11 add, 12 rename, 13 remove) right after its answer.

#include "MorvaxDeviceClientImpl.h"

#include "Log.h"
#include "cgis/RecordingBookmarkCgi.h"

#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Events/DeviceUpdateBookmarksEvent.h>
#include <Records/Bookmark.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Responses/DeviceBookmarkResponses.h>

#include <memory>

namespace Corvane::Device {

namespace {

constexpr unsigned kBookmarkTimeoutSec = 10;

// The record the bookmark events carry, as the object cache reads it.
Core::Bookmark ToEventBookmark(const DeviceBookmark& from)
{
    Core::Bookmark bookmark;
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

// The command's response with a failed exchange's code copied in.
std::shared_ptr<ResponseBase> Outcome(const std::shared_ptr<BaseCommand>& command,
                                      const std::shared_ptr<ResponseBase>& reply)
{
    const auto& response = command->response();
    if (reply->errorCode != ErrorCode::Success)
        response->errorCode = reply->errorCode;
    return response;
}

} // namespace

void MorvaxDeviceClientImpl::DeviceAddBookmark(const std::shared_ptr<DeviceAddBookmarkRequest>& request,
                                               const ResponseHandler& handler)
{
    auto command = std::make_shared<RecordingBookmarkAdd>(m_idPrefix, request);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), request, handler, command](const std::shared_ptr<ResponseBase>& reply) {
            auto response = Outcome(command, reply);
            auto self = weak.lock();
            if (self)
                CLOG_DEBUG(self->logPrefix().c_str(),
                           "DeviceAddBookmark() response->isSuccess={}, addBookmarkCommand->isSuccess={}",
                           reply->errorCode == ErrorCode::Success, response->errorCode == ErrorCode::Success);
            // The caller's request holds the new identifier by the time it
            // is answered.
            if (response->errorCode == ErrorCode::Success)
                request->bookmark.bookmarkID = static_cast<const DeviceAddBookmarkResponse&>(*response).bookmarkID;
            Reply(handler, response);
            if (!self || response->errorCode != ErrorCode::Success)
                return;
            auto event = std::make_shared<DeviceAddBookmarksEvent>();
            event->deviceID = request->deviceID;
            DeviceBookmark bookmark = request->bookmark;
            if (bookmark.deviceID.empty())
                bookmark.deviceID = request->deviceID;
            event->bookmarks.push_back(ToEventBookmark(bookmark));
            self->notifyDeviceEvent(event);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kBookmarkTimeoutSec);
}

void MorvaxDeviceClientImpl::DeviceUpdateBookmark(const std::shared_ptr<DeviceUpdateBookmarkRequest>& request,
                                                  const ResponseHandler& handler)
{
    auto command = std::make_shared<RecordingBookmarkUpdate>(m_idPrefix, request);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), request, handler, command](const std::shared_ptr<ResponseBase>& reply) {
            auto response = Outcome(command, reply);
            auto self = weak.lock();
            if (self)
                CLOG_DEBUG(self->logPrefix().c_str(),
                           "DeviceUpdateBookmark() response->isSuccess={}, updateBookmarkCommand->isSuccess={}",
                           reply->errorCode == ErrorCode::Success, response->errorCode == ErrorCode::Success);
            Reply(handler, response);
            if (!self || response->errorCode != ErrorCode::Success)
                return;
            auto event = std::make_shared<DeviceUpdateBookmarksEvent>();
            event->deviceID = request->deviceID;
            Core::Bookmark& renamed = event->bookmarks[request->bookmarkID];
            renamed.bookmarkID = request->bookmarkID;
            renamed.deviceID = request->deviceID;
            renamed.name = request->name;
            self->notifyDeviceEvent(event);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kBookmarkTimeoutSec);
}

void MorvaxDeviceClientImpl::DeviceRemoveBookmark(const std::shared_ptr<DeviceRemoveBookmarkRequest>& request,
                                                  const ResponseHandler& handler)
{
    auto command = std::make_shared<RecordingBookmarkRemove>(m_idPrefix, request);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), request, handler, command](const std::shared_ptr<ResponseBase>& reply) {
            auto response = Outcome(command, reply);
            auto self = weak.lock();
            if (self)
                CLOG_DEBUG(self->logPrefix().c_str(),
                           "DeviceRemoveBookmark() response->isSuccess={}, removeBookmarkCommand->isSuccess={}",
                           reply->errorCode == ErrorCode::Success, response->errorCode == ErrorCode::Success);
            Reply(handler, response);
            if (!self || response->errorCode != ErrorCode::Success)
                return;
            auto event = std::make_shared<DeviceRemoveBookmarksEvent>();
            event->deviceID = request->deviceID;
            event->bookmarkIds.push_back(request->bookmarkID);
            self->notifyDeviceEvent(event);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kBookmarkTimeoutSec);
}

void MorvaxDeviceClientImpl::DeviceGetAllBookmark(const std::shared_ptr<DeviceGetAllBookmarkRequest>& request,
                                                  const ResponseHandler& handler)
{
    auto command = std::make_shared<RecordingBookmarkView>(m_idPrefix, request);
    asyncRequest(
        m_httpConfigSession, command,
        [weak = weak_from_this(), handler, command](const std::shared_ptr<ResponseBase>& reply) {
            auto response = Outcome(command, reply);
            if (auto self = weak.lock())
                CLOG_DEBUG(self->logPrefix().c_str(),
                           "DeviceGetAllBookmark() response->isSuccess={}, getAllBookmarkCommand->isSuccess={}",
                           reply->errorCode == ErrorCode::Success, response->errorCode == ErrorCode::Success);
            Reply(handler, response);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kBookmarkTimeoutSec);
}

} // namespace Corvane::Device
