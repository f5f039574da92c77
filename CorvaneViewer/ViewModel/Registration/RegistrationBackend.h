#pragma once

// What the registration screens ask of the core and of the object cache, as
// plain calls: the screens' view models take one of these, so their tests
// give a recording stand-in while the program gives the real road
// (QCoreServiceManager). Every reply comes back on the GUI thread.

#include <Requests/ServiceDeviceRequests.h>
#include <ResponseBase.h>

#include <functional>
#include <memory>
#include <string>

class QObject;
class QCoreServiceManager;

namespace Corvane::Viewer {

struct RegistrationBackend {
    using Reply = std::function<void(const std::shared_ptr<ResponseBase>&)>;

    std::function<void(const std::shared_ptr<Core::AddDeviceRequest>&, Reply)> addDevice;
    std::function<void(bool ipv6, const std::shared_ptr<Core::DiscoverDevicesRequest>&, Reply)> discover;
    std::function<void(const std::shared_ptr<Core::IpSettingDeviceRequest>&, Reply)> ipSetting;
    std::function<void(const std::shared_ptr<Core::InitDevicePasswordRequest>&, Reply)> initPassword;
    std::function<bool(const std::string& host, int port)> isRegisteredAddress;
    std::function<bool(const std::string& macAddress)> isRegisteredMac;
    std::function<std::string()> newUuid;

    // The road through the process-wide QCoreServiceManager; replies are
    // dropped when `receiver` is gone first.
    static RegistrationBackend FromCoreServiceManager(QObject* receiver);
    // The same road through a given bridge (tests that run their own core).
    static RegistrationBackend FromBridge(QCoreServiceManager* bridge, QObject* receiver);

private:
    static RegistrationBackend Make(const std::function<QCoreServiceManager*()>& bridge, QObject* receiver);
};

} // namespace Corvane::Viewer
