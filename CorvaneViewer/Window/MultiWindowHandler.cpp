#include "MultiWindowHandler.h"

#include "HealthMonitoringParentWindow.h"
#include "MaskingParentWindow.h"
#include "MultiWindow.h"
#include "PopupParentWindow.h"
#include "SearchParentWindow.h"
#include "SetupParentWindow.h"
#include "WindowObjectRegistry.h"

#include "Log.h"
#include "NotificationViewModel.h"
#include "QCoreServiceDatabase.h"
#include "QCoreServiceManager.h"
#include "RestartHelper.h"
#include "Settings/QLocalSettings.h"

#include <Events/CoreServiceEvents.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QUuid>
#include <QWindow>

#include <spdlog/spdlog.h>

using Corvane::LogTag::None;

namespace Corvane::Viewer {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::shared_ptr<spdlog::logger> performLogger()
{
    std::shared_ptr<spdlog::logger> logger = spdlog::get("perform");
    return logger ? logger : spdlog::default_logger();
}

QPointer<QLocalSettings> localSettings()
{
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    return bridge ? bridge->Settings() : nullptr;
}

// The set-up window, the device registration windows and the DDNS/P2P
// registration change how the installation is set up: administrators only,
// whichever window, menu or shortcut asks (the core refuses their requests
// to anyone else too).
bool setupAllowed(const char* entry)
{
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    const bool allowed = bridge && bridge->DB() && bridge->DB()->IsLoginUserAdministrator();
    if (!allowed)
        CLOG_WARN(None, "MultiWindowHandler::{}() refused: the set-up is for administrators", entry);
    return allowed;
}

} // namespace

MultiWindowHandler::MultiWindowHandler(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<CorvaneViewerDefine::ViewerRequestSharedPtr>("CorvaneViewerDefine::ViewerRequestSharedPtr");
    qRegisterMetaType<QCoreServiceEventPtr>("QCoreServiceEventPtr");
    if (QCoreServiceManager* bridge = QCoreServiceManager::Instance())
        connect(bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &MultiWindowHandler::coreServiceEventTriggered);
    if (QObject* maintenance = WindowObjectRegistry::shared(QStringLiteral("systemMaintenanceViewModel")))
        connect(maintenance, SIGNAL(exitProgram(bool)), this, SLOT(exitProgram(bool)));
    m_popup = new PopupParentWindow(this);
    m_statisticsClient.setLogHook(
        [](const QString& text) { CLOG_INFO(None, "[STATISTICS] {}", text.toStdString()); });
}

MultiWindowHandler::~MultiWindowHandler()
{
    delete m_popup;
}

void MultiWindowHandler::setIsSettingsOpened(bool opened)
{
    m_isSettingsOpened = opened;
    emit isSettingsOpenedChanged(opened);
}

