#pragma once

namespace Corvane::Viewer {

// Registers the viewer's QML types and meta-types in start-up's order: the
// first "Corvane.Define" enumerations, the media framework's module, the
// remaining enumerations, the settings file's list types, "Corvane.Process"
// and the shell's types (MainViewModel in "CorvaneMediaFramework"). Also
// makes the compiled resources of the viewer's QML (window documents, the
// language module, the shell's views, the fonts) available. Call once on
// the GUI thread before any QML is loaded.
void registerViewerTypes();

// Tells the windows and hosts where the shell's view models come from: the
// shared login, first-run, password-rule and notification models and the
// per-window main, menu and layout-tab models.
void registerShellWindowObjects();

} // namespace Corvane::Viewer
