#include "RegistrationQmlRegistration.h"

#include "AutoDiscoveryViewModel.h"
#include "ManualDiscoveryViewModel.h"

#include <QtQml>

// Q_INIT_RESOURCE must be called outside any namespace.
static void InitRegistrationResources()
{
    Q_INIT_RESOURCE(corvane_registration_views);
}

namespace Corvane::Viewer {

void RegisterRegistrationQml()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitRegistrationResources();
    qmlRegisterType<ManualDiscoveryViewModel>("Corvane.Setup", 1, 0, "ManualDiscoveryViewModel");
    qmlRegisterType<AutoDiscoveryViewModel>("Corvane.Setup", 1, 0, "AutoDiscoveryViewModel");
}

} // namespace Corvane::Viewer
