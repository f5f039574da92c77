#include "MultiWindow.h"

#include "MultiWindowHandler.h"
#include "WindowActions.h"
#include "WindowObjectRegistry.h"

#include "AudioInputManager.h"
#include "AudioOutputManager.h"
#include "DecoderManager/DecoderManager.h"
#include "Locale/LanguageManager.h"
#include "Locale/QLocaleManager.h"
#include "Utility/FilePathConveter.h"
#include "Utility/LogoManager.h"
#include "Utility/VersionManager.h"

#include "QCoreServiceDatabase.h"
#include "QCoreServiceManager.h"

#include "LayoutNavigationViewModel.h"
#include "MainViewModel.h"
#include "WebpageAddViewModel.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QMetaMethod>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>

namespace Corvane::Viewer {

namespace {

// Whether `object` declares a method (signal, slot or invokable) of that name.
bool hasMethod(const QObject* object, const char* name)
{
    if (!object)
        return false;
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name)
            return true;
    }
    return false;
}

void call(QObject* object, const char* name)
{
    if (hasMethod(object, name))
        QMetaObject::invokeMethod(object, name, Qt::DirectConnection);
}

} // namespace

MultiWindow::MultiWindow(const QString& windowId, MultiWindowHandler* handler, int viewerMode, QObject* parent)
    : QObject(parent)
{
    // 1. The window's own view models.
    m_engine = new QQmlApplicationEngine;
    m_mainViewModel = WindowObjectRegistry::createForWindow(QStringLiteral("mainViewModel"), this);
    m_menuViewModel = WindowObjectRegistry::createForWindow(QStringLiteral("menuViewModel"), this);
    m_resourceViewModel = WindowObjectRegistry::createForWindow(QStringLiteral("resourceViewModel"), this);
    m_bookmarkListViewModel = WindowObjectRegistry::createForWindow(QStringLiteral("bookmarkListViewModel"), this);
    m_layoutNavigationViewModel =
        WindowObjectRegistry::createForWindow(QStringLiteral("layoutNavigationViewModel"), this);

    // The window's actions act on its own tabs and on the shared windows.
    m_actions = new WindowActions(this);
    m_actions->setNavigation(qobject_cast<LayoutNavigationViewModel*>(m_layoutNavigationViewModel));
    m_actions->setWebpageEditor(
        qobject_cast<WebpageAddViewModel*>(WindowObjectRegistry::shared(QStringLiteral("webpageAddViewModel"))));
    connectActions(handler);

    // 2. Mode and build date.
    if (m_mainViewModel)
        m_mainViewModel->setProperty("viewerMode", viewerMode);

    // 3. The shared login and first-run view models ask every window.
    for (const char* name : {"loginViewModel", "initialPasswordSettingViewModel"}) {
        if (QObject* model = WindowObjectRegistry::shared(QString::fromLatin1(name))) {
            if (hasMethod(model, "SendRequest"))
                connect(model, SIGNAL(SendRequest(CorvaneViewerDefine::ViewerRequestSharedPtr)), this,
                        SLOT(Request(CorvaneViewerDefine::ViewerRequestSharedPtr)));
        }
    }

    // 4. The manager's login state.
    SetLoginStatus(handler && handler->isLoggedIn());

    // 5. and 6. Context properties, in the order the documents expect.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    publish("gAudioManager", Media::AudioOutputManager::instance());
    publish("gAudioInputManager", Media::AudioInputManager::instance());
    publish("gControllerManager", WindowObjectRegistry::shared(QStringLiteral("gControllerManager")));
    publish("passwordStrengthChecker", WindowObjectRegistry::shared(QStringLiteral("passwordStrengthChecker")));
    publish("z4PasswordStrengthChecker", WindowObjectRegistry::shared(QStringLiteral("z4PasswordStrengthChecker")));
    publish("filePathConveter", FilePathConveter::instance());
    publish("localSettingViewModel", WindowObjectRegistry::shared(QStringLiteral("localSettingViewModel")));
    publish("exportVideoProgressModel", WindowObjectRegistry::shared(QStringLiteral("exportVideoProgressModel")));
    publish("notificationViewModel", WindowObjectRegistry::shared(QStringLiteral("notificationViewModel")));
    publish("languageManager", LanguageManager::getInstance());
    publish("localeManager", QLocaleManager::getInstance());
    publish("versionManager", VersionManager::Instance());
    connect(LanguageManager::getInstance(), &LanguageManager::languageChanged, this, &MultiWindow::ApplyLanguage);
    publish("windowHandler", handler);
    m_engine->rootContext()->setContextProperty(QStringLiteral("windowGuid"), windowId);
    publish("initialPasswordSettingViewModel",
            WindowObjectRegistry::shared(QStringLiteral("initialPasswordSettingViewModel")));
    publish("mainViewModel", m_mainViewModel);
    publish("menuViewModel", m_menuViewModel);
    publish("loginViewModel", WindowObjectRegistry::shared(QStringLiteral("loginViewModel")));
    publish("resourceViewModel", m_resourceViewModel);
    publish("sequenceAddViewModel", WindowObjectRegistry::shared(QStringLiteral("sequenceAddViewModel")));
    publish("webpageAddViewModel", WindowObjectRegistry::shared(QStringLiteral("webpageAddViewModel")));
    publish("eventListViewModel", WindowObjectRegistry::shared(QStringLiteral("eventListViewModel")));
    publish("bookmarkListViewModel", m_bookmarkListViewModel);
    publish("layoutNavigationViewModel", m_layoutNavigationViewModel);
    publish("manualDiscoveryViewModel", WindowObjectRegistry::shared(QStringLiteral("manualDiscoveryViewModel")));
    publish("autoDiscoveryViewModel", WindowObjectRegistry::shared(QStringLiteral("autoDiscoveryViewModel")));
    publish("systemMaintenanceViewModel",
            WindowObjectRegistry::shared(QStringLiteral("systemMaintenanceViewModel")));
    publish("userGroupModel", WindowObjectRegistry::shared(QStringLiteral("userGroupModel")));
    publish("decoderManager", Media::DecoderManager::instance());
    publish("resourceUsageViewModel", WindowObjectRegistry::shared(QStringLiteral("resourceUsageViewModel")));
    publish("logoManager", LogoManager::instance());
    publish("shortcutBoxListModel", WindowObjectRegistry::shared(QStringLiteral("shortcutBoxListModel")));
    publish("windowService", this);
    publish("windowActions", m_actions);

    // 7. The frame rates the header reports.
    if (hasMethod(m_mainViewModel, "updateTotalFps"))
        connect(m_mainViewModel, SIGNAL(updateTotalFps(float, float)), this, SIGNAL(updateTotalFps(float, float)));

    // 8. The document; its root exists when the constructor returns.
    m_engine->load(QUrl(QString::fromLatin1(RootDocument)));
}

