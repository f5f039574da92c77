#include "HealthMonitoringParentWindow.h"
#include "MultiWindow.h"
#include "MultiWindowHandler.h"
#include "SetupParentWindow.h"
#include "WindowTestSupport.h"

#include "LayoutNavigationViewModel.h"
#include "LayoutTabListModel.h"
#include "LayoutTabModel.h"
#include "LoginViewModel.h"
#include "MainViewModel.h"
#include "MediaLayoutViewModel.h"
#include "QCoreServiceDatabase.h"
#include "QCoreServiceManager.h"
#include "Settings/QLocalSettings.h"
#include "ViewerRequest.h"

#include "../../QCoreServiceManager/StatisticsPeerRig.h"

#include <Events/CoreLayoutEvents.h>
#include <Events/CoreViewerEvents.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <string>

using namespace Corvane::Viewer;
using namespace WindowTest;
using CorvaneViewerDefine::MakeViewerRequest;
using CorvaneViewerDefine::ViewerRequest;

namespace {

// Ends a run of the event loop that hangs. It stops with the test that
// made it: a free single-shot timer would outlive a test that passed and end
// a later test's run of the loop instead.
class HangGuard
{
public:
    HangGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        m_timer.start(30000);
    }

private:
    QTimer m_timer;
};

// The grid of the tab the window shows (each tab has a grid of its own).
QQuickItem* shownGrid(QObject* root)
{
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window)
        return nullptr;
    QList<QQuickItem*> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (item->objectName() == QLatin1String("viewingGrid") && item->isVisible())
            return item;
        pending.append(item->childItems());
    }
    return nullptr;
}

QPointer<Corvane::QLocalSettings> settings()
{
    return QCoreServiceManager::Instance()->Settings();
}

MainViewModel* mainOf(MultiWindowHandler& handler, int index)
{
    MultiWindow* window = handler.window(handler.windowKeys().value(index));
    return window ? qobject_cast<MainViewModel*>(window->mainViewModel()) : nullptr;
}

QObject* rootOf(MultiWindowHandler& handler, int index)
{
    MultiWindow* window = handler.window(handler.windowKeys().value(index));
    return window ? window->rootWindow() : nullptr;
}

