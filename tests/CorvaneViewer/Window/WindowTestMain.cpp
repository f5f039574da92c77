// The window tests need a GUI application and a started core: the data
// folder ("public") is a temporary folder made before anything reads a path.
// The offscreen platform has no OpenGL, so Qt Quick draws in software.

#include "LanguageSetup.h"
#include "QCoreServiceDatabase.h"
#include "QCoreServiceManager.h"
#include "QCoreServiceReply.h"
#include "Settings/QLocalSettings.h"
#include "ViewerRegistration.h"
#include "ViewingGridRegistration.h"
#include "AutoDiscoveryViewModel.h"
#include "ManualDiscoveryViewModel.h"
#include "RegistrationQmlRegistration.h"
#include "ResourceTreeRegistration.h"
#include "UserGroupModel.h"
#include "WindowObjectRegistry.h"
#include "LocalSettingViewModel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <Crypto/PasswordDigest.h>
#include <Interfaces/ICoreService.h>
#include <Requests/ServiceRequests.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#if defined(CORVANE_SANITIZER_RUNTIME)
#include <sanitizer/lsan_interface.h>
#endif

// Not ours: the platform plugin keeps its screens, Qt Quick's pixmap store
// keeps the pictures it cached for the controls (allocated inside Qt Quick
// and Qt Gui, reachable only from Qt's own globals), and fontconfig keeps
// font lists the leak check cannot trace back to it while Qt still runs.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:libQt5Quick.so\n"
           "leak:QImageData::create\n"
           "leak:QPlatformIntegration::createPlatformPixmap\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:libfontconfig.so\n";
}

namespace {

// First set-up and login of "admin", then the wait for the user's own
// record in the object cache (the full information after the login).
bool logInAdministrator(QCoreServiceManager& bridge)
{
    const std::string id = "5a0c7d1e-2b3f-4c5d-8e9f-0a1b2c3d4e5f";
    auto setup = std::make_shared<Corvane::Core::SetupServiceRequest>();
    setup->userID = id;
    setup->password = Corvane::PasswordDigest(id, "Window#Tests1");
    bool answered = false;
    QObject receiver;
    bridge.RequestToCoreService(&Corvane::Core::ICoreService::SetupService, &receiver, setup,
                                [&](const QCoreServiceReplyPtr&) { answered = true; });
    const auto waitFor = [](const std::function<bool()>& done) {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    if (!waitFor([&] { return answered; }))
        return false;
    QCoreServiceReplyPtr login;
    bridge.Login(QStringLiteral("admin"), QString::fromStdString(setup->password), true, &receiver,
                 [&](const QCoreServiceReplyPtr& reply) { login = reply; });
    return waitFor([&] { return !login.isNull(); }) && login->isSuccess()
           && waitFor([&] { return bridge.DB() && bridge.DB()->IsLoginUserAdministrator(); });
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    CorvaneTest::KeepOffTheSessionBus();
    QTemporaryDir publicFolder;
    qputenv("public", publicFolder.path().toUtf8());
    QDir().mkpath(publicFolder.path() + QStringLiteral("/Documents/CorvaneViewer"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QCoreApplication::setOrganizationName("CorvaneTests");
    QCoreApplication::setApplicationName("CorvaneViewer");
    Corvane::Viewer::registerViewerTypes();
    Corvane::Viewer::registerShellWindowObjects();
    Corvane::Media::RegisterViewingGridTypes();
    // The panels' types (the masking window's mask list shows its crop
    // pictures with the panels' image item), as the program registers them.
    registerResourceTreeTypes();
    // As the program does: the windows publish the shared add-device models.
    Corvane::Viewer::RegisterRegistrationQml();
    Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("manualDiscoveryViewModel"), []() -> QObject* {
        return new Corvane::Viewer::ManualDiscoveryViewModel(QCoreApplication::instance());
    });
    Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("autoDiscoveryViewModel"), []() -> QObject* {
        return new Corvane::Viewer::AutoDiscoveryViewModel(QCoreApplication::instance());
    });
    // As the program does: the rights the windows read.
    Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("userGroupModel"), []() -> QObject* {
        return new UserGroupModel(QCoreServiceManager::Instance(), QCoreApplication::instance());
    });
    Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("localSettingViewModel"), []() -> QObject* {
        QCoreServiceManager* bridge = QCoreServiceManager::Instance();
        return new Corvane::Viewer::LocalSettingViewModel(bridge ? bridge->Settings().data() : nullptr,
                                                          QCoreApplication::instance());
    });
    // On X11 scaled as the program is with its default settings (a 100 dpi
    // screen scales by 100/96, not rounded to 1); the offscreen runs keep
    // one window pixel per screen pixel.
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    }
    QGuiApplication app(argc, argv);
    // Windows quit the application when the last one closes; the tests
    // decide that themselves.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    if (bridge->Settings())
        bridge->Settings()->loadSetting();
    bridge->Start();
    // The windows are tested as the installation's administrator sees them:
    // the set-up and the device registration open for administrators only,
    // and the core answers only what the logged-in user may ask.
    if (!logInAdministrator(*bridge)) {
        std::fprintf(stderr, "the window tests' administrator could not log in\n");
        return 1;
    }
    const int result = CorvaneTest::TestRunExitCode(RUN_ALL_TESTS());
    bridge->Stop();
    QCoreServiceManager::Release();
#if defined(CORVANE_SANITIZER_RUNTIME)
    // Checked while the application lives (see GuiTestMain.cpp).
    __lsan_do_leak_check();
#endif
    return result;
}