MultiWindow::~MultiWindow()
{
    qDebug() << "~MultiWindow()";
    // The document goes before the models it binds to, the engine last.
    const QList<QObject*> roots = m_engine->rootObjects();
    for (QObject* root : roots)
        delete root;
    delete m_layoutNavigationViewModel.data();
    delete m_bookmarkListViewModel.data();
    delete m_resourceViewModel.data();
    delete m_menuViewModel.data();
    delete m_mainViewModel.data();
    delete m_engine;
}

void MultiWindow::connectActions(MultiWindowHandler* handler)
{
    // The shared windows' requests leave as the window's own (the window
    // manager listens to those); new windows go to the manager directly.
    const WindowActions* a = m_actions;
    connect(a, &WindowActions::setupMainView_SetSetupVisible, this, &MultiWindow::setupMainView_SetSetupVisible);
    connect(a, &WindowActions::setupMainView_GotoHome, this, &MultiWindow::setupMainView_GotoHome);
    connect(a, &WindowActions::setupMainView_GotoSetup, this, &MultiWindow::setupMainView_GotoSetup);
    connect(a, &WindowActions::setupMainView_SelectDeviceList, this, &MultiWindow::setupMainView_SelectDeviceList);
    connect(a, &WindowActions::setupMainView_SelectDeviceListChannel, this,
            &MultiWindow::setupMainView_SelectDeviceListChannel);
    connect(a, &WindowActions::setupMainView_SetEventLogChannelFilter, this,
            &MultiWindow::setupMainView_SetEventLogChannelFilter);
    connect(a, &WindowActions::setupMainView_SearchEventLog, this, &MultiWindow::setupMainView_SearchEventLog);
    connect(a, &WindowActions::setupMainView_SelectAddDevice, this, &MultiWindow::setupMainView_SelectAddDevice);
    connect(a, &WindowActions::openP2pView, this, &MultiWindow::openP2pView);
    connect(a, &WindowActions::eventSearchView_SetVisible, this, &MultiWindow::eventSearchView_SetVisible);
    connect(a, &WindowActions::eventSearchView_SetSearchMenu, this, &MultiWindow::eventSearchView_SetSearchMenu);
    connect(a, &WindowActions::eventSearchView_ResetFilter, this, &MultiWindow::eventSearchView_ResetFilter);
    connect(a, &WindowActions::eventSearchView_SetChannelFilter, this, &MultiWindow::eventSearchView_SetChannelFilter);
    connect(a, &WindowActions::eventSearchView_SetDateFilter, this, &MultiWindow::eventSearchView_SetDateFilter);
    connect(a, &WindowActions::eventSearchView_SearchByFilter, this, &MultiWindow::eventSearchView_SearchByFilter);
    connect(a, &WindowActions::eventSearchPopupOpenShortcutClicked, this,
            &MultiWindow::eventSearchPopupOpenShortcutClicked);
    connect(a, &WindowActions::healthMonitoringView_SetVisible, this, &MultiWindow::healthMonitoringView_SetVisible);
    connect(a, &WindowActions::maskingView_Open, this, &MultiWindow::maskingView_Open);
    connect(a, &WindowActions::webPageAddView_Open, this, &MultiWindow::webPageAddView_Open);
    connect(a, &WindowActions::addNewSequence, this, &MultiWindow::addNewSequence);
    connect(a, &WindowActions::editSequenceRequested, this, &MultiWindow::editSequence);
    connect(a, &WindowActions::sequenceNeedsLayout, this, &MultiWindow::openSequenceAddCancelDialog);
    if (!handler)
        return;
    connect(a, &WindowActions::newWindowRequested, handler, [handler] { handler->initializeNewWindow(false); });
    connect(a, &WindowActions::newWindowWithGridItems, handler, &MultiWindowHandler::initializeNewWindowWithGridItems);
    connect(a, &WindowActions::newWindowWithLayouts, handler, &MultiWindowHandler::initializeNewWindowWithLayouts);
    connect(a, &WindowActions::newWindowWithSequence, handler, &MultiWindowHandler::initializeNewWindowWithSequence);
    connect(a, &WindowActions::newWindowWithItems, handler, &MultiWindowHandler::initializeNewWindowWithItems);
    connect(a, &WindowActions::newWindowWithMedia, handler, &MultiWindowHandler::initializeNewWindowWithMediaOpen);
}

