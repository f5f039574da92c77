#pragma once

// The service backup file (".mbk"): the whole management database as a
// 4-byte big-endian length followed by one zlib stream, the form Qt's
// qCompress writes, so files of earlier versions read and files of this one
// read there. Both directions work on whole buffers through libdeflate,
// which deflates and inflates such a database several times faster than
// zlib at the same level and writes the same stream format.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace Corvane::Core {

class ServiceBackupFile
{
public:
    // Writes `database` compressed (the fastest level) to `path`, readable
    // and writable by this account only, beside the target and renamed over
    // it once complete and on disk. False, and nothing replaced, on failure.
    static bool Write(const QByteArray& database, const QString& path);

    // The database held in the file at `path`, only when the announced
    // length is 1..maxBytes, the file is not much larger than that could
    // explain, and the stream inflates whole to exactly that length.
    static bool Read(const QString& path, std::uint32_t maxBytes, QByteArray& database);
};

} // namespace Corvane::Core
