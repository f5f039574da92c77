#include "RegistrationBackend.h"

#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>

#include <QPointer>

namespace Corvane::Viewer {

namespace {

QCoreServiceManager::Callback Deliver(RegistrationBackend::Reply reply)
{
    return [reply = std::move(reply)](const QCoreServiceReplyPtr& answer) {
        if (!reply)
            return;
        std::shared_ptr<ResponseBase> response = answer ? answer->response : nullptr;
        if (!response) {
            response = std::make_shared<ResponseBase>();
            response->errorCode = ErrorCode::NoResponse;
        }
        reply(response);
    };
}

} // namespace

RegistrationBackend RegistrationBackend::FromCoreServiceManager(QObject* receiver)
{
    return Make([] { return QCoreServiceManager::Instance(); }, receiver);
}

RegistrationBackend RegistrationBackend::FromBridge(QCoreServiceManager* bridge, QObject* receiver)
{
    QPointer<QCoreServiceManager> guarded(bridge);
    return Make([guarded] { return guarded.data(); }, receiver);
}

RegistrationBackend RegistrationBackend::Make(const std::function<QCoreServiceManager*()>& bridge, QObject* receiver)
{
    using Core::ICoreService;
    QPointer<QObject> guard(receiver);
    RegistrationBackend backend;
    backend.addDevice = [bridge, guard](const std::shared_ptr<Core::AddDeviceRequest>& request, Reply reply) {
        if (auto* manager = bridge())
            manager->RequestToCoreService(&ICoreService::AddDevice, guard.data(), request, Deliver(std::move(reply)));
    };
    backend.discover = [bridge, guard](bool ipv6, const std::shared_ptr<Core::DiscoverDevicesRequest>& request, Reply reply) {
        if (auto* manager = bridge())
            manager->RequestToCoreService(ipv6 ? &ICoreService::DiscoverIPv6Devices : &ICoreService::DiscoverDevices,
                                          guard.data(), request, Deliver(std::move(reply)));
    };
    backend.ipSetting = [bridge, guard](const std::shared_ptr<Core::IpSettingDeviceRequest>& request, Reply reply) {
        if (auto* manager = bridge())
            manager->RequestToCoreService(&ICoreService::IpSettingDevice, guard.data(), request,
                                          Deliver(std::move(reply)));
    };
    backend.initPassword = [bridge, guard](const std::shared_ptr<Core::InitDevicePasswordRequest>& request, Reply reply) {
        if (auto* manager = bridge())
            manager->RequestToCoreService(&ICoreService::InitDevicePassword, guard.data(), request,
                                          Deliver(std::move(reply)));
    };
    backend.isRegisteredAddress = [bridge](const std::string& host, int port) {
        auto* manager = bridge();
        auto db = manager ? manager->DB() : nullptr;
        return db && db->IsRegisteredAddress(host, port);
    };
    backend.isRegisteredMac = [bridge](const std::string& mac) {
        auto* manager = bridge();
        auto db = manager ? manager->DB() : nullptr;
        return db && db->IsRegisteredMac(mac);
    };
    backend.newUuid = [] { return QCoreServiceManager::newUuidStd(); };
    return backend;
}

} // namespace Corvane::Viewer
