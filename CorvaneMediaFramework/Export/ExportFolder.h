#pragma once

// The folder an export, a snapshot or a local recording is written into:
// made when it is missing (a fresh installation has no default folder yet),
// then tried with a file of its own, so that a folder that cannot be written
// is named with the reason before any job starts.

#include <QString>

namespace Corvane::Media {

class ExportFolder
{
public:
    // True when `folder` exists, or was made (each missing folder owner
    // only), and takes a new file. Otherwise false with the reason, the
    // system's text, in `reason`.
    static bool Prepare(const QString& folder, QString* reason);
};

} // namespace Corvane::Media
