#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    // A widget application, as the viewer is: the pages' folder dialogs
    // are Qt's own here.
    CorvaneTest::GuiTestOptions options;
    options.softwareScene = CorvaneTest::SoftwareScene::Always;
    options.widgets = true;
    return CorvaneTest::RunGuiTests(argc, argv, options);
}
