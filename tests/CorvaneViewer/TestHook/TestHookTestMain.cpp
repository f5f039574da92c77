// The hook works on windows: a widget application, as the programs are (the
// hook's clicks reach the application as the QApplication Qt Test expects),
// drawn by Qt Quick's software renderer so windows can be grabbed.

#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    CorvaneTest::GuiTestOptions options;
    options.softwareScene = CorvaneTest::SoftwareScene::Always;
    options.widgets = true;
    return CorvaneTest::RunGuiTests(argc, argv, options);
}
