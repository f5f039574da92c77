#pragma once

// A consistent copy of a live SQLite database as one byte image, for the
// service backup. SQLite's online backup copies the pages, seen through a
// read-only connection of its own (in WAL mode that connection reads the
// last committed state and never blocks or waits for the service's writer),
// into an in-memory database; the image is that database's bytes, a whole
// database file with any log folded in. Nothing is written to disk, so no
// staging folder, file copy or checkpoint is needed.
//
// The device credentials can be cleared in the copy only: every device row
// loses its login name and enciphered password and is switched off, with
// SQLite's secure delete on, so the rewritten rows leave no old bytes in
// the pages they were in. The live file is never written.

#include <QByteArray>
#include <QString>

#include <optional>

namespace Corvane::Core {

class DatabaseSnapshot
{
public:
    // The image of the database file at `path`. With `clearedPassword` the
    // copy's devices get an empty login name, that value (a blob, the
    // enciphered empty password) as password, and "use" false. False when
    // the file does not open, the copy or the clearing fails.
    static bool Take(const QString& path, const std::optional<QByteArray>& clearedPassword, QByteArray& image);
};

} // namespace Corvane::Core
