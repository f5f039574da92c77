#pragma once

// Local file paths of configuration backups and restores.

#include <string>

namespace Corvane::Device {

// Makes the path of a backup file safe to create: a path with a ".."
// component (either separator) is refused, and in its last component
// control characters and < > : " | ? * become "_" and trailing dots and
// blanks are dropped. False when nothing usable is left as a file name.
bool SanitiseBackupFilePath(std::string& path);

// True when the path names a file without a ".." component.
bool IsPlainFilePath(const std::string& path);

} // namespace Corvane::Device
