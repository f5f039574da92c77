#include "StorageInfo/StorageInfo.h"

#include "Log.h"

#include <QByteArray>
#include <QFile>

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

namespace Corvane {

namespace {
constexpr const char* kStorageInfoTag = "[STORAGE] ";
} // namespace

int64_t StorageInfo::GetMbytesAvailable(const QString& path)
{
    struct statvfs info {};
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || ::statvfs(native.constData(), &info) != 0) {
        const int error = path.isEmpty() ? ENOENT : errno;
        CLOG_ERROR(kStorageInfoTag, "StorageInfo::GetMbytesAvailable() failed. path={} error={}", path.toStdString(),
                   std::strerror(error));
        return -1;
    }
    // f_bavail leaves out the blocks kept for the superuser: a writer of
    // this program cannot use them. Multiplied in 64 bits so large volumes
    // do not overflow.
    const uint64_t bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    return static_cast<int64_t>(bytes / (1024u * 1024u));
}

} // namespace Corvane
