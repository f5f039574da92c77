#pragma once

namespace Corvane::Media {

// Makes the viewing grid usable from QML: its QML files (ViewingGrid and
// its tiles) and helper types join the module "CorvaneMediaFramework" 1.0,
// together with the layout models and the player. Call once before the
// first QML engine; a second call does nothing.
void RegisterViewingGridTypes();

} // namespace Corvane::Media