MultiWindow* MultiWindowHandler::openWindow(const char* slotName, bool isFirst, bool reload)
{
    const QString key = QUuid::createUuid().toString();
    qDebug().noquote() << QStringLiteral("[MultiWindowHandler] %1()--1-- ").arg(QLatin1String(slotName)) + key
                       << isFirst;
    auto* window = new MultiWindow(key, this, 0);
    m_windows.insert(key, window);
    m_windowsKeyList.append(key);
    if (reload)
        window->reloadTrees();
    if (qstrcmp(slotName, "initializeNewWindow") == 0) {
        m_fpsTimer.setInterval(FpsIntervalMs);
        m_fpsTimer.start();
    }
    connect(window, &MultiWindow::RequestToAllWindows, this, &MultiWindowHandler::Request);
    connect(this, &MultiWindowHandler::SetLogin, window, &MultiWindow::SetLoginStatus);
    connect(window, &MultiWindow::setupMainView_SetSetupVisible, this,
            &MultiWindowHandler::setupMainView_SetSetupVisible);
    connect(window, &MultiWindow::setupMainView_GotoHome, this, &MultiWindowHandler::setupMainView_GotoHome);
    connect(window, &MultiWindow::setupMainView_GotoSetup, this, &MultiWindowHandler::setupMainView_GotoSetup);
    connect(window, &MultiWindow::setupMainView_SelectDeviceList, this,
            &MultiWindowHandler::setupMainView_SelectDeviceList);
    connect(window, &MultiWindow::setupMainView_SelectDeviceListChannel, this,
            &MultiWindowHandler::setupMainView_SelectDeviceListChannel);
    connect(window, &MultiWindow::setupMainView_SetEventLogChannelFilter, this,
            &MultiWindowHandler::setupMainView_SetEventLogChannelFilter);
    connect(window, &MultiWindow::setupMainView_SearchEventLog, this,
            &MultiWindowHandler::setupMainView_SearchEventLog);
    connect(window, &MultiWindow::setupMainView_SelectAddDevice, this,
            &MultiWindowHandler::setupMainView_SelectAddDevice);
    connect(window, &MultiWindow::eventSearchView_SetVisible, this, &MultiWindowHandler::eventSearchView_SetVisible);
    connect(window, &MultiWindow::eventSearchView_SetSearchMenu, this,
            &MultiWindowHandler::eventSearchView_SetSearchMenu);
    connect(window, &MultiWindow::eventSearchView_ResetFilter, this, &MultiWindowHandler::eventSearchView_ResetFilter);
    connect(window, &MultiWindow::eventSearchView_SetChannelFilter, this,
            &MultiWindowHandler::eventSearchView_SetChannelFilter);
    connect(window, &MultiWindow::eventSearchView_SetDateFilter, this,
            &MultiWindowHandler::eventSearchView_SetDateFilter);
    connect(window, &MultiWindow::eventSearchView_SearchByFilter, this,
            &MultiWindowHandler::eventSearchView_SearchByFilter);
    connect(window, &MultiWindow::eventSearchPopupOpenShortcutClicked, this,
            &MultiWindowHandler::eventSearchPopupOpenShortcutClicked);
    connect(window, &MultiWindow::healthMonitoringView_SetVisible, this,
            &MultiWindowHandler::healthMonitoringView_SetVisible);
    connect(window, &MultiWindow::maskingView_Open, this, &MultiWindowHandler::maskingView_Open);
    connect(window, &MultiWindow::maskingView_Close, this, &MultiWindowHandler::maskingView_Close);
    connect(window, &MultiWindow::updateTotalFps, this, &MultiWindowHandler::updateTotalFps);
    connect(window, &MultiWindow::addNewSequence, m_popup, &PopupParentWindow::addNewSequence);
    connect(window, &MultiWindow::editSequence, m_popup, &PopupParentWindow::editSequence);
    connect(window, &MultiWindow::openSequenceAddCancelDialog, m_popup, &PopupParentWindow::openSequenceAddCancelDialog);
    connect(window, &MultiWindow::openInitializeDeviceCredentialView, this, [this] {
        if (setupAllowed("openInitializeDeviceCredentialView"))
            emit m_popup->openInitializeDeviceCredentialView();
    });
    connect(window, &MultiWindow::openP2pView, this, [this] {
        if (setupAllowed("openP2pView"))
            emit m_popup->openP2pView();
    });
    connect(window, &MultiWindow::webPageAddView_Open, m_popup, &PopupParentWindow::webPageAddView_Open);
    connect(window, &MultiWindow::exportProgressView_Open, m_popup, &PopupParentWindow::exportProgressView_Open);
    connect(window, &MultiWindow::exportProgressView_ForceClose, m_popup,
            &PopupParentWindow::exportProgressView_ForceClose);
    connect(&m_fpsTimer, &QTimer::timeout, this, &MultiWindowHandler::logFps, Qt::UniqueConnection);
    return window;
}

void MultiWindowHandler::finishOpening(const char* slotName, const QString& key)
{
    qDebug().noquote() << QStringLiteral("[MultiWindowHandler] %1()--2-- ").arg(QLatin1String(slotName)) + key
                       << ", count:" << m_windowsKeyList.size() << ", Windows:" << m_windowsKeyList;
}

