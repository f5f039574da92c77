#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    CorvaneTest::GuiTestOptions options;
    options.softwareScene = CorvaneTest::SoftwareScene::Always;
    options.widgets = true; // the Maintenance page's file dialogs open as in the program
    return CorvaneTest::RunGuiTests(argc, argv, options);
}
