// The grid's tests need a GUI application (QML windows) and Qt WebEngine,
// which must share OpenGL contexts before the application exists. Offscreen
// Qt Quick draws in software; under Xvfb (screenshots) Mesa's software
// OpenGL draws the video.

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
