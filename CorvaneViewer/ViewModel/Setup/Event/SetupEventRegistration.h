#pragma once

namespace Corvane::Viewer {

// Registers the event setup's view models in the module "Corvane.Setup".
void RegisterSetupEventTypes();

} // namespace Corvane::Viewer
