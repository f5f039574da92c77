// The hook works on windows: a GUI application, drawn by Qt Quick's
// software renderer so windows can be grabbed.

#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv, {CorvaneTest::SoftwareScene::Always});
}
