#pragma once

namespace Corvane::Viewer {

// Registers the event-type and user filter trees for QML, each in the module
// of its own name.
void RegisterFilterTreeTypes();

} // namespace Corvane::Viewer
