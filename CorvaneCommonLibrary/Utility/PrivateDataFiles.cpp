#include "PrivateDataFiles.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane::PrivateDataFiles {

namespace {

constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

} // namespace

void RestrictNewFilesToOwner()
{
    ::umask(077);
}

bool MakeFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent == clean || !MakeFolder(parent))
        return false;
    const QByteArray path = QFile::encodeName(clean);
    if (::mkdir(path.constData(), FolderMode) != 0)
        return QFileInfo(clean).isDir(); // made by someone else meanwhile
    // The process's umask can only narrow the mode; the mode is set exactly.
    ::chmod(path.constData(), FolderMode);
    return true;
}

bool MakeFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, FileMode);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (regular && (status.st_mode & kOthersBits) != 0)
        ::fchmod(fd, status.st_mode & ~kOthersBits & 07777);
    ::close(fd);
    return regular;
}

bool Tighten(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        return false;
    if ((status.st_mode & kOthersBits) == 0)
        return false;
    return ::chmod(name.constData(), status.st_mode & ~kOthersBits & 07777) == 0;
}

void PrepareDatabaseFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        MakeFile(path);
        return;
    }
    if (!S_ISREG(status.st_mode))
        return;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        Tighten(path + QLatin1String(suffix));
}

QStringList TightenTree(const QString& folder)
{
    QStringList changed;
    if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
        return changed;
    if (Tighten(folder))
        changed << folder;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (Tighten(path))
            changed << path;
    }
    return changed;
}

} // namespace Corvane::PrivateDataFiles
