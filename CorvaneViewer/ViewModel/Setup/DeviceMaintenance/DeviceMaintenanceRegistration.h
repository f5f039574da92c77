#pragma once

namespace Corvane::Viewer {

// Registers the Maintenance page's table for QML (module "Corvane.Setup" 1.0).
void RegisterDeviceMaintenanceTypes();

} // namespace Corvane::Viewer