void MultiWindowHandler::initializeNewWindow(bool isFirst)
{
    MultiWindow* window = openWindow("initializeNewWindow", isFirst, !isFirst);
    finishOpening("initializeNewWindow", m_windows.key(window));
}

void MultiWindowHandler::initializeNewWindowWithMediaOpen(int type, QString itemId, QString channelNumber)
{
    MultiWindow* window = openWindow("initializeNewWindowWithMediaOpen", false, true);
    window->mediaOpen(type, itemId, channelNumber);
    qDebug() << "[MultiWindowHandler] initializeNewWindowWithMediaOpen()" << type << itemId << channelNumber;
    finishOpening("initializeNewWindowWithMediaOpen", m_windows.key(window));
}

void MultiWindowHandler::initializeNewWindowWithItems(Corvane::Media::DragItemListModel* dragItemListModel)
{
    MultiWindow* window = openWindow("initializeNewWindowWithItems", false, true);
    window->mediaOpen(dragItemListModel);
    finishOpening("initializeNewWindowWithItems", m_windows.key(window));
}

void MultiWindowHandler::initializeNewWindowWithGridItems(QVariantList items)
{
    MultiWindow* window = openWindow("initializeNewWindowWithGridItems", false, true);
    window->mediaOpen(items);
    finishOpening("initializeNewWindowWithGridItems", m_windows.key(window));
}

void MultiWindowHandler::initializeNewWindowWithLayouts(QStringList layoutIds)
{
    MultiWindow* window = openWindow("initializeNewWindowWithLayouts", false, true);
    window->layoutOpen(layoutIds);
    finishOpening("initializeNewWindowWithLayouts", m_windows.key(window));
}

void MultiWindowHandler::initializeNewWindowWithSequence(QString sequenceId, QString displayName)
{
    MultiWindow* window = openWindow("initializeNewWindowWithSequence", false, true);
    window->sequenceOpen(sequenceId, displayName);
    finishOpening("initializeNewWindowWithSequence", m_windows.key(window));
}

void MultiWindowHandler::destroyWindow(QString key)
{
    qDebug().noquote() << "[MultiWindowHandler] destroyWindow() --1--" << key << ", count:" << m_windowsKeyList.size()
                       << ", Windows:" << m_windowsKeyList;
    if (MultiWindow* window = m_windows.take(key)) {
        m_windowsKeyList.removeOne(key);
        window->deleteLater();
    }
    qDebug().noquote() << "[MultiWindowHandler] destroyWindow() --2--" << key << ", count:" << m_windowsKeyList.size()
                       << ", Windows:" << m_windowsKeyList;
}

void MultiWindowHandler::switchWindow(QString key, bool toLeft)
{
    if (m_windowsKeyList.isEmpty())
        return;
    int index = m_windowsKeyList.indexOf(key);
    qDebug() << "[MultiWindowHandler] switchWindow()--1-- index:" << index << "key:" << key << "toLeft:" << toLeft;
    if (toLeft) {
        if (index <= 0)
            index = m_windowsKeyList.size();
        --index;
    } else {
        index = index < m_windowsKeyList.size() - 1 ? index + 1 : 0;
    }
    MultiWindow* current = m_windows.value(key);
    qDebug() << "[MultiWindowHandler] switchWindow()--2-- key:" << key << ", multiWindow:" << current;
    if (current && current->mainViewModel())
        QMetaObject::invokeMethod(current->mainViewModel(), "focusCorvaneViewer", Qt::DirectConnection,
                                  Q_ARG(bool, false));
    const QString nextKey = m_windowsKeyList.at(index);
    MultiWindow* next = m_windows.value(nextKey);
    qDebug() << "[MultiWindowHandler] switchWindow()--3-- nextKey:" << nextKey << ", nextIndex:" << index
             << ", multiWindow:" << next << ", Windows:" << m_windowsKeyList;
    if (next && next->mainViewModel())
        QMetaObject::invokeMethod(next->mainViewModel(), "focusCorvaneViewer", Qt::DirectConnection,
                                  Q_ARG(bool, true));
}

