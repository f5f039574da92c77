#pragma once

#include <QString>
#include <QStringList>

namespace Corvane::Viewer {

// The data folder at start-up. It holds the databases (device passwords),
// the settings and the logs, so it is the user's alone: 0700, its files
// 0600 (see PrivateDataFiles).

// Before anything writes into it: creates the folder (0700) when missing.
// True when it exists afterwards.
bool createDataFolder(const QString& folder);

// Once the log exists: takes group and others' access from the folder and
// everything in it that an earlier version, a copy or a move left wider,
// with one log line per path changed. Returns the paths changed.
QStringList tightenDataFolder(const QString& folder);

} // namespace Corvane::Viewer
