// The player's tests need a GUI application (desktop services, QML).

#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv);
}