void MultiWindowHandler::Request(CorvaneViewerDefine::ViewerRequestSharedPtr request)
{
    if (!request)
        return;
    const int type = static_cast<int>(request->type());
    qDebug() << "[MultiWindowHandler] Request()" << type;
    if (type == CorvaneViewerDefine::ViewerRequest::Logout) {
        // Every open window relays the same request object; the first
        // arrival logs out, the repetitions (from windows the logout has
        // just closed, too) must not save the arrangement again.
        if (m_handledLogout.lock() == request)
            return;
        m_handledLogout = request;
        logout();
        return;
    }
    if (type == CorvaneViewerDefine::ViewerRequest::ShowPasswordChangeView ||
        type == CorvaneViewerDefine::ViewerRequest::ShowLoginView) {
        m_login = false;
        emit SetLogin(false);
    } else if (type == CorvaneViewerDefine::ViewerRequest::ShowMonitoringView) {
        m_login = true;
        emit SetLogin(true);
    }
    const char* signal = nullptr;
    switch (type) {
    case CorvaneViewerDefine::ViewerRequest::ShowPasswordChangeView:
        signal = "showPasswordChangeView";
        break;
    case CorvaneViewerDefine::ViewerRequest::ShowLoginView:
        signal = "showLoginView";
        break;
    case CorvaneViewerDefine::ViewerRequest::ShowMonitoringView:
        signal = "showMonitoringView";
        break;
    default:
        return;
    }
    for (MultiWindow* window : qAsConst(m_windows))
        window->emitMainViewModel(signal);
}

void MultiWindowHandler::logout()
{
    saveLatestSetting();
    qDebug() << "[MultiWindowHandler] Request() Logout --1--  Windows:" << m_windowsKeyList;
    for (int i = m_windowsKeyList.size() - 1; i >= 1; --i) {
        const QString key = m_windowsKeyList.at(i);
        if (MultiWindow* window = m_windows.value(key)) {
            window->clearWindow();
            window->emitMainViewModel("close");
        }
        destroyWindow(key);
    }
    qDebug() << "[MultiWindowHandler] Request() Logout --2--  Windows:" << m_windowsKeyList;
    NotificationViewModel::instance()->clear();
    if (QObject* events = WindowObjectRegistry::shared(QStringLiteral("eventListViewModel")))
        QMetaObject::invokeMethod(events, "clear", Qt::DirectConnection);
    if (!m_windowsKeyList.isEmpty()) {
        if (MultiWindow* oldest = m_windows.value(m_windowsKeyList.first()))
            oldest->clearWindow();
    }
}

