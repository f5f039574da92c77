// The font tests need a GUI application; the offscreen platform suffices.

#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv);
}
