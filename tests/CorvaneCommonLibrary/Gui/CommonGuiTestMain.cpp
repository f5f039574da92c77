#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    CorvaneTest::GuiTestOptions options;
    options.widgets = true; // Qt's own file dialogs are widgets
    return CorvaneTest::RunGuiTests(argc, argv, options);
}
