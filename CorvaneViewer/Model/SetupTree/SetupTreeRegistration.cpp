/*
 * Makes the setup tree models creatable from QML under fixed module names, versions and type
 * names; it has to run before an engine loads a document that imports them.
 */
#include "SetupTreeRegistration.h"

#include "DeviceAlarmInTreeSourceModel.h"
#include "DeviceAlarmOutTreeSourceModel.h"
#include "DeviceEmailTreeSourceModel.h"
#include "DeviceEventTreeSourceModel.h"
#include "DeviceFilterTreeSourceModel.h"
#include "DeviceListTreeSourceModel.h"
#include "DevicePhysicalTreeSourceModel.h"
#include "DeviceSelectionTreeSourceModel.h"
#include "UserLayoutTreeSourceModel.h"

#include <QtQml>

namespace Corvane::Viewer {

void RegisterSetupTreeTypes()
{
    // These five share one module, so a single "import Corvane.Tree 1.0" brings them all in.
    qmlRegisterType<DevicePhysicalTreeSourceModel>("Corvane.Tree", 1, 0, "DevicePhysicalTreeSourceModel");
    qmlRegisterType<DeviceAlarmInTreeSourceModel>("Corvane.Tree", 1, 0, "DeviceAlarmInTreeSourceModel");
    qmlRegisterType<DeviceAlarmOutTreeSourceModel>("Corvane.Tree", 1, 0, "DeviceAlarmOutTreeSourceModel");
    qmlRegisterType<DeviceEmailTreeSourceModel>("Corvane.Tree", 1, 0, "DeviceEmailTreeSourceModel");
    qmlRegisterType<DeviceEventTreeSourceModel>("Corvane.Tree", 1, 0, "DeviceEventTreeSourceModel");
    // From here on each type has a module of its own, named after it, which importing Corvane.Tree
    // does not bring in. QML documents refer to these strings, so renaming a C++ class must leave
    // them alone.
    qmlRegisterType<DeviceListTreeSourceModel>("Corvane.DeviceListTreeSourceModel", 1, 0,
                                               "DeviceListTreeSourceModel");
    qmlRegisterType<DeviceSelectionTreeSourceModel>("Corvane.DeviceSelectionTreeSourceModel", 1, 0,
                                                    "DeviceSelectionTreeSourceModel");
    qmlRegisterType<DeviceFilterTreeSourceModel>("Corvane.DeviceFilterTreeSourceModel", 1, 0,
                                                 "DeviceFilterTreeSourceModel");
    qmlRegisterType<UserLayoutTreeSourceModel>("Corvane.UserLayoutTreeSourceModel", 1, 0,
                                               "UserLayoutTreeSourceModel");
}

} // namespace Corvane::Viewer