void MultiWindowHandler::saveLatestSetting()
{
    const QPointer<QLocalSettings> settings = localSettings();
    if (!settings)
        return;
    QList<QStringList> layouts;
    QStringList screens;
    QStringList positions;
    QStringList osd;
    QStringList videoStatus;
    QList<QStringList> panelFlips;
    QStringList viewerModes;
    QStringList linked;
    QStringList thumbnail;
    QStringList multiTimeline;
    QStringList timelineHeights;
    for (int i = 0; i < m_windowsKeyList.size(); ++i) {
        const QString key = m_windowsKeyList.at(i);
        MultiWindow* window = m_windows.value(key);
        if (!window)
            continue;
        const QStringList tabs = window->getLayoutList();
        qDebug() << "[MultiWindowHandler] saveLatestSetting() windowKey" << key << ", tabList" << tabs;
        layouts.append(tabs);
        if (i == 0)
            screens = window->refreshScreen();
        window->emitMainViewModel("refreshWindowPosition");
        const QString position = window->windowPosition();
        qDebug() << "[MultiWindowHandler] saveLatestSetting() position" << position;
        positions.append(position);
        QObject* main = window->mainViewModel();
        const auto flag = [main](const char* name) { return boolText(main && main->property(name).toBool()); };
        osd.append(flag("displayOsd"));
        videoStatus.append(flag("displayVideoStatus"));
        QStringList flips;
        if (main) {
            const QVariant list = main->property("panelFlipList");
            for (const QVariant& value : list.value<QVariantList>())
                flips.append(boolText(value.toBool()));
            if (flips.isEmpty()) {
                for (bool value : list.value<QList<bool>>())
                    flips.append(boolText(value));
            }
        }
        qDebug() << "[MultiWindowHandler] saveLatestSetting()" << i << "panelFlip :" << flips;
        panelFlips.append(flips);
        const int mode = main ? main->property("viewerMode").toInt() : 0;
        qDebug() << "[MultiWindowHandler] saveLatestSetting()" << i << "viewerMode :" << mode;
        viewerModes.append(QString::number(mode));
        linked.append(flag("isLinkedMode"));
        thumbnail.append(flag("isThumbnailMode"));
        multiTimeline.append(flag("isMultiTimelineMode"));
        timelineHeights.append(QString::number(main ? main->property("timelineHeight").toFloat() : 0.0f, 'g', 6));
    }
    const QString loginId = settings->loginId();
    qDebug() << "[MultiWindowHandler] saveLatestSetting()" << loginId << layouts << screens << positions << osd
             << videoStatus << panelFlips << viewerModes << linked << thumbnail << multiTimeline << timelineHeights;
    settings->saveWindowLayout(loginId, layouts);
    settings->saveWindowScreen(loginId, screens);
    settings->saveWindowWindowPosition(loginId, positions);
    settings->saveWindowDisplayOsd(loginId, osd);
    settings->saveWindowDisplayVideoStatus(loginId, videoStatus);
    settings->saveWindowPanelFlipList(loginId, panelFlips);
    settings->saveWindowViewerModes(loginId, viewerModes);
    settings->saveWindowIsLinkedMode(loginId, linked);
    settings->saveWindowIsThumbnailMode(loginId, thumbnail);
    settings->saveWindowIsMultiTimelineMode(loginId, multiTimeline);
    settings->saveWindowTimelineHeight(loginId, timelineHeights);
}

