// The registration tests load QML screens into windows: a GUI application
// drawn by Qt Quick's software renderer.

#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv, {CorvaneTest::SoftwareScene::Always});
}
