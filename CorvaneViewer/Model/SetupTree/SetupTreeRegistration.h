#pragma once

namespace Corvane::Viewer {

// Registers the device trees and pickers for QML, each under the module
// its screens import.
void RegisterSetupTreeTypes();

} // namespace Corvane::Viewer
