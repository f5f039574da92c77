#include "ViewerRegistration.h"

#include "LanguageResources.h"
#include "LanguageSetup.h"
#include "MultiWindowHandler.h"
#include "ProcessModel.h"
#include "WindowObjectRegistry.h"

#include "Define/DefineQmlRegistration.h"
#include "Export/ExportVideoProgressModel.h"
#include "Export/FileWriteManager.h"
#include "Player/MediaFrameworkRegistration.h"
#include "QCoreServiceManager.h"
#include "Settings/QLocalSettings.h"

#include "HealthMonitoringViewModel.h"
#include "InitialPasswordSettingViewModel.h"
#include "LayoutNavigationViewModel.h"
#include "LoginViewModel.h"
#include "MainViewModel.h"
#include "MenuViewModel.h"
#include "NotificationViewModel.h"
#include "PasswordStrengthChecker.h"
#include "ResourceUsageViewModel.h"
// The event and bookmark panels beside the video wall.
#include "BookmarkListViewModel.h"
#include "EventListViewModel.h"
#include "EventPanelRegistration.h"
#include "ResourceTreeRegistration.h"
#include "ResourceViewModel.h"
#include "SequenceAddViewModel.h"
#include "WebpageAddViewModel.h"
#include "ShellRegistration.h"
#include "Z4PasswordStrengthChecker.h"

#include <QtQml>

// A static library's resources are linked in only when named.
static void initWindowResources()
{
    Q_INIT_RESOURCE(corvane_window);
}

namespace Corvane::Viewer {

void registerViewerTypes()
{
    initWindowResources();
    initUtilityResources();
    initLanguageResources();
    CorvaneViewerDefine::RegisterDefineQmlTypesFirst();
    Media::registerMediaFrameworkTypes();
    CorvaneViewerDefine::RegisterDefineQmlTypesRest();
    QLocalSettings::registerSettingsTypes();
    qmlRegisterType<ProcessModel>("Corvane.Process", 1, 0, "ProcessModel");
    qRegisterMetaType<MultiWindowHandler*>("MultiWindowHandler*");
    RegisterShellQmlTypes();
    RegisterEventPanelQmlTypes();
    // The monitoring view's panels and menus (the trees' and the shortcut
    // box's models).
    registerResourceTreeTypes();
}

void registerShellWindowObjects()
{
    WindowObjectRegistry::registerShared(QStringLiteral("loginViewModel"), [] { return LoginViewModel::instance(); });
    WindowObjectRegistry::registerShared(QStringLiteral("initialPasswordSettingViewModel"),
                                         [] { return InitialPasswordSettingViewModel::instance(); });
    WindowObjectRegistry::registerShared(QStringLiteral("passwordStrengthChecker"),
                                         [] { return PasswordStrengthChecker::instance(); });
    WindowObjectRegistry::registerShared(QStringLiteral("z4PasswordStrengthChecker"),
                                         [] { return Z4PasswordStrengthChecker::instance(); });
    WindowObjectRegistry::registerShared(QStringLiteral("notificationViewModel"),
                                         [] { return NotificationViewModel::instance(); });
    // The rows of the export progress window, over the process's export jobs.
    WindowObjectRegistry::registerShared(QStringLiteral("exportVideoProgressModel"), []() -> QObject* {
        static auto* model = new Media::ExportVideoProgressModel(Media::FileWriteManager::instance());
        return model;
    });
    // The header's CPU and memory bars, over the process's resource monitor.
    WindowObjectRegistry::registerShared(QStringLiteral("resourceUsageViewModel"),
                                         [] { return ResourceUsageViewModel::instance(); });
    // The health-monitoring window's cards, over the process's bridge.
    WindowObjectRegistry::registerShared(QStringLiteral("healthMonitoringViewModel"),
                                         [] { return HealthMonitoringViewModel::instance(); });
    WindowObjectRegistry::registerShared(QStringLiteral("sequenceAddViewModel"),
                                         [] { return SequenceAddViewModel::instance(); });
    WindowObjectRegistry::registerShared(QStringLiteral("webpageAddViewModel"),
                                         [] { return WebpageAddViewModel::instance(); });
    WindowObjectRegistry::registerPerWindow(QStringLiteral("mainViewModel"), [](QObject*) -> QObject* {
        return new MainViewModel(QCoreServiceManager::Instance(), QStringLiteral(__DATE__));
    });
    WindowObjectRegistry::registerPerWindow(QStringLiteral("menuViewModel"),
                                            [](QObject*) -> QObject* { return new MenuViewModel; });
    WindowObjectRegistry::registerPerWindow(QStringLiteral("layoutNavigationViewModel"), [](QObject*) -> QObject* {
        return new LayoutNavigationViewModel(QCoreServiceManager::Instance());
    });
    WindowObjectRegistry::registerPerWindow(QStringLiteral("resourceViewModel"), [](QObject*) -> QObject* {
        return new ResourceViewModel(QCoreServiceManager::Instance());
    });
    // The event and bookmark panels: one alarm list for the whole program,
    // a bookmark list per window.
    WindowObjectRegistry::registerShared(QStringLiteral("eventListViewModel"),
                                         [] { return EventListViewModel::instance(); });
    WindowObjectRegistry::registerPerWindow(QStringLiteral("bookmarkListViewModel"), [](QObject*) -> QObject* {
        return new BookmarkListViewModel(QCoreServiceManager::Instance());
    });
}

} // namespace Corvane::Viewer
