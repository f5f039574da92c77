// The shell's tests load QML views into windows: they need a GUI
// application, offscreen unless the run chose a display.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

// Qt 5 leaves two things at exit that the leak checker reports on every run:
// the offscreen platform's screen, and the image cache entry of the controls
// style's check mark (a 28 x 28 picture behind a shared pixmap). Both are
// Qt's own, made once per process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QImageData::create\n"
           "leak:QPlatformIntegration::createPlatformPixmap\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:libQt5Quick.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform has no OpenGL; the software scene graph draws
    // and grabs there.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("CorvaneTests");
    QCoreApplication::setApplicationName("CorvaneTests");
    return RUN_ALL_TESTS();
}
