#pragma once

namespace Corvane::Viewer {

// Registers the add-device view models as QML types of "Corvane.Setup" 1.0
// and loads the registration screens' QML resources (qrc:/Registration/...).
// Safe to call more than once.
void RegisterRegistrationQml();

} // namespace Corvane::Viewer
