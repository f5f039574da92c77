#pragma once

namespace Corvane::Viewer {

// Registers the setup menu's types as "TreeModel", "TreeProxyModel" and
// "TreeElement" of "Corvane.Setup" 1.0.
void RegisterSetupMenuTypes();

} // namespace Corvane::Viewer
