#include "SetupMenuRegistration.h"

#include "SetupMainTreeFilterProxyModel.h"
#include "SetupMainTreeViewModel.h"
#include "SetupTreeNode.h"

#include <QMetaType>
#include <QtQml>

namespace Corvane::Viewer {

void RegisterSetupMenuTypes()
{
    qRegisterMetaType<SetupTreeNode*>("SetupTreeNode*");
    qmlRegisterType<SetupMainTreeViewModel>("Corvane.Setup", 1, 0, "TreeModel");
    qmlRegisterType<SetupMainTreeFilterProxyModel>("Corvane.Setup", 1, 0, "TreeProxyModel");
    qmlRegisterType<SetupTreeNode>("Corvane.Setup", 1, 0, "TreeElement");
}

} // namespace Corvane::Viewer
