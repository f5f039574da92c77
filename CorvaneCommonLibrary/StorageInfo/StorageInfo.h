#pragma once

// Free space of the volume that holds a path, for exports and local
// recordings that must stop before the disk is full.

#include <QString>

#include <cstdint>

namespace Corvane {

class StorageInfo
{
public:
    // Whole megabytes (MiB) an unprivileged writer may still use on the volume
    // that holds `path` (a file or a folder); -1, after a log line, when the
    // volume cannot be asked (missing path, no access).
    static int64_t GetMbytesAvailable(const QString& path);
};

} // namespace Corvane
