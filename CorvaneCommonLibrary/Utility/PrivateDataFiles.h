#pragma once

// The program's data (databases with device passwords, settings, logs) is
// its user's alone: the data folder and every folder in it are made 0700,
// every file 0600. The writers create their files through these helpers, so
// a file never exists with wider access, not even for a moment; start-up
// tightens what an earlier version or a copy left wider.
//
// Symbolic links are neither followed nor changed: a link in the data
// folder that points elsewhere does not hand that place's modes to us.

#include <QString>
#include <QStringList>

namespace Corvane::PrivateDataFiles {

inline constexpr unsigned FolderMode = 0700;
inline constexpr unsigned FileMode = 0600;

// From this call on, every file and folder the process creates anywhere
// (Qt's and the platform's own settings and caches under the home folder
// included) is its user's alone: the process's file-creation mask takes
// group and others' access away. Both programs call it first in main,
// before any thread or file exists.
void RestrictNewFilesToOwner();

// Creates the folder and its missing parents, each 0700. An existing folder
// is left as it is. True when the folder exists afterwards.
bool MakeFolder(const QString& folder);

// Creates an empty file 0600 when nothing is at the path, else takes group
// and others' access from an existing regular file (the content is not
// touched). A missing folder is not made: whoever owns the folder makes it.
// True when a regular file is at the path afterwards.
bool MakeFile(const QString& path);

// Takes group and others' access from the regular file or folder at the
// path. True when it changed the mode; false when nothing needed changing or
// nothing (or a link) is there.
bool Tighten(const QString& path);

// For an SQLite database about to be opened: SQLite gives its companions
// ("-wal", "-shm", "-journal") the database file's mode, so a missing
// database is created here, empty and 0600, before SQLite opens it; an
// existing one and its companions are tightened. Anything at the path that
// is no regular file is left alone (the open then fails and says so).
void PrepareDatabaseFile(const QString& path);

// Tighten on the folder, every folder below it and every file in them. The
// paths whose modes it changed, for the caller to log.
QStringList TightenTree(const QString& folder);

} // namespace Corvane::PrivateDataFiles
