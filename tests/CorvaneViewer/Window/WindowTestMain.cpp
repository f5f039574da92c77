// The window tests need a GUI application and a started core: the data
// folder ("public") is a temporary folder made before anything reads a path.
// The offscreen platform has no OpenGL, so Qt Quick draws in software.

#include "LanguageSetup.h"
#include "QCoreServiceManager.h"
#include "Settings/QLocalSettings.h"
#include "ViewerRegistration.h"
#include "ViewingGridRegistration.h"
#include "AutoDiscoveryViewModel.h"
#include "ManualDiscoveryViewModel.h"
#include "RegistrationQmlRegistration.h"
#include "ResourceTreeRegistration.h"
#include "WindowObjectRegistry.h"
#include "LocalSettingViewModel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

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
    const int result = CorvaneTest::TestRunExitCode(RUN_ALL_TESTS());
    bridge->Stop();
    QCoreServiceManager::Release();
#if defined(CORVANE_SANITIZER_RUNTIME)
    // Checked while the application lives (see GuiTestMain.cpp).
    __lsan_do_leak_check();
#endif
    return result;
}