void MultiWindow::publish(const char* name, QObject* object)
{
    m_engine->rootContext()->setContextProperty(QString::fromLatin1(name), object);
}

QObject* MultiWindow::rootWindow() const
{
    const QList<QObject*> roots = m_engine->rootObjects();
    return roots.isEmpty() ? nullptr : roots.first();
}

void MultiWindow::emitMainViewModel(const char* signal)
{
    call(m_mainViewModel, signal);
}

void MultiWindow::layoutOpen(const QStringList& layoutIds)
{
    qDebug() << "[MultiWindow] layoutOpen" << layoutIds;
    call(m_layoutNavigationViewModel, "closeAll");
    for (const QString& id : layoutIds)
        layoutOpen(id);
    if (tabCount() == 0)
        call(m_layoutNavigationViewModel, "makeNewTab");
}

void MultiWindow::layoutOpen(const QString& layoutId)
{
    // The window's layout navigation loads the stored layout into its
    // layout model and opens it in a tab; a layout the object cache does not
    // hold is skipped.
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    const QPointer<QCoreServiceDatabase> cache = bridge ? bridge->DB() : nullptr;
    Core::Layout layout;
    if (!cache || !m_layoutNavigationViewModel || !cache->FindLayout(layoutId.toStdString(), layout)) {
        qDebug() << "[MultiWindow] layoutOpen layoutTreeItemInfo == nullptr" << layoutId;
        return;
    }
    qDebug() << "[MultiWindow] layoutOpen signal" << layoutId;
    if (hasMethod(m_layoutNavigationViewModel, "loadFromCoreService"))
        QMetaObject::invokeMethod(m_layoutNavigationViewModel, "loadFromCoreService", Qt::DirectConnection,
                                  Q_ARG(QString, layoutId));
    QObject* layoutViewModel = m_layoutNavigationViewModel->property("layoutViewModel").value<QObject*>();
    const QMetaObject* meta = m_layoutNavigationViewModel->metaObject();
    const QString name = QString::fromStdString(layout.name);
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != "layoutOpen" || method.parameterCount() != 3)
            continue;
        method.invoke(m_layoutNavigationViewModel, Qt::DirectConnection, Q_ARG(QString, layoutId),
                      Q_ARG(QString, name),
                      QGenericArgument(method.parameterTypes().at(2).constData(), &layoutViewModel));
    }
}

int MultiWindow::tabCount() const
{
    if (!m_layoutNavigationViewModel)
        return 0;
    const auto* tabs = m_layoutNavigationViewModel->property("layoutTabModel").value<QAbstractItemModel*>();
    return tabs ? tabs->rowCount() : 0;
}

