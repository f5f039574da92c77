// The panel is a Qt Quick scene beside the viewing grid, whose web tiles
// need Qt WebEngine: a GUI application, the software renderer, and the page
// engine set up before the application exists.

#include "GuiTestMain.h"

#include <QByteArray>
#include <QtWebEngine/qtwebengineglobal.h>

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv, {CorvaneTest::SoftwareScene::Always, [] {
                                                     // Its sandbox needs privileges a test run does not have.
                                                     qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
                                                     QtWebEngine::initialize();
                                                 }});
}
