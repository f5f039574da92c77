/*
 * Hands the command line to the shared GUI test runner, requesting SoftwareScene::Always, and
 * returns its result as exit code.
 */
#include "GuiTestMain.h"

int main(int argc, char** argv)
{
    return CorvaneTest::RunGuiTests(argc, argv, {CorvaneTest::SoftwareScene::Always});
}
