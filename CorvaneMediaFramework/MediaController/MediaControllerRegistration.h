#pragma once

namespace Corvane::Media {

// Registers the timeline models and items as QML module
// "Corvane.MediaController" 1.0 and loads the module's QML resources (under
// "qrc:/MediaController/"). Once per process; the viewer and the
// stand-alone player both call it at start-up.
void RegisterMediaControllerTypes();

} // namespace Corvane::Media
