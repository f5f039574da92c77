#pragma once

// The main of the test programs whose tests need a GUI application (QML
// windows, fonts, grabs): GoogleTest's cases run under a QGuiApplication (a
// QApplication with `widgets`) on the offscreen platform unless the run
// chose a display (xvfb-run sets one).
//
//     int main(int argc, char** argv)
//     {
//         return CorvaneTest::RunGuiTests(argc, argv, {CorvaneTest::SoftwareScene::Always});
//     }
//
// Linking this library also brings the leak checker's suppressions of what
// Qt itself keeps to the end of a process (screens, image caches, the page
// engine's context, fontconfig): none of that is ours.

#include <functional>

namespace CorvaneTest {

// When Qt Quick draws with its software renderer: the offscreen platform has
// no OpenGL, so a scene there must; under Xvfb Mesa's software OpenGL can.
enum class SoftwareScene { Never, OnlyOffscreen, Always };

struct GuiTestOptions {
    SoftwareScene softwareScene = SoftwareScene::OnlyOffscreen;
    // Runs just before the application is made (e.g. Qt WebEngine's
    // initialisation, which must share OpenGL contexts before it exists).
    std::function<void()> beforeApplication = {};
    // A widget application, as the programs are: screens whose file
    // dialogs the tests open get Qt's own dialog where the platform has none.
    bool widgets = false;
};

int RunGuiTests(int argc, char** argv, const GuiTestOptions& options = {});

} // namespace CorvaneTest
