#include "GuiTestMain.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <memory>

#if defined(CORVANE_SANITIZER_RUNTIME)
#include <sanitizer/lsan_interface.h>
#endif

// Qt 5 keeps these to the end of the process: the platform plugins' screens,
// Qt Quick's image and texture caches of the controls' indicator pictures
// (behind a shared pixmap), the page engine's browser context and threads,
// fontconfig's configuration and, under Xvfb, the D-Bus link's buffer.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QImageData::create\n"
           "leak:QPlatformIntegration::createPlatformPixmap\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QQuickColorImage::pixmapChange\n"
           "leak:QSGRenderContext::textureForFactory\n"
           "leak:libQt5Quick.so\n"
           "leak:libQt5WebEngineCore.so\n"
           "leak:libQt5WebEngine.so\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

namespace CorvaneTest {

int RunGuiTests(int argc, char** argv, const GuiTestOptions& options)
{
    ::testing::InitGoogleTest(&argc, argv);
    CorvaneTest::KeepOffTheSessionBus();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool offscreen = qgetenv("QT_QPA_PLATFORM") == "offscreen";
    if (options.softwareScene == SoftwareScene::Always
        || (options.softwareScene == SoftwareScene::OnlyOffscreen && offscreen))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    if (options.beforeApplication)
        options.beforeApplication();
    std::unique_ptr<QGuiApplication> app;
    if (options.widgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);
    QCoreApplication::setOrganizationName("CorvaneTests");
    QCoreApplication::setApplicationName("CorvaneTests");
    const int result = CorvaneTest::TestRunExitCode(RUN_ALL_TESTS());
#if defined(CORVANE_SANITIZER_RUNTIME)
    // The leak check runs while the application still lives, so what Qt
    // frees only in its own teardown is still reachable and not reported.
    // Matching a reported leak against the list above looks up the symbols
    // of every library on its stack, which costs a small test program more
    // than its tests.
    __lsan_do_leak_check();
#endif
    return result;
}

} // namespace CorvaneTest