void closeEverything(std::unique_ptr<MultiWindowHandler>& handler)
{
    handler->exitProgram(false);
    waitFor([&] { return handler->windowCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The first window on a fresh installation shows the end-user agreement;
// exiting while nobody is logged in saves nothing and ends the event loop
// with 0.
TEST(WindowManagerTest, FirstWindowShowsTheAgreementAndExitEndsTheLoopWithZero)
{
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    ASSERT_EQ(handler->windowCount(), 1);
    QObject* root = rootOf(*handler, 0);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "licenseAgreementView"); }));
    EXPECT_FALSE(visibleItem(root, "monitoringView"));

    settings()->setLoginId(QStringLiteral("nobody"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QTimer::singleShot(0, handler.get(), [&] { handler->exitProgram(); });
    HangGuard guard;
    const int exitCode = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(false);

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(handler->windowCount(), 0);
    QStringList positions;
    settings()->loadWindowWindowPosition(QStringLiteral("nobody"), positions);
    EXPECT_TRUE(positions.isEmpty());
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An open health-monitoring window does not keep the program running after
// an exit.
TEST(WindowManagerTest, ExitEndsTheLoopWithTheHealthMonitoringWindowOpen)
{
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    handler->healthMonitoringView_SetVisible(true);
    HealthMonitoringParentWindow* health = handler->healthMonitoringHost();
    ASSERT_NE(health, nullptr);
    ASSERT_FALSE(health->engine()->rootObjects().isEmpty());
    // The host's document holds the health window, hidden until asked for.
    QObject* healthRoot = health->engine()->rootObjects().first();
    auto* healthWindow = qobject_cast<QWindow*>(healthRoot->property("healthMonitoringWindow").value<QObject*>());
    ASSERT_TRUE(waitFor([&] { return healthWindow && healthWindow->isVisible(); }));

    QGuiApplication::setQuitOnLastWindowClosed(true);
    QTimer::singleShot(0, handler.get(), [&] { handler->exitProgram(); });
    HangGuard guard;
    const int exitCode = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(false);

    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(healthWindow->isVisible());
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Three windows: their arrangement is saved once at logout (the logout
// request arrives through every window), the two younger windows close, and
// after the next login the arrangement comes back.
TEST(WindowManagerTest, ThreeWindowsAreSavedAtLogoutAndRestoredAfterLogin)
{
    const QString user = QStringLiteral("operator1");
    settings()->setLoginId(user);
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    handler->Request(MakeViewerRequest(ViewerRequest::ShowMonitoringView));
    handler->initializeNewWindow(false);
    handler->initializeNewWindow(false);
    ASSERT_EQ(handler->windowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitFor([&] { return visibleItem(rootOf(*handler, i), "monitoringView"); })) << i;
        EXPECT_TRUE(mainOf(*handler, i)->loginStatus());
    }

    // Window i gets its own display state.
    mainOf(*handler, 0)->setDisplayOsd(false);
    mainOf(*handler, 1)->setPanelFlipList({true, false, true});
    mainOf(*handler, 2)->setIsThumbnailMode(true);
    mainOf(*handler, 2)->setTimelineHeight(140.5f);
    qobject_cast<QWindow*>(rootOf(*handler, 1))->setPosition(40, 30);

    // The login view model's request reaches every window, which relays it.
    const QStringList keysBefore = handler->windowKeys();
    emit LoginViewModel::instance()->SendRequest(MakeViewerRequest(ViewerRequest::Logout));
    ASSERT_EQ(handler->windowCount(), 1);
    EXPECT_EQ(handler->windowKeys().first(), keysBefore.first());

    QStringList osd;
    QList<QStringList> flips;
    QStringList positions;
    QStringList thumbnails;
    QStringList heights;
    QList<QStringList> layouts;
    settings()->loadWindowDisplayOsd(user, osd);
    settings()->loadWindowPanelFlipList(user, flips);
    settings()->loadWindowWindowPosition(user, positions);
    settings()->loadWindowIsThumbnailMode(user, thumbnails);
    settings()->loadWindowTimelineHeight(user, heights);
    settings()->loadWindowLayout(user, layouts);
    EXPECT_EQ(osd, QStringList({"false", "true", "true"}));
    ASSERT_EQ(flips.size(), 3);
    EXPECT_EQ(flips.at(1), QStringList({"true", "false", "true"}));
    EXPECT_EQ(thumbnails, QStringList({"false", "false", "true"}));
    EXPECT_EQ(heights.value(2), QStringLiteral("140.5"));
    EXPECT_EQ(layouts.size(), 3);
    ASSERT_EQ(positions.size(), 3);
    EXPECT_TRUE(positions.at(1).startsWith(QStringLiteral("40:30:0:"))) << positions.at(1).toStdString();

    // The next login restores all three.
    handler->Request(MakeViewerRequest(ViewerRequest::ShowMonitoringView));
    auto restore = QCoreServiceEventPtr::create(std::make_shared<Corvane::Core::LoadLatestSettingsEvent>());
    handler->coreServiceEventTriggered(restore);
    ASSERT_EQ(handler->windowCount(), 3);
    EXPECT_FALSE(mainOf(*handler, 0)->displayOsd());
    EXPECT_TRUE(mainOf(*handler, 1)->displayOsd());
    EXPECT_EQ(mainOf(*handler, 1)->panelFlipList(), QList<bool>({true, false, true}));
    EXPECT_TRUE(mainOf(*handler, 2)->isThumbnailMode());
    EXPECT_FLOAT_EQ(mainOf(*handler, 2)->timelineHeight(), 140.5f);
    // Same screens as when saved: the windows move back.
    auto* second = qobject_cast<QWindow*>(rootOf(*handler, 1));
    ASSERT_TRUE(waitFor([&] { return second->position() == QPoint(40, 30); }))
        << second->x() << "," << second->y();

    closeEverything(handler);
}

// When the saved screens are not the current ones, the windows open but
// keep the positions their QML gives them.
TEST(WindowManagerTest, ChangedScreenListOpensWindowsWithoutMovingThem)
{
    const QString user = QStringLiteral("operator2");
    settings()->setLoginId(user);
    settings()->saveWindowLayout(user, {QStringList(), QStringList(), QStringList()});
    settings()->saveWindowScreen(user, {QStringLiteral("DP-1:0:0:1920:1080"), QStringLiteral("DP-2:1920:0:1920:1080")});
    settings()->saveWindowWindowPosition(user, {QStringLiteral("5:6:0:1300:800"), QStringLiteral("2000:7:0:1300:800"),
                                                QStringLiteral("9:9:0:1300:800")});
    settings()->saveWindowViewerModes(user, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    settings()->saveWindowDisplayVideoStatus(user, {QStringLiteral("true"), QStringLiteral("false"),
                                                    QStringLiteral("true")});
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    handler->Request(MakeViewerRequest(ViewerRequest::ShowMonitoringView));
    auto* first = qobject_cast<QWindow*>(rootOf(*handler, 0));
    const QPoint firstPosition = first->position();

    handler->coreServiceEventTriggered(
        QCoreServiceEventPtr::create(std::make_shared<Corvane::Core::LoadLatestSettingsEvent>()));

    ASSERT_EQ(handler->windowCount(), 3);
    EXPECT_EQ(first->position(), firstPosition);
    EXPECT_TRUE(mainOf(*handler, 0)->displayVideoStatus());
    EXPECT_FALSE(mainOf(*handler, 1)->displayVideoStatus());
    EXPECT_TRUE(mainOf(*handler, 2)->displayVideoStatus());
    closeEverything(handler);
}

// The QML interface: default arguments, the always-emitting property, and
// the relay of a window's command to its host.
TEST(WindowManagerTest, QmlInterfaceDefaults)
{
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    QSignalSpy opened(handler.get(), &MultiWindowHandler::isSettingsOpenedChanged);
    // (Not the add-device request: its window would start a discovery on
    // this machine's network.)
    handler->setupMainView_GotoHome();
    auto* setup = handler->findChild<SetupParentWindow*>();
    ASSERT_NE(setup, nullptr);
    QSignalSpy gotoSetup(setup, &SetupParentWindow::setupMainView_GotoSetup);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("windowHandler"), handler.get());
    engine.rootContext()->setContextProperty(QStringLiteral("windowService"),
                                             handler->window(handler->windowKeys().first()));
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "  function run() {\n"
                      "    windowService.setupMainView_GotoSetup()\n"
                      "    windowHandler.isSettingsOpened = true\n"
                      "    windowHandler.isSettingsOpened = true\n"
                      "    windowHandler.initializeNewWindow()\n"
                      "    return windowHandler.windowCount()\n"
                      "  }\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> script(component.create());
    ASSERT_NE(script, nullptr) << component.errorString().toStdString();
    QVariant count;
    QMetaObject::invokeMethod(script.get(), "run", Q_RETURN_ARG(QVariant, count));

    ASSERT_EQ(gotoSetup.size(), 1);
    EXPECT_EQ(gotoSetup.first().first().toInt(), 0);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(count.toInt(), 2);
    const QMetaObject& window = MultiWindow::staticMetaObject;
    EXPECT_EQ(window.method(window.methodOffset()).name(), QByteArray("RequestToAllWindows"));
    closeEverything(handler);
}

// Two windows, the focus moves to the neighbour and wraps around.
TEST(WindowManagerTest, SwitchWindowWrapsAround)
{
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    handler->initializeNewWindow(false);
    QSignalSpy firstFocus(mainOf(*handler, 0), &MainViewModel::focusCorvaneViewer);
    QSignalSpy secondFocus(mainOf(*handler, 1), &MainViewModel::focusCorvaneViewer);
    const QStringList keys = handler->windowKeys();

    handler->switchWindow(keys.at(1), false);
    ASSERT_EQ(secondFocus.size(), 1);
    EXPECT_FALSE(secondFocus.takeFirst().first().toBool());
    ASSERT_EQ(firstFocus.size(), 1);
    EXPECT_TRUE(firstFocus.takeFirst().first().toBool());

    handler->switchWindow(keys.at(0), true);
    ASSERT_EQ(firstFocus.size(), 1);
    EXPECT_FALSE(firstFocus.takeFirst().first().toBool());
    ASSERT_EQ(secondFocus.size(), 1);
    EXPECT_TRUE(secondFocus.takeFirst().first().toBool());
    closeEverything(handler);
}

// A layout made in a window's grid and saved is kept at exit under the user,
// and the next run's window shows it again in its grid after the login: the
// new tab's layout carries the tab's uuid, so the saved layout is a tab the
// arrangement keeps, and the window opens it back into the grid.
TEST(WindowManagerTest, SavedLayoutComesBackInTheGridAfterExitAndLogin)
{
    const QString user = QStringLiteral("operator3");
    settings()->setLoginId(user);
    const auto grid = [](MultiWindowHandler& handler) {
        QQuickItem* found = nullptr;
        waitFor([&] { return (found = findItem(rootOf(handler, 0), "viewingGrid")) != nullptr; });
        return found;
    };
    const auto gridLayout = [](QQuickItem* item) {
        return item->property("layout").value<Corvane::Media::MediaLayoutViewModel*>();
    };
    const auto tabsOf = [](MultiWindowHandler& handler) {
        MultiWindow* window = handler.window(handler.windowKeys().value(0));
        return qobject_cast<LayoutNavigationViewModel*>(window->layoutNavigationViewModel())->layoutTabModel();
    };

    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    handler->Request(MakeViewerRequest(ViewerRequest::ShowMonitoringView));
    QQuickItem* firstGrid = grid(*handler);
    ASSERT_NE(firstGrid, nullptr);
    // Logged in, the window shows one new tab, whose layout the grid shows.
    ASSERT_EQ(tabsOf(*handler)->count(), 1);
    const QString tabUuid = tabsOf(*handler)->at(0)->uuid();
    Corvane::Media::MediaLayoutViewModel* made = gridLayout(firstGrid);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->layoutId(), tabUuid);
    for (const char* channel : {"1", "2"}) {
        QVariant tile;
        QMetaObject::invokeMethod(firstGrid, "addNewVideoChannel", Q_RETURN_ARG(QVariant, tile),
                                  Q_ARG(QVariant, "recorder-1"), Q_ARG(QVariant, channel), Q_ARG(QVariant, false),
                                  Q_ARG(QVariant, 0), Q_ARG(QVariant, -1), Q_ARG(QVariant, false),
                                  Q_ARG(QVariant, QString()), Q_ARG(QVariant, false));
    }
    ASSERT_EQ(made->items().size(), 2);
    // What the grid's save sends, as the core announces it once stored.
    made->setName(QStringLiteral("First hour"));
    auto saved = std::make_shared<Corvane::Core::SaveLayoutEvent>();
    saved->layout = made->toLayout(false, QString());
    QCoreServiceManager::Instance()->DB()->UpdateByEvent(saved);

    QGuiApplication::setQuitOnLastWindowClosed(true);
    QTimer::singleShot(0, handler.get(), [&] { handler->exitProgram(); });
    HangGuard guard;
    ASSERT_EQ(QCoreApplication::exec(), 0);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QList<QStringList> kept;
    settings()->loadWindowLayout(user, kept);
    EXPECT_EQ(kept, QList<QStringList>{QStringList{tabUuid}});
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next run: the login, then the restore the login's information
    // brings.
    handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    handler->Request(MakeViewerRequest(ViewerRequest::ShowMonitoringView));
    QQuickItem* nextGrid = grid(*handler);
    ASSERT_NE(nextGrid, nullptr);
    handler->coreServiceEventTriggered(
        QCoreServiceEventPtr::create(std::make_shared<Corvane::Core::LoadLatestSettingsEvent>()));
    // The restored layout opens in a tab of its own, with its own grid.
    ASSERT_TRUE(waitFor([&] { return (nextGrid = shownGrid(rootOf(*handler, 0))) != nullptr
                                 && gridLayout(nextGrid)->layoutId() == tabUuid; }));
    Corvane::Media::MediaLayoutViewModel* shown = gridLayout(nextGrid);
    EXPECT_EQ(shown->layoutId(), tabUuid);
    EXPECT_EQ(shown->name(), QStringLiteral("First hour"));
    EXPECT_EQ(nextGrid->property("gridItems").toList().size(), 2);
    EXPECT_EQ(shown->items().size(), 2);
    ASSERT_EQ(tabsOf(*handler)->count(), 1);
    EXPECT_EQ(tabsOf(*handler)->at(0)->uuid(), tabUuid);
    closeEverything(handler);
}

// With the user's consent the exit uploads one summary: a sign-in, then one
// write under <version without dots>/<machine pseudonym>.json. Without
// consent, or without the statistics service configured, nothing is sent.
TEST(WindowManagerTest, ExitUploadsTheUsageSummaryOnlyWithConsent)
{
    using namespace CorvaneTest::Statistics;
    TestCa ca;
    ASSERT_TRUE(ca.ok());
    CorvaneTest::Cloud::TrustFile trust(ca.file("ca.pem"));
    StatisticsPeer peer(ca, CorvaneTest::Cloud::Entry(SignInKey, 200, SignedIn));
    ASSERT_TRUE(peer.up());
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.05.00"));

    const auto exitOnce = [](bool consent) {
        settings()->setCollectingAgreed(consent);
        auto handler = std::make_unique<MultiWindowHandler>();
        handler->exitProgram(false);
        handler.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    Corvane::StatisticsSettings::SetCurrent({});
    exitOnce(true);
    EXPECT_TRUE(peer.requests().isEmpty()) << "not configured";
    Corvane::StatisticsSettings::SetCurrent(peer.settings());
    exitOnce(false);
    EXPECT_TRUE(peer.requests().isEmpty()) << "no consent";
    exitOnce(true);
    Corvane::StatisticsSettings::SetCurrent({});
    settings()->setCollectingAgreed(false);
    QCoreApplication::setApplicationVersion(version);

    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0]["method"].toString(), "POST");
    QString storageId;
    const QJsonObject summary =
        QJsonDocument::fromJson(QCoreServiceManager::Instance()->getStatisticsJson(storageId)).object();
    EXPECT_EQ(requests[1]["method"].toString(), "PUT");
    EXPECT_EQ(requests[1]["path"].toString(), "/prod/10500/" + storageId + ".json?auth=tok-8c1f");
    const QJsonObject sent = QJsonDocument::fromJson(requests[1]["body"].toString().toUtf8()).object();
    EXPECT_EQ(sent["version"].toString(), "1.05.00");
    EXPECT_GE(sent["execution_count"].toInt(), 1);
    EXPECT_EQ(sent.keys().size(), summary.keys().size());
}
