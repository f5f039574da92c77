#pragma once

#include <Define/UserPermission.h>
#include <Events/EventBase.h>
#include <Interfaces/ICoreService.h>
#include <Records/ChannelStatus.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/DeviceStatus.h>
#include <Records/Layout.h>
#include <Records/Webpage.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <RequestBase.h>
#include <ResponseBase.h>

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QObject;

namespace Corvane {
class QLocalSettings;
}

namespace Corvane::Media {

// What the media framework needs of the core service: sending requests,
// hearing core events, and reading the object cache, the login user's rights
// and the local settings. The viewer supplies one over its bridge; the
// stand-alone player runs no core and supplies none, so every user of a link
// accepts a null one and then offers only what needs no core.
//
// Threads: every member is called on the GUI thread; replies and events are
// delivered there too.
class IMediaCoreLink
{
public:
    // The core's answer (its error code first); null when the core gave none.
    using Reply = std::function<void(const std::shared_ptr<ResponseBase>& response)>;
    using EventHandler = std::function<void(const std::shared_ptr<EventBase>& event)>;

    virtual ~IMediaCoreLink() = default;

    // Sends `request` to one core operation. The link stamps the login id into
    // it; `reply` runs later in `receiver`'s thread, and never once `receiver`
    // is destroyed. An empty reply sends the request and drops the answer.
    template <class Request, class Given>
    void Send(void (Core::ICoreService::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
              QObject* receiver, const std::shared_ptr<Given>& request, Reply reply = {})
    {
        static_assert(std::is_base_of<Request, Given>::value, "the operation's request type");
        if (!request)
            return;
        std::shared_ptr<Request> typed = request;
        SendRequest(
            receiver, typed,
            [operation, typed](Core::ICoreService& core, const ResponseHandler& handler) {
                (core.*operation)(typed, handler);
            },
            std::move(reply));
    }

    // Calls `handler` in `receiver`'s thread with every core and device event
    // until `receiver` is destroyed or the connection is broken.
    virtual QMetaObject::Connection SubscribeEvents(QObject* receiver, EventHandler handler) = 0;

    // The object cache; false when the object is not known (or no cache).
    virtual bool FindDevice(const std::string& deviceId, Core::Device& out) const = 0;
    virtual bool FindChannel(const std::string& deviceId, const std::string& channelId, Core::DeviceChannel& out) const = 0;
    virtual bool FindChannelStatus(const std::string& deviceId, const std::string& channelId,
                                   Core::ChannelStatus& out) const = 0;
    // The logged-in user's rights (none when nobody is logged in).
    virtual UserPermission GetUserPermission() const = 0;
    // Statistics of one media open and its time to the first frame.
    virtual void AddMediaResponseTime(int milliseconds) = 0;
    // The viewer's local settings; null when there are none.
    virtual QPointer<QLocalSettings> Settings() const = 0;

    // What the layout models read of the object cache. A link without a
    // cache knows no layout, web page, group or name, and no login user.
    virtual bool FindLayout(const std::string& /*layoutId*/, Core::Layout& /*out*/) const { return false; }
    virtual bool FindWebpage(const std::string& /*webpageId*/, Core::Webpage& /*out*/) const { return false; }
    // The login id of the logged-in user (empty when nobody is) and whether
    // that user's role is the administrator role.
    virtual std::string GetLoginId() const { return {}; }
    virtual bool IsLoginUserAdmin() const { return false; }
    // Adds the channel keys ("<device id>_<channel id>") and web page ids of
    // the group and its sub-groups that the login user may see.
    virtual void AllResourcesInGroup(const std::string& /*groupId*/, std::set<std::string>& /*channels*/,
                                     std::set<std::string>& /*webpages*/) const
    {
    }
    // The display name of a drop-list entry (0 channel, 1 web page, 3 layout);
    // false, `name` untouched, for other kinds or unknown records.
    virtual bool ItemName(int /*itemTypeId*/, const QString& /*itemId*/, const QString& /*subId*/,
                          QString& /*name*/) const
    {
        return false;
    }
    // The cached status of a device (its connection state and its channels'
    // states); false when the device has none (or there is no cache).
    virtual bool FindDeviceStatus(const std::string& /*deviceId*/, Core::DeviceStatus& /*out*/) const { return false; }
    // A copy of the signature verifier's results (file key -> result code);
    // none when there is no verifier.
    virtual std::optional<std::map<std::string, int>> SignatureVerifyResults() const { return std::nullopt; }
    // The cached device bookmarks: one by id (false when unknown) and all of
    // them by id. A link without a cache knows none.
    virtual bool FindBookmark(const std::string& /*bookmarkId*/, Device::DeviceBookmark& /*out*/) const
    {
        return false;
    }
    virtual std::map<std::string, Device::DeviceBookmark> GetBookmarks() const { return {}; }
    // A copy of the cached statuses of every device, by device id.
    virtual std::map<std::string, Core::DeviceStatus> GetDevicesStatus() const { return {}; }
    // Asks a device for all of its bookmarks; they come back as bookmark
    // events. Does nothing without a core.
    virtual void DeviceGetAllBookmark(const std::string& /*deviceId*/) {}

protected:
    using CoreCall = std::function<void(Core::ICoreService& core, const ResponseHandler& handler)>;
    // Stamps the login id into `request`, runs `call` against the core and
    // delivers its answer as Send describes.
    virtual void SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                             Reply reply) = 0;
};

} // namespace Corvane::Media
