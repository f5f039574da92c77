#pragma once

// Writes a file the user asked for (an export, a downloaded device backup)
// so that nothing already at its name is written through: the bytes go to a
// new owner-only file in the same folder, created exclusively, which is
// flushed to the disk and then renamed onto the name. A link, a pipe or an
// older file there is replaced as a name, never opened; a failed write
// leaves the name as it was and no partial file beside it.

#include <cstddef>
#include <string>

namespace Corvane {

class ReplacingFileWriter
{
public:
    // True when `path` holds exactly `data` afterwards, 0600. False with the
    // reason (the system's text) in `error`: the folder is not there, the
    // name is a folder, the disk is full, the rename is refused.
    static bool Write(const std::string& path, const char* data, std::size_t size, std::string* error);
};

} // namespace Corvane
