#pragma once

#include <QString>

namespace Corvane {

// The program's data folder (settings, databases, logs, logo folder).
// When the environment variable "public" is set and not empty (an
// installation shared by every account of the machine), it is that folder,
// with back slashes turned into slashes, + "/Documents/" + the application
// name ("CorvaneViewer" when the application has none); otherwise Qt's
// writable per-application local data folder. The folder may not exist yet.
QString GetAppDocumentsPath();

} // namespace Corvane
