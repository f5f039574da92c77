// The device page's tests need a GUI application and Qt WebEngine (the web
// page window), which must share OpenGL contexts before the application
// exists.

#include "GuiTestMain.h"

#include <QByteArray>
#include <QtWebEngine/qtwebengineglobal.h>

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv, {CorvaneTest::SoftwareScene::OnlyOffscreen, [] {
                                                     // The page engine's sandbox needs privileges a test run
                                                     // does not have.
                                                     qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
                                                     QtWebEngine::initialize();
                                                 }});
}
