#pragma once

#include <CoreLink/IMediaCoreLink.h>

#include <QPointer>

#include <map>
#include <optional>
#include <string>

class QCoreServiceManager;

namespace Corvane::Viewer {

// The viewer's link from the media framework to the core: requests go
// through the Qt bridge (which stamps the login id and answers in the
// asking object's thread), events come from the bridge's signal, and the
// cache, rights and settings are the bridge's. When the bridge is gone the
// link sends nothing and knows no object.
class QCoreServiceMediaLink : public Media::IMediaCoreLink
{
public:
    explicit QCoreServiceMediaLink(QCoreServiceManager* bridge);
    ~QCoreServiceMediaLink() override;

    QMetaObject::Connection SubscribeEvents(QObject* receiver, EventHandler handler) override;
    bool FindDevice(const std::string& deviceId, Core::Device& out) const override;
    bool FindChannel(const std::string& deviceId, const std::string& channelId,
                     Core::DeviceChannel& out) const override;
    bool FindChannelStatus(const std::string& deviceId, const std::string& channelId,
                           Core::ChannelStatus& out) const override;
    UserPermission GetUserPermission() const override;
    void AddMediaResponseTime(int milliseconds) override;
    QPointer<QLocalSettings> Settings() const override;
    bool FindLayout(const std::string& layoutId, Core::Layout& out) const override;
    bool FindWebpage(const std::string& webpageId, Core::Webpage& out) const override;
    std::string GetLoginId() const override;
    bool IsLoginUserAdmin() const override;
    void AllResourcesInGroup(const std::string& groupId, std::set<std::string>& channels,
                             std::set<std::string>& webpages) const override;
    bool ItemName(int itemTypeId, const QString& itemId, const QString& subId, QString& name) const override;
    bool FindDeviceStatus(const std::string& deviceId, Core::DeviceStatus& out) const override;
    std::optional<std::map<std::string, int>> SignatureVerifyResults() const override;
    bool FindBookmark(const std::string& bookmarkId, Device::DeviceBookmark& out) const override;
    std::map<std::string, Device::DeviceBookmark> GetBookmarks() const override;
    std::map<std::string, Core::DeviceStatus> GetDevicesStatus() const override;
    void DeviceGetAllBookmark(const std::string& deviceId) override;

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                     Reply reply) override;

private:
    QPointer<QCoreServiceManager> m_bridge;
};

} // namespace Corvane::Viewer