void MultiWindowHandler::restoreLatestSetting()
{
    const QPointer<QLocalSettings> settings = localSettings();
    if (!settings)
        return;
    qDebug() << "[MultiWindowHandler] coreServiceEventTriggered() --1-- loadLatestSetting";
    const QString loginId = settings->loginId();
    QList<QStringList> layouts;
    QStringList screens;
    QStringList positions;
    QStringList osd;
    QStringList videoStatus;
    QList<QStringList> panelFlips;
    QStringList viewerModes;
    QStringList linked;
    QStringList thumbnail;
    QStringList multiTimeline;
    QStringList timelineHeights;
    settings->loadWindowLayout(loginId, layouts);
    settings->loadWindowScreen(loginId, screens);
    settings->loadWindowWindowPosition(loginId, positions);
    settings->loadWindowDisplayOsd(loginId, osd);
    settings->loadWindowDisplayVideoStatus(loginId, videoStatus);
    settings->loadWindowPanelFlipList(loginId, panelFlips);
    settings->loadWindowViewerModes(loginId, viewerModes);
    settings->loadWindowIsLinkedMode(loginId, linked);
    settings->loadWindowIsThumbnailMode(loginId, thumbnail);
    settings->loadWindowIsMultiTimelineMode(loginId, multiTimeline);
    settings->loadWindowTimelineHeight(loginId, timelineHeights);
    qDebug() << "[MultiWindowHandler] loadLatestSetting()" << loginId << layouts << screens << positions << osd
             << videoStatus << panelFlips << viewerModes << linked << thumbnail << multiTimeline << timelineHeights;
    if (layouts.isEmpty())
        return;

    qDebug() << "[MultiWindowHandler] coreServiceEventTriggered() --2-- Open windows";
    QStringList currentScreens;
    if (!m_windows.isEmpty()) {
        MultiWindow* first = m_windows.first();
        currentScreens = first->refreshScreen();
        if (!layouts.first().isEmpty())
            first->layoutOpen(layouts.first());
    }
    for (int i = 1; i < layouts.size(); ++i) {
        if (layouts.at(i).isEmpty())
            initializeNewWindow(false);
        else
            initializeNewWindowWithLayouts(layouts.at(i));
    }

    qDebug() << "[MultiWindowHandler] coreServiceEventTriggered() --3-- Move windows screens" << screens << ", current"
             << currentScreens;
    if (screens.size() == currentScreens.size()) {
        const bool screenChanged = screens != currentScreens;
        qDebug() << "[MultiWindowHandler] coreServiceEventTriggered() --3--1 screenChanged" << screenChanged
                 << ", windowPositions" << positions << ", m_windowsKeyList" << m_windowsKeyList;
        if (!screenChanged && positions.size() == m_windowsKeyList.size()) {
            for (int i = 0; i < positions.size(); ++i) {
                const QStringList parts = positions.at(i).split(QLatin1Char(':'));
                qDebug() << "[MultiWindowHandler] coreServiceEventTriggered() --3--2" << parts;
                const int x = parts.value(0).toInt();
                const int y = parts.value(1).toInt();
                int width = 0;
                int height = 0;
                if (parts.size() == 5) {
                    width = parts.at(3).toInt();
                    height = parts.at(4).toInt();
                }
                qDebug() << "[MultiWindowHandler] coreServiceEventTriggered() --3--3 Width,height" << width << height;
                MultiWindow* window = m_windows.value(m_windowsKeyList.at(i));
                if (window && window->mainViewModel())
                    QMetaObject::invokeMethod(window->mainViewModel(), "setPosition", Qt::DirectConnection,
                                              Q_ARG(int, x), Q_ARG(int, y), Q_ARG(int, width), Q_ARG(int, height));
            }
        }
    }

    const int count = m_windowsKeyList.size();
    const auto apply = [this, count](const QStringList& list, const std::function<void(QObject*, const QString&)>& set) {
        if (list.isEmpty() || list.size() > count)
            return;
        for (int i = 0; i < list.size(); ++i) {
            MultiWindow* window = m_windows.value(m_windowsKeyList.at(i));
            if (window && window->mainViewModel())
                set(window->mainViewModel(), list.at(i));
        }
    };
    const auto setBool = [](const char* name) {
        return [name](QObject* main, const QString& value) {
            main->setProperty(name, value == QLatin1String("true"));
        };
    };
    apply(osd, [](QObject* main, const QString& value) {
        qDebug() << "[MultiWindowHandler] coreServiceEventTriggered() " << "osd : " << value;
        main->setProperty("displayOsd", value == QLatin1String("true"));
    });
    apply(videoStatus, setBool("displayVideoStatus"));
    if (!panelFlips.isEmpty() && panelFlips.size() <= count) {
        for (int i = 0; i < panelFlips.size(); ++i) {
            const QStringList& flips = panelFlips.at(i);
            qDebug() << "[MultiWindowHandler] coreServiceEventTriggered() " << i << "panelFlip :" << flips;
            if (flips.size() <= 2)
                continue;
            MultiWindow* window = m_windows.value(m_windowsKeyList.at(i));
            if (!window || !window->mainViewModel())
                continue;
            QList<bool> values;
            for (const QString& flip : flips)
                values.append(flip == QLatin1String("true"));
            window->mainViewModel()->setProperty("panelFlipList", QVariant::fromValue(values));
        }
    }
    apply(viewerModes, [](QObject* main, const QString& value) {
        qDebug() << "[MultiWindowHandler] coreServiceEventTriggered() " << "viewerMode :" << value;
        main->setProperty("viewerMode", value.toInt());
    });
    apply(linked, setBool("isLinkedMode"));
    apply(thumbnail, setBool("isThumbnailMode"));
    apply(multiTimeline, setBool("isMultiTimelineMode"));
    apply(timelineHeights, [](QObject* main, const QString& value) {
        main->setProperty("timelineHeight", value.toFloat());
    });
}

