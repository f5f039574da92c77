#pragma once

// Local file paths of configuration backups and restores.

#include <string>

namespace Corvane::Device {

// Makes the path of a backup file one the file system can create as asked:
// a path with a ".." component (either separator) is refused, and so is a
// NUL byte before the last "/" (the system would read a shorter path). The
// file name (after the last "/") loses only what no file name can hold, its
// NUL bytes; nameChanged tells whether it lost any. False when no usable
// file name is left ("", "." or "..").
bool SanitiseBackupFilePath(std::string& path, bool& nameChanged);

// True when the path names a file without a ".." component and without a
// NUL byte.
bool IsPlainFilePath(const std::string& path);

} // namespace Corvane::Device
