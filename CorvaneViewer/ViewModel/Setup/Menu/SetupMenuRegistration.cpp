/*
 * Prepares the setup menu for QML; it has to run before QML that imports these types is loaded.
 */
#include "SetupMenuRegistration.h"

#include "SetupMainTreeFilterProxyModel.h"
#include "SetupMainTreeViewModel.h"
#include "SetupTreeNode.h"

#include <QMetaType>
#include <QtQml>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initSetupViewResources()
{
    // Resources in a static library are not registered by themselves, so this call does it
    // explicitly.
    Q_INIT_RESOURCE(corvane_setup_views);
}

namespace Corvane::Viewer {

void RegisterSetupMenuTypes()
{
    initSetupViewResources();
    qRegisterMetaType<SetupTreeNode*>("SetupTreeNode*");
    qmlRegisterType<SetupMainTreeViewModel>("Corvane.Setup", 1, 0, "TreeModel");
    qmlRegisterType<SetupMainTreeFilterProxyModel>("Corvane.Setup", 1, 0, "TreeProxyModel");
    qmlRegisterType<SetupTreeNode>("Corvane.Setup", 1, 0, "TreeElement");
}

} // namespace Corvane::Viewer
