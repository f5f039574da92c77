// The shell's tests load QML views into windows: a GUI application drawn
// by Qt Quick's software renderer (the offscreen platform has no OpenGL).

#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv, {CorvaneTest::SoftwareScene::Always});
}
