#include "MultiWindowHandler.h"
#include "WindowTestSupport.h"

#include "Locale/LanguageManager.h"
#include "MultiWindow.h"
#include "QCoreServiceManager.h"
#include "Settings/QLocalSettings.h"
#include "ViewerRequest.h"
#include "WindowObjectRegistry.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <string>

using namespace Corvane::Viewer;
using namespace WindowTest;

namespace {

constexpr const char* kPrivateNetwork = "CORVANE_WINDOW_TEST_PRIVATE_NETWORK";

QQuickWindow* shownWindow(const char* objectName)
{
    for (QWindow* window : QGuiApplication::allWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->objectName() == QLatin1String(objectName) && quick->isVisible())
            return quick;
    }
    return nullptr;
}

bool clickItem(QQuickItem* item)
{
    if (!item || !item->window() || !item->isVisible())
        return false;
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

// Opens the shortcut's menu and picks "Add Device". The first click on a
// window that has just got the focus back may only activate it, so the
// button is pressed until the menu shows.
bool openAddDeviceFromShortcut(QObject* root)
{
    const bool menuShown = waitFor(
        [&] {
            return clickItem(findItem(root, "shortcutDeviceRegisterButton"))
                && waitFor([&] { return visibleItem(root, "shortcutAddDeviceItem"); }, 1000);
        },
        10000);
    return menuShown && clickItem(findItem(root, "shortcutAddDeviceItem"));
}

} // namespace

