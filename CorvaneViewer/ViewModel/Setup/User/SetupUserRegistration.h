#pragma once

namespace Corvane::Viewer {

// Registers the user setup's QML types in "Corvane.Setup".
void RegisterSetupUserTypes();

} // namespace Corvane::Viewer
