#pragma once

// Makes the shell's QML views (qrc:/View/Shell/..., and the tab bar under
// qrc:/Qml/View/LayoutTab/) and types known: the
// view request and viewer-mode meta-types, MainViewModel of module
// "CorvaneMediaFramework" 1.0 (for its enumeration) and the ShellTexts
// singleton of "Corvane.Shell" 1.0. Start-up and the tests call it once
// before loading any QML.
void RegisterShellQmlTypes();