// The monitoring view's device-registration shortcut opens the set-up host's
// "Add Device" window on its Auto tab; the Manual tab shows the manual
// registration page, and Escape closes the window. The Auto tab starts a
// discovery through the real core, whose broadcasts must stay on this
// machine: the test runs itself again in a private network namespace.
TEST(AddDeviceWindow, ShortcutOpensAddDeviceWindowAndManualPage)
{
    if (qgetenv(kPrivateNetwork) != "1") {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kPrivateNetwork), QStringLiteral("1"));
        // The picture needs a real window system: Xvfb with software OpenGL
        // (as the main window's screenshot test; D-Bus and Mesa keep
        // allocations to the end of that process, the offscreen tests check
        // the windows' own leaks).
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // Loopback comes up inside the namespace, as on any machine.
        run.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rn"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("ip link set lo up 2>/dev/null; exec xvfb-run -a -s '-screen 0 1600x1000x24' \"$0\" \"$@\""),
                   QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=AddDeviceWindow.ShortcutOpensAddDeviceWindowAndManualPage")});
        if (!run.waitForStarted(10000))
            GTEST_SKIP() << "unshare is not available: no private network namespace for the discovery";
        ASSERT_TRUE(run.waitForFinished(240000));
        const std::string output = run.readAll().toStdString();
        if (run.exitCode() != 0 && output.find("unshare:") != std::string::npos)
            GTEST_SKIP() << "cannot create a private network namespace (no privileges): " << output;
        EXPECT_EQ(run.exitCode(), 0) << output;
        EXPECT_NE(output.find("[       OK ] AddDeviceWindow.ShortcutOpensAddDeviceWindowAndManualPage"),
                  std::string::npos)
            << output;
        return;
    }

    Corvane::LanguageManager::getInstance()->setLanguageString(QStringLiteral("English-USA"));
    // A saved registration credential fills both pages.
    QObject* localSettings = WindowObjectRegistry::shared(QStringLiteral("localSettingViewModel"));
    ASSERT_NE(localSettings, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(localSettings, "saveDeviceCredential", Q_ARG(bool, true),
                                          Q_ARG(QString, QStringLiteral("admin")),
                                          Q_ARG(QString, QStringLiteral("Secret-1"))));
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    QObject* root = handler->window(handler->windowKeys().first())->rootWindow();
    handler->Request(CorvaneViewerDefine::MakeViewerRequest(CorvaneViewerDefine::ViewerRequest::ShowMonitoringView));
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "monitoringView"); }));

    // The shortcut, then the "Add Device" entry of its menu.
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "shortcutDeviceRegisterButton"); }));
    ASSERT_TRUE(openAddDeviceFromShortcut(root));

    QQuickWindow* addDevice = nullptr;
    ASSERT_TRUE(waitFor([&] { return (addDevice = shownWindow("deviceRegisterView")) != nullptr; }));
    EXPECT_EQ(addDevice->title(), QStringLiteral("Add Device"));
    // Every opening starts on the Auto tab with the window's Register button.
    EXPECT_TRUE(waitFor([&] { return visibleItem(addDevice, "autoDiscoveryPageView"); }));
    EXPECT_TRUE(visibleItem(addDevice, "deviceRegisterApplyButton"));
    EXPECT_FALSE(visibleItem(addDevice, "manualDiscoveryPageView"));
    EXPECT_EQ(findItem(addDevice, "autoIdField")->property("text").toString(), QStringLiteral("admin"));
    EXPECT_EQ(findItem(addDevice, "autoPasswordField")->property("text").toString(), QStringLiteral("Secret-1"));
    EXPECT_TRUE(findItem(addDevice, "autoSaveCredentialBox")->property("checked").toBool());

    ASSERT_TRUE(clickItem(findItem(addDevice, "manualTabButton")));
    ASSERT_TRUE(waitFor([&] { return visibleItem(addDevice, "manualDiscoveryPageView"); }));
    EXPECT_FALSE(visibleItem(addDevice, "autoDiscoveryPageView"));
    EXPECT_FALSE(visibleItem(addDevice, "deviceRegisterApplyButton"));
    for (const char* field : {"startIpField", "portField", "idField", "passwordField", "registerButton"})
        EXPECT_TRUE(visibleItem(addDevice, field)) << field;
    EXPECT_EQ(findItem(addDevice, "idField")->property("text").toString(), QStringLiteral("admin"));
    EXPECT_EQ(findItem(addDevice, "passwordField")->property("text").toString(), QStringLiteral("Secret-1"));
    EXPECT_TRUE(findItem(addDevice, "saveCredentialBox")->property("checked").toBool());
    QMetaObject::invokeMethod(localSettings, "saveDeviceCredential", Q_ARG(bool, false), Q_ARG(QString, QString()),
                              Q_ARG(QString, QString()));

    // The page's own model names a duplicate the English way.
    QObject* model = findItem(addDevice, "manualDiscoveryPageView")->property("viewModel").value<QObject*>();
    ASSERT_NE(model, nullptr);
    QString duplicate;
    ASSERT_TRUE(QMetaObject::invokeMethod(model, "translate", Q_RETURN_ARG(QString, duplicate),
                                          Q_ARG(QVariant, QStringLiteral("Already Registered"))));
    EXPECT_EQ(duplicate, QStringLiteral("Duplicated device"));

    EXPECT_TRUE(saveScreenshot(addDevice, QStringLiteral("add_device_manual")));

    // Escape closes it; the next opening is on the Auto tab again.
    addDevice->requestActivate();
    waitFor([&] { return QGuiApplication::focusWindow() == addDevice; }, 5000);
    QTest::keyClick(addDevice, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !addDevice->isVisible(); }, 5000));
    // (Again through the window's request: under Xvfb without a window
    // manager the main window does not get the input focus back.)
    handler->window(handler->windowKeys().first())->setupMainView_SelectAddDevice();
    ASSERT_TRUE(waitFor([&] { return shownWindow("deviceRegisterView") != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return visibleItem(addDevice, "autoDiscoveryPageView"); }));

    handler->exitProgram(false);
    EXPECT_TRUE(waitFor([&] { return shownWindow("deviceRegisterView") == nullptr; }));
    waitFor([&] { return handler->windowCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The monitoring view follows automatic registration on the shared model:
// the indicator while it runs, the failure message, and the list of found
// devices shown for the operator's confirmation (cancelled here, so nothing
// is sent).
TEST(AddDeviceWindow, MonitoringViewShowsAutomaticRegistration)
{
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    QObject* root = handler->window(handler->windowKeys().first())->rootWindow();
    handler->Request(CorvaneViewerDefine::MakeViewerRequest(CorvaneViewerDefine::ViewerRequest::ShowMonitoringView));
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "monitoringView"); }));
    QObject* model = WindowObjectRegistry::shared(QStringLiteral("autoDiscoveryViewModel"));
    ASSERT_NE(model, nullptr);
    QQuickItem* indicator = findItem(root, "monitoringRegisteringIndicator");
    ASSERT_NE(indicator, nullptr);

    QMetaObject::invokeMethod(model, "monitoringPageRegistering", Q_ARG(bool, true));
    EXPECT_TRUE(indicator->property("running").toBool());
    QMetaObject::invokeMethod(model, "monitoringPageRegistering", Q_ARG(bool, false));
    EXPECT_FALSE(indicator->property("running").toBool());

    QMetaObject::invokeMethod(model, "connectFailDeviceFound");
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "registerFailMessage"); }));
    EXPECT_EQ(findItem(root, "registerFailMessage")->property("text").toString(),
              QStringLiteral("There are devices that could not be registered."));
    ASSERT_TRUE(clickItem(findItem(root, "registerFailCloseButton")));
    EXPECT_TRUE(waitFor([&] { return !visibleItem(root, "registerFailMessage"); }));

    QMetaObject::invokeMethod(model, "autoRegisterConfirmationNeeded",
                              Q_ARG(QStringList, QStringList{QStringLiteral("NVR 10.0.0.5 00:11:22:33:44:55")}));
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "autoRegisterCancelButton"); }));
    ASSERT_TRUE(clickItem(findItem(root, "autoRegisterCancelButton")));
    EXPECT_TRUE(waitFor([&] { return !visibleItem(root, "autoRegisterCancelButton"); }));

    handler->exitProgram(false);
    waitFor([&] { return handler->windowCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "Auto register" of the shortcut's menu without a saved credential asks
// for one: empty fields are refused, then the credential is kept as chosen
// and discovery with registration starts with it (on a stand-in model, so
// nothing is broadcast).
TEST(AddDeviceWindow, AutoRegisterAsksForACredentialWhenNoneIsSaved)
{
    QObject* localSettings = WindowObjectRegistry::shared(QStringLiteral("localSettingViewModel"));
    ASSERT_NE(localSettings, nullptr);
    QMetaObject::invokeMethod(localSettings, "saveDeviceCredential", Q_ARG(bool, false), Q_ARG(QString, QString()),
                              Q_ARG(QString, QString()));
    auto handler = std::make_unique<MultiWindowHandler>();
    handler->initializeNewWindow(true);
    QObject* root = handler->window(handler->windowKeys().first())->rootWindow();
    handler->Request(CorvaneViewerDefine::MakeViewerRequest(CorvaneViewerDefine::ViewerRequest::ShowMonitoringView));
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "monitoringView"); }));
    QObject* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = root->findChild<QObject*>("deviceCredentialDialog")) != nullptr; }));
    QQmlEngine* engine = qmlEngine(findItem(root, "monitoringView"));
    ASSERT_NE(engine, nullptr);
    QQmlComponent component(engine);
    component.setData("import QtQml 2.15\nQtObject { property var calls: []\n"
                      "function startDiscoveryAndRegister(type, id, password) { calls = calls.concat([[type, id, password]]) } }",
                      QUrl());
    std::unique_ptr<QObject> model(component.create());
    ASSERT_TRUE(model) << component.errorString().toStdString();
    dialog->setProperty("viewModel", QVariant::fromValue(model.get()));
    const auto calls = [&] { return model->property("calls").toList(); };

    ASSERT_TRUE(waitFor(
        [&] {
            return clickItem(findItem(root, "shortcutDeviceRegisterButton"))
                && waitFor([&] { return visibleItem(root, "shortcutAutoRegisterItem"); }, 1000);
        },
        10000));
    ASSERT_TRUE(clickItem(findItem(root, "shortcutAutoRegisterItem")));
    ASSERT_TRUE(waitFor([&] { return visibleItem(root, "credentialOkButton"); }));
    ASSERT_TRUE(clickItem(findItem(root, "credentialOkButton")));
    EXPECT_EQ(findItem(root, "credentialMessage")->property("text").toString(),
              QStringLiteral("Please check Id and Password."));
    EXPECT_TRUE(calls().isEmpty());

    findItem(root, "credentialIdField")->setProperty("text", QStringLiteral("admin"));
    findItem(root, "credentialPasswordField")->setProperty("text", QStringLiteral("Secret-2"));
    findItem(root, "credentialSaveBox")->setProperty("checked", true);
    ASSERT_TRUE(clickItem(findItem(root, "credentialOkButton")));
    EXPECT_TRUE(waitFor([&] { return !visibleItem(root, "credentialOkButton"); }));
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls().at(0).toStringList(),
              (QStringList{QStringLiteral("Nvr"), QStringLiteral("admin"), QStringLiteral("Secret-2")}));
    Corvane::QLocalSettings* settings = QCoreServiceManager::Instance()->Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->autoRegister());
    EXPECT_EQ(settings->autoRegisterId(), QStringLiteral("admin"));
    EXPECT_EQ(settings->autoRegisterPassword(), QStringLiteral("Secret-2"));

    QMetaObject::invokeMethod(localSettings, "saveDeviceCredential", Q_ARG(bool, false), Q_ARG(QString, QString()),
                              Q_ARG(QString, QString()));
    dialog->setProperty("viewModel", QVariant());
    handler->exitProgram(false);
    waitFor([&] { return handler->windowCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

