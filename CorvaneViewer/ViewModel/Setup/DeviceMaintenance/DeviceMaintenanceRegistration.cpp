/*
 * Lets QML create DeviceConfigViewModel; must run before QML importing "Corvane.Setup" is loaded.
 */
#include "DeviceMaintenanceRegistration.h"

#include "DeviceConfigViewModel.h"

#include <QtQml>

namespace Corvane::Viewer {

void RegisterDeviceMaintenanceTypes()
{
    qmlRegisterType<DeviceConfigViewModel>("Corvane.Setup", 1, 0, "DeviceConfigViewModel");
}

} // namespace Corvane::Viewer
