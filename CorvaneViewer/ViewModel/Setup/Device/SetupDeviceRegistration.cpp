/*
 * Makes three view models creatable from QML. The engine constructs them itself, without
 * arguments, so this must run before QML importing the module is loaded.
 */
#include "SetupDeviceRegistration.h"

#include "ChannelListViewModel.h"
#include "DeviceListViewModel.h"
#include "DeviceWebPageAuthenticator.h"

#include <QtQml>

namespace Corvane::Viewer {

void RegisterSetupDeviceTypes()
{
    qmlRegisterType<DeviceListViewModel>("Corvane.Setup", 1, 0, "DeviceListViewModel");
    qmlRegisterType<ChannelListViewModel>("Corvane.Setup", 1, 0, "ChannelListViewModel");
    qmlRegisterType<DeviceWebPageAuthenticator>("Corvane.Setup", 1, 0, "DeviceWebPageAuthenticator");
}

} // namespace Corvane::Viewer
