// The user pages' screens need a GUI application; the view models' tests
// run under it too.

#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv, {CorvaneTest::SoftwareScene::Always});
}