void MultiWindow::mediaOpen(int type, const QString& itemId, const QString& channelNumber)
{
    qDebug() << "[MultiWindow] mediaOpen" << type << itemId << channelNumber;
    if (hasMethod(m_layoutNavigationViewModel, "mediaOpen"))
        QMetaObject::invokeMethod(m_layoutNavigationViewModel, "mediaOpen", Qt::DirectConnection, Q_ARG(int, type),
                                  Q_ARG(QString, itemId), Q_ARG(QString, channelNumber));
}

void MultiWindow::mediaOpen(Corvane::Media::DragItemListModel* dragItemListModel)
{
    qDebug() << "[MultiWindow] mediaOpen DragItemListModel";
    if (!m_layoutNavigationViewModel || !hasMethod(m_layoutNavigationViewModel, "listMediaOpen"))
        return;
    const QMetaObject* meta = m_layoutNavigationViewModel->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == "listMediaOpen" && method.parameterCount() == 1)
            method.invoke(m_layoutNavigationViewModel, Qt::DirectConnection,
                          QGenericArgument(method.parameterTypes().first().constData(), &dragItemListModel));
    }
}

void MultiWindow::mediaOpen(const QVariantList& items)
{
    qDebug() << "[MultiWindow] mediaOpen QVariantList" << items;
    if (hasMethod(m_layoutNavigationViewModel, "gridItemsMediaOpen"))
        QMetaObject::invokeMethod(m_layoutNavigationViewModel, "gridItemsMediaOpen", Qt::DirectConnection,
                                  Q_ARG(QVariantList, items));
}

void MultiWindow::sequenceOpen(const QString& sequenceId, const QString& sequenceName)
{
    qDebug() << "[MultiWindow] sequenceOpen" << sequenceId << sequenceName;
    call(m_layoutNavigationViewModel, "closeAll");
    if (hasMethod(m_layoutNavigationViewModel, "sequenceOpen"))
        QMetaObject::invokeMethod(m_layoutNavigationViewModel, "sequenceOpen", Qt::DirectConnection,
                                  Q_ARG(QString, sequenceId), Q_ARG(QString, sequenceName));
    if (tabCount() == 0)
        call(m_layoutNavigationViewModel, "makeNewTab");
}

void MultiWindow::clearWindow()
{
    call(m_layoutNavigationViewModel, "closeAll");
    if (m_resourceViewModel) {
        qDebug() << "ResourceViewModel::clear()";
        call(m_resourceViewModel, "clear");
    }
    call(m_bookmarkListViewModel, "clear");
}

void MultiWindow::reloadTrees()
{
    // The resource tree, the layout tree and the group list together.
    call(m_resourceViewModel, "initializeTree");
    call(m_bookmarkListViewModel, "loadAllBookmarks");
}

QStringList MultiWindow::refreshScreen()
{
    emitMainViewModel("refreshScreen");
    // The document answers at once with setScreen.
    if (auto* main = qobject_cast<MainViewModel*>(m_mainViewModel))
        return main->screens();
    return {};
}

QStringList MultiWindow::getLayoutList() const
{
    if (auto* navigation = qobject_cast<LayoutNavigationViewModel*>(m_layoutNavigationViewModel))
        return navigation->getLayoutTabList();
    return {};
}

QString MultiWindow::windowPosition() const
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (auto* main = qobject_cast<MainViewModel*>(m_mainViewModel)) {
        x = main->x();
        y = main->y();
        width = main->width();
        height = main->height();
    }
    const int mode = m_mainViewModel ? m_mainViewModel->property("viewerMode").toInt() : 0;
    return QStringLiteral("%1:%2:%3:%4:%5").arg(x).arg(y).arg(mode).arg(width).arg(height);
}

void MultiWindow::Request(CorvaneViewerDefine::ViewerRequestSharedPtr request)
{
    qDebug() << "MultiWindow::Request()";
    if (!request)
        return;
    const int type = static_cast<int>(request->type());
    if (type >= 0 && type <= 3)
        emit RequestToAllWindows(request);
}

void MultiWindow::SetLoginStatus(bool status)
{
    // Both models emit on every write, also of the same value.
    if (m_mainViewModel)
        m_mainViewModel->setProperty("LoginStatus", status);
    if (m_menuViewModel)
        m_menuViewModel->setProperty("LoginStatus", status);
}

void MultiWindow::ApplyLanguage()
{
    m_engine->retranslate();
}

} // namespace Corvane::Viewer
