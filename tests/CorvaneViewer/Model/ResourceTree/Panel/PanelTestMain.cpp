#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtWebEngine/qtwebengineglobal.h>

// Qt's offscreen platform keeps its screen objects until the process ends
// (they are never deleted), as the page engine its browser context and
// fontconfig its configuration; nothing of ours is hidden by this.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:libQt5WebEngineCore.so\n"
           "leak:libQt5WebEngine.so\n"
           "leak:libfontconfig.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}

// The panel is a Qt Quick scene: this program makes a GUI application in
// place of the shared test main's core application.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Qt Quick's software renderer: the scene draws and grabs without a GL
    // context, so the tests run on the offscreen platform.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // The viewing grid's web tiles: the page engine shares OpenGL contexts
    // and its sandbox needs privileges a test run does not have.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngine::initialize();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("CorvaneTests");
    QCoreApplication::setApplicationName("CorvaneTests");
    return RUN_ALL_TESTS();
}
