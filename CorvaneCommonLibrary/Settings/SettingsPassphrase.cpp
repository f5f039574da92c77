/*
 * Supplies the text that keys the stored passwords: the machine id if there is one, otherwise a
 * random key kept in a file beside the settings. Obtain() drives the rest: it tries
 * ReadMachineId(), then ReadKeyFile(), and only then makes a key with RandomKey() and
 * CreateKeyFile(). The key file is handled with POSIX calls because creation must be exclusive and
 * owner-only from the first moment.
 */
#include "SettingsPassphrase.h"

#include "Log.h"
#include "Utility/PrivateDataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Corvane::LogTag::None;

namespace Corvane {

namespace {

// 256 random bits as hex text.
constexpr int KeyBytes = 32;

// Accepts 64 hex digits in either case, the form RandomKey() produces.
bool IsKey(const QByteArray& text)
{
    if (text.size() != KeyBytes * 2)
        return false;
    for (const char c : text) {
        // The cast matters: isxdigit() is undefined for negative values, which a plain char above
        // 127 can have.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

QByteArray RandomKey()
{
    // 32 / 4 = 8 words of 32 bits, filled from the operating system's generator; toHex() makes 64
    // characters of them.
    std::array<quint32, KeyBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray key(reinterpret_cast<const char*>(words.data()), KeyBytes);
    return key.toHex();
}

// Reads the key file, tightening its mode to 0600; empty when it is
// missing or does not hold a key.
QByteArray ReadKeyFile(const QByteArray& path)
{
    // O_NOFOLLOW makes a symbolic link in place of the key file fail to open, which counts as no
    // key.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    struct stat info {};
    // Mode check and change go through the descriptor, so they concern the very file that is read.
    // A failed change does not stop the reading.
    if (::fstat(fd, &info) == 0 && (info.st_mode & 0077) != 0)
        ::fchmod(fd, 0600);
    char buffer[256];
    const ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    const QByteArray text = length > 0 ? QByteArray(buffer, static_cast<int>(length)).trimmed() : QByteArray();
    return IsKey(text) ? text : QByteArray();
}

// Writes a new key; false when the file appeared meanwhile or cannot be
// written.
bool CreateKeyFile(const QByteArray& path, const QByteArray& key)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const QByteArray line = key + '\n';
    // A short write counts as failure too. The file is then removed, so that no partial key stays
    // behind to block the next exclusive create.
    const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.constData());
        return false;
    }
    return true;
}

} // namespace

QString SettingsPassphrase::KeyFilePath(const QString& settingsFilePath)
{
    const QFileInfo info(settingsFilePath);
    // Only the last suffix is replaced: "/a/my.app.ini" gives "/a/my.app.key".
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".key");
}

QString SettingsPassphrase::ReadMachineId(const QString& machineIdPath)
{
    QFile file(machineIdPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readLine(256)).trimmed();
}

QString SettingsPassphrase::Obtain(const QString& settingsFilePath, const QString& machineIdPath)
{
    const QString machineId = ReadMachineId(machineIdPath);
    if (!machineId.isEmpty())
        return machineId;

    const QString keyPath = KeyFilePath(settingsFilePath);
    // The POSIX calls take the path as bytes in the file system's encoding.
    const QByteArray nativePath = QFile::encodeName(keyPath);
    QByteArray key = ReadKeyFile(nativePath);
    if (!key.isEmpty())
        return QString::fromLatin1(key);

    // No usable key: make one. A damaged key file cannot decrypt anything
    // anyway, so it is replaced.
    PrivateDataFiles::MakeFolder(QFileInfo(keyPath).path());
    ::unlink(nativePath.constData());
    // The old file had to be unlinked first, since CreateKeyFile() opens with O_EXCL and fails on
    // any existing one.
    key = RandomKey();
    if (!CreateKeyFile(nativePath, key)) {
        // Another instance may have won the race; take its key.
        key = ReadKeyFile(nativePath);
        if (key.isEmpty()) {
            CLOG_ERROR(None, "SettingsPassphrase: cannot create the key file {}: {}", keyPath.toStdString(),
                       std::strerror(errno));
            return {};
        }
    }
    // Reached only when the key was created or taken over in this call; a key found at the start
    // returns earlier without this message. The path is logged, not the key.
    CLOG_INFO(None, "SettingsPassphrase: this machine has no id; stored passwords use the key in {}",
              keyPath.toStdString());
    return QString::fromLatin1(key);
}

} // namespace Corvane
