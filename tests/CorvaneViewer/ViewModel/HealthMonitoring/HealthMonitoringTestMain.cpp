// The health and dashboard tests load QML windows: a GUI application drawn
// by Qt Quick's software renderer (the offscreen platform has no OpenGL).

#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv, {CorvaneTest::SoftwareScene::Always});
}
