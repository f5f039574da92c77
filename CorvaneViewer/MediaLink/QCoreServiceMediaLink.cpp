#include "QCoreServiceMediaLink.h"

#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>
#include <SignatureVerifier/SignatureVerifier.h>

#include <utility>

namespace Corvane::Viewer {

QCoreServiceMediaLink::QCoreServiceMediaLink(QCoreServiceManager* bridge)
    : m_bridge(bridge)
{
}

QCoreServiceMediaLink::~QCoreServiceMediaLink() = default;

void QCoreServiceMediaLink::SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                                        Reply reply)
{
    if (!m_bridge)
        return;
    QCoreServiceManager::Callback callback;
    if (reply) {
        callback = [reply = std::move(reply)](const QCoreServiceReplyPtr& answer) {
            reply(answer ? answer->response : nullptr);
        };
    }
    m_bridge->RequestToCoreServiceBy(call, receiver, request, std::move(callback));
}

QMetaObject::Connection QCoreServiceMediaLink::SubscribeEvents(QObject* receiver, EventHandler handler)
{
    if (!m_bridge || !receiver || !handler)
        return {};
    // The bridge announces events on its (the GUI) thread, where the media
    // objects live; the receiver is the context, so the connection ends
    // when it is destroyed.
    return QObject::connect(m_bridge.data(), &QCoreServiceManager::coreServiceEventTriggered, receiver,
                            [handler = std::move(handler)](const QCoreServiceEventPtr& event) {
                                if (event && event->eventData)
                                    handler(event->eventData);
                            });
}

bool QCoreServiceMediaLink::FindDevice(const std::string& deviceId, Core::Device& out) const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache && cache->FindDevice(deviceId, out);
}

bool QCoreServiceMediaLink::FindChannel(const std::string& deviceId, const std::string& channelId,
                                        Core::DeviceChannel& out) const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache && cache->FindChannel(deviceId, channelId, out);
}

bool QCoreServiceMediaLink::FindChannelStatus(const std::string& deviceId, const std::string& channelId,
                                              Core::ChannelStatus& out) const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache && cache->FindChannelStatus(deviceId, channelId, out);
}

UserPermission QCoreServiceMediaLink::GetUserPermission() const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache ? cache->GetUserPermission() : UserPermission{};
}

void QCoreServiceMediaLink::AddMediaResponseTime(int milliseconds)
{
    if (const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr)
        cache->AddMediaResponseTime(milliseconds);
}

QPointer<QLocalSettings> QCoreServiceMediaLink::Settings() const
{
    return m_bridge ? m_bridge->Settings() : nullptr;
}

bool QCoreServiceMediaLink::FindLayout(const std::string& layoutId, Core::Layout& out) const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache && cache->FindLayout(layoutId, out);
}

bool QCoreServiceMediaLink::FindWebpage(const std::string& webpageId, Core::Webpage& out) const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache && cache->FindWebpage(webpageId, out);
}

std::string QCoreServiceMediaLink::GetLoginId() const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache ? cache->GetLoginUser().loginID : std::string();
}

bool QCoreServiceMediaLink::IsLoginUserAdmin() const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache && cache->GetLoginUserRole().isAdminGroup;
}

void QCoreServiceMediaLink::AllResourcesInGroup(const std::string& groupId, std::set<std::string>& channels,
                                                std::set<std::string>& webpages) const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    if (!cache)
        return;
    GroupResources found;
    cache->AllResourcesInGroup(QString::fromStdString(groupId), found);
    channels.insert(found.channels.begin(), found.channels.end());
    webpages.insert(found.webpages.begin(), found.webpages.end());
}

bool QCoreServiceMediaLink::ItemName(int itemTypeId, const QString& itemId, const QString& subId,
                                     QString& name) const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache && cache->ItemName(itemTypeId, itemId, subId, name);
}

bool QCoreServiceMediaLink::FindDeviceStatus(const std::string& deviceId, Core::DeviceStatus& out) const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache && cache->FindDeviceStatus(deviceId, out);
}

std::optional<std::map<std::string, int>> QCoreServiceMediaLink::SignatureVerifyResults() const
{
    if (!m_bridge || !m_bridge->Verifier())
        return std::nullopt;
    std::map<std::string, int> results;
    const auto stored = m_bridge->Verifier()->results();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        results.emplace(it.key().toStdString(), it.value());
    return results;
}

bool QCoreServiceMediaLink::FindBookmark(const std::string& bookmarkId, Device::DeviceBookmark& out) const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache && cache->FindBookmark(bookmarkId, out);
}

std::map<std::string, Device::DeviceBookmark> QCoreServiceMediaLink::GetBookmarks() const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache ? cache->GetBookmarks() : std::map<std::string, Device::DeviceBookmark>();
}

std::map<std::string, Core::DeviceStatus> QCoreServiceMediaLink::GetDevicesStatus() const
{
    const QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
    return cache ? cache->GetDevicesStatus() : std::map<std::string, Core::DeviceStatus>();
}

void QCoreServiceMediaLink::DeviceGetAllBookmark(const std::string& deviceId)
{
    if (m_bridge)
        m_bridge->deviceGetAllBookmark(deviceId);
}

} // namespace Corvane::Viewer
