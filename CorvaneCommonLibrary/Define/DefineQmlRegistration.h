#pragma once

namespace CorvaneViewerDefine {

// Registers the shared enumeration classes as QML types of the module
// "Corvane.Define" 1.0, so screens write ItemType.Camera, ShortcutMenu.Masking
// and so on. A class with several enumerations is registered once under each
// enumeration's name. Call once, on the GUI thread, before any QML is loaded.
// The first part (up to RecordFilterType) and the rest are separate so that
// start-up can register other modules' types in between, in its own order.
void RegisterDefineQmlTypesFirst();
void RegisterDefineQmlTypesRest();
// Both parts.
void RegisterDefineQmlTypes();

} // namespace CorvaneViewerDefine