void MultiWindowHandler::coreServiceEventTriggered(QCoreServiceEventPtr event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 10029: {
        const auto* open = dynamic_cast<const Core::OpenLayoutEvent*>(event->eventData.get());
        if (open && !m_windowsKeyList.isEmpty()) {
            if (MultiWindow* first = m_windows.value(m_windowsKeyList.first()))
                first->layoutOpen(QString::fromStdString(open->layoutID));
        }
        break;
    }
    case 10040:
        restoreLatestSetting();
        break;
    default:
        break;
    }
}

void MultiWindowHandler::exitProgram(bool restart)
{
    CLOG_INFO(None, "MultiWindowHandler::exitProgram() restart: {}", restart);
    qDebug() << "MultiWindowHandler::exitProgram() restart:" << restart;
    const QPointer<QLocalSettings> settings = localSettings();
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    if (settings && settings->collectingAgreed() && bridge) {
        // Returns once the upload has ended; nothing is sent while the
        // installation names no statistics service.
        bridge->updateStatistics();
        QString storageId;
        const QByteArray json = bridge->getStatisticsJson(storageId);
        const QString version = QCoreApplication::applicationVersion().remove(QLatin1Char('.'));
        const bool test = settings->statisticsTest();
        m_statisticsClient.setStatistics(storageId, version, test);
        if (!json.isEmpty())
            m_statisticsClient.webRequest(json);
        CLOG_INFO(None, "MultiWindowHandler::exitProgram() send statistics: app version: {}, test: {}",
                  version.toStdString(), test);
        qDebug() << "MultiWindowHandler::exitProgram() send statistics: app version:" << version << "test:" << test;
    } else {
        qDebug() << "MultiWindowHandler::exitProgram() settings->collectingAgreed()"
                 << (settings && settings->collectingAgreed());
    }
    if (m_login)
        saveLatestSetting();
    emit setCloseByButton(true);
    for (int i = m_windowsKeyList.size() - 1; i >= 0; --i) {
        const QString key = m_windowsKeyList.at(i);
        if (MultiWindow* window = m_windows.value(key)) {
            window->clearWindow();
            window->emitMainViewModel("close");
            // Without a main view model nothing else closes the window.
            if (auto* root = qobject_cast<QWindow*>(window->rootWindow()))
                root->close();
        }
        destroyWindow(key);
    }
    emit m_popup->closeAll();
    if (m_setup)
        emit m_setup->closeAll();
    if (m_search)
        emit m_search->closeAll();
    if (m_masking)
        emit m_masking->closeAll();
    if (restart) {
        CLOG_INFO(None, "MultiWindowHandler::exitProgram() qApp exit()");
        QCoreApplication::exit(RestartExitCode);
        return;
    }
    // An open health-monitoring window would keep the event loop running
    // after every viewer window closed: the exit closes it too, and ends the
    // loop itself once no window is left visible.
    if (m_healthMonitoring)
        m_healthMonitoring->closeWindows();
    QMetaObject::invokeMethod(
        this,
        [] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (window->isVisible())
                    return;
            }
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

SetupParentWindow* MultiWindowHandler::setupHost()
{
    if (!m_setup)
        m_setup = new SetupParentWindow(this, m_popup);
    return m_setup;
}

SearchParentWindow* MultiWindowHandler::searchHost()
{
    if (!m_search)
        m_search = new SearchParentWindow(this, m_popup);
    return m_search;
}

MaskingParentWindow* MultiWindowHandler::maskingHost()
{
    if (!m_masking)
        m_masking = new MaskingParentWindow(this);
    return m_masking;
}

void MultiWindowHandler::setupMainView_SetSetupVisible(bool visible)
{
    if (!visible && !m_setup)
        return;
    // Hiding is always allowed.
    if (visible && !setupAllowed("setupMainView_SetSetupVisible"))
        return;
    emit setupHost()->setupMainView_SetSetupVisible(visible);
}

void MultiWindowHandler::setupMainView_GotoHome()
{
    if (setupAllowed("setupMainView_GotoHome"))
        emit setupHost()->setupMainView_GotoHome();
}

void MultiWindowHandler::setupMainView_GotoSetup(int menu)
{
    if (setupAllowed("setupMainView_GotoSetup"))
        emit setupHost()->setupMainView_GotoSetup(menu);
}

void MultiWindowHandler::setupMainView_SelectDeviceList(QStringList channels)
{
    if (setupAllowed("setupMainView_SelectDeviceList"))
        emit setupHost()->setupMainView_SelectDeviceList(channels);
}

void MultiWindowHandler::setupMainView_SelectDeviceListChannel(QStringList channels)
{
    if (setupAllowed("setupMainView_SelectDeviceListChannel"))
        emit setupHost()->setupMainView_SelectDeviceListChannel(channels);
}

void MultiWindowHandler::setupMainView_SetEventLogChannelFilter(QStringList channelGuids)
{
    if (setupAllowed("setupMainView_SetEventLogChannelFilter"))
        emit setupHost()->setupMainView_SetEventLogChannelFilter(channelGuids);
}

void MultiWindowHandler::setupMainView_SearchEventLog()
{
    if (setupAllowed("setupMainView_SearchEventLog"))
        emit setupHost()->setupMainView_SearchEventLog();
}

void MultiWindowHandler::setupMainView_SelectAddDevice()
{
    if (setupAllowed("setupMainView_SelectAddDevice"))
        emit setupHost()->setupMainView_SelectAddDevice();
}

void MultiWindowHandler::eventSearchView_SetVisible(bool visible)
{
    if (!visible && !m_search)
        return;
    emit searchHost()->eventSearchView_SetVisible(visible);
}

void MultiWindowHandler::eventSearchView_SetSearchMenu(int menu)
{
    emit searchHost()->eventSearchView_SetSearchMenu(menu);
}

void MultiWindowHandler::eventSearchView_ResetFilter()
{
    emit searchHost()->eventSearchView_ResetFilter();
}

void MultiWindowHandler::eventSearchView_SetChannelFilter(QStringList channelGuids)
{
    emit searchHost()->eventSearchView_SetChannelFilter(channelGuids);
}

void MultiWindowHandler::eventSearchView_SetDateFilter(QVariant start, QVariant end)
{
    emit searchHost()->eventSearchView_SetDateFilter(start, end);
}

void MultiWindowHandler::eventSearchView_SearchByFilter()
{
    emit searchHost()->eventSearchView_SearchByFilter();
}

void MultiWindowHandler::eventSearchPopupOpenShortcutClicked(int menu)
{
    emit searchHost()->eventSearchPopupOpenShortcutClicked(menu);
}

void MultiWindowHandler::healthMonitoringView_SetVisible(bool visible)
{
    if (!m_healthMonitoring)
        m_healthMonitoring = new HealthMonitoringParentWindow(this);
    emit m_healthMonitoring->healthMonitoringView_SetVisible(visible);
}

void MultiWindowHandler::maskingView_Open()
{
    emit maskingHost()->maskingView_Open();
}

void MultiWindowHandler::maskingView_Close()
{
    if (m_masking)
        emit m_masking->closeAll();
}

void MultiWindowHandler::updateTotalFps(float liveFps, float playbackFps)
{
    m_liveFps += liveFps;
    m_playbackFps += playbackFps;
}

void MultiWindowHandler::logFps()
{
    const std::shared_ptr<spdlog::logger> logger = performLogger();
    if (m_liveFps > 0)
        logger->debug("Type: FPS(전체), FPS: {:.2f}, StreamType: 라이브", m_liveFps);
    if (m_playbackFps > 0)
        logger->debug("Type: FPS(전체), FPS: {:.2f}, StreamType: 녹화", m_playbackFps);
    m_liveFps = 0;
    m_playbackFps = 0;
}

} // namespace Corvane::Viewer
