#pragma once

namespace Corvane::Viewer {

// Registers the device page's view models and the web page's login answer
// for QML (module "Corvane.Setup" 1.0).
void RegisterSetupDeviceTypes();

} // namespace Corvane::Viewer
