// The registration tests load QML screens into windows: they need a GUI
// application, offscreen unless the run chose a display.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

// Qt 5's offscreen platform never deletes the screen it adds, Qt Quick
// keeps the image of an item grab (with its pixmap) past the result's end,
// and under Xvfb Qt's D-Bus link keeps a message buffer; what hangs off them
// is Qt's, not ours, and would fail every run under the leak checker.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QImageData::create\n"
           "leak:QPlatformIntegration::createPlatformPixmap\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:libQt5Quick.so\n"
           "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("CorvaneTests");
    QCoreApplication::setApplicationName("CorvaneTests");
    return RUN_ALL_TESTS();
}
