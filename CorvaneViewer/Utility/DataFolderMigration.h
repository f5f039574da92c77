#pragma once

#include <QString>

namespace Corvane::Viewer {

// Moves an older data folder into the current one, once: only when the old
// folder holds "management.sqlite" and the current one does not. Plain
// files and the files of "logs" are copied (an existing target is kept);
// the old folder is removed only when everything in it was copied. A failed
// copy or a sub-folder the move does not cover keeps the old folder with
// what remains in it, and a log line says so. Returns true when the old
// folder was moved completely.
bool copyDataFolder(const QString& oldFolder, const QString& currentFolder);

// The per-user location into the data folder of "public".
void migrateDataLocation();
// The folder of the former organisation name into the current one.
void checkTaldorRadovoPathChanged();

} // namespace Corvane::Viewer
