// The grid's tests need a GUI application (QML windows) and Qt WebEngine,
// which must share OpenGL contexts before the application exists.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtWebEngine/qtwebengineglobal.h>

// Leaks that are not ours: the page engine keeps process-wide objects
// (its browser context, threads' state) to the end of the process, and
// the platform plugins keep their screens, fontconfig its configuration.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           // The controls' indicator images once a menu was shown: Qt's
           // pixmap cache and the software renderer's textures of them.
           "leak:QQuickColorImage::pixmapChange\n"
           "leak:QSGRenderContext::textureForFactory\n"
           "leak:libQt5WebEngine.so\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}

// Qt's libraries are built without frame pointers: only full unwinding
// gives the leak reports (and the suppressions above) whole stacks.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The page engine's sandbox needs privileges a test run does not have.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform has no OpenGL: Qt Quick draws in software there.
    // Under Xvfb (screenshots) Mesa's software OpenGL draws the video.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QtWebEngine::initialize();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("CorvaneTests");
    QCoreApplication::setApplicationName("CorvaneTests");
    return RUN_ALL_TESTS();
}
