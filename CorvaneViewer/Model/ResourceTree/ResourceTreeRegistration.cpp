#include "ResourceTreeRegistration.h"

#include "BaseTreeItemInfo.h"
#include "DeviceListModel.h"
#include "DeviceTreeItemInfo.h"
#include "ImageItem.h"
#include "ShortcutBoxListModel.h"
#include "ShortcutBoxModel.h"
#include "TreeMenuModel.h"
#include "MenuRegistration.h"
#include "TreeProxyModel.h"
#include "TreeSortSetting.h"
#include "UserGroupModel.h"

#include <RegisterMediaLayoutTypes.h>

#include <QtQml>
#include <QQmlEngine>

void registerResourceTreeTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Q_INIT_RESOURCE(resource_panel);
    // The panel's drags carry the layouts' drag item list.
    Corvane::Media::RegisterMediaLayoutTypes();
    qRegisterMetaType<BaseTreeItemInfo*>("BaseTreeItemInfo*");
    qmlRegisterType<TreeProxyModel>("Corvane.ResourceTreeProxyModel", 1, 0, "ResourceTreeProxyModel");
    qmlRegisterType<DeviceListModel>("Corvane.DeviceListModel", 1, 0, "DeviceListModel");
    qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");
    qmlRegisterType<ShortcutBoxListModel>("Corvane.Shortcut", 1, 0, "ShortcutBoxListModel");
    // The trees' menus (TreeMenus) and what draws them.
    Corvane::Media::RegisterMenuTypes();
    qmlRegisterType<Corvane::Viewer::TreeMenuModel>("Corvane.ViewerMenus", 1, 0, "TreeMenuModel");
    qmlRegisterType<Corvane::Viewer::ShortcutBoxModel>("Corvane.ViewerMenus", 1, 0, "ShortcutBoxModel");
    qmlRegisterUncreatableType<BaseTreeItemInfo>("Corvane.ResourceTree", 1, 0, "BaseTreeItemInfo",
                                                 QStringLiteral("tree payloads come from the tree models"));
    qmlRegisterUncreatableType<DeviceTreeItemInfo>("Corvane.ResourceTree", 1, 0, "DeviceTreeItemInfo",
                                                   QStringLiteral("tree payloads come from the tree models"));
    // Every window has an engine of its own, and all of them share the one
    // setting (a singleton instance would be handed to the first engine only).
    qmlRegisterSingletonType<TreeSortSetting>("Corvane.ResourceTree", 1, 0, "TreeSortSetting",
                                              [](QQmlEngine*, QJSEngine*) -> QObject* {
                                                  TreeSortSetting* setting = TreeSortSetting::instance();
                                                  QQmlEngine::setObjectOwnership(setting, QQmlEngine::CppOwnership);
                                                  return setting;
                                              });
    qmlRegisterUncreatableType<UserGroupModel>("Corvane.ResourceTree", 1, 0, "UserGroupModel",
                                               QStringLiteral("published by the window as userGroupModel"));
}
