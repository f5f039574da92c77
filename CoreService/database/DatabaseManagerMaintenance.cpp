// Service-wide maintenance of DatabaseManager: first-run setup, backup into
// a ".mbk" file (ServiceBackupFile), restore and reset, and the file helpers
// they use.
//
// Durability rules:
// - A backup is a consistent copy taken in memory (DatabaseSnapshot) and
//   written beside its target, renamed over it once on disk; nothing the
//   operator had in the chosen folder is touched.
// - A restore file is accepted only after it uncompressed completely (size
//   announced within bounds), opens read-only, passes PRAGMA
//   integrity_check, carries a schema version this program knows, holds
//   exactly the schema the program makes for it and an administrator
//   (RestoredDatabaseCheck). Only then does the "Restore" folder appear, by renaming the checked folder,
//   which also holds the SHA-256 of the checked bytes: the next Open takes
//   the copy without a second integrity check only while its bytes still
//   match that digest and no log file has joined it; otherwise it checks
//   the copy in full again.
// - Close keeps the live files while a restore is prepared; the next Open
//   moves them aside, moves the restored copy in and brings them back when
//   the copy does not open and load (see DatabaseManager::Open).

#include "DatabaseManager.h"

#include "DatabaseManagerSupport.h"
#include "DatabaseSnapshot.h"
#include "ManagementDatabase.h"
#include "RestoredDatabaseCheck.h"
#include "ServiceBackupFile.h"
#include "ServiceTable.h"
#include "UserGroupTable.h"
#include "UserTable.h"

#include <Crypto/AesCipher.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <openssl/evp.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Core {

namespace {

QString DbFile(const QString& folder)
{
    return folder + QStringLiteral("/") + QString::fromUtf8(ManagementDatabase::FileName);
}

std::string NewUuid()
{
    // Seeded from the operating system's random source.
    boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

std::atomic<int> g_checkConnections{0};

// Beside a checked restore copy: the SHA-256 (lower-case hex) of its bytes.
const char* const CheckedDigestName = "management.sqlite.sha256";

struct DigestContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

std::string HexOf(const unsigned char* bytes, unsigned int size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size);
    for (unsigned int i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

std::string Sha256Hex(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.constData(), static_cast<std::size_t>(bytes.size()), digest, &size, EVP_sha256(),
                   nullptr) != 1)
        return {};
    return HexOf(digest, size);
}

// Read a block at a time: a file that grew since it was checked is never
// taken whole into memory. Empty when the file cannot be read.
std::string Sha256HexOfFile(const QString& path)
{
    QFile file(path);
    DigestContext context(EVP_MD_CTX_new());
    if (!file.open(QIODevice::ReadOnly) || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    std::vector<char> block(256 * 1024);
    for (;;) {
        const qint64 n = file.read(block.data(), static_cast<qint64>(block.size()));
        if (n < 0)
            return {};
        if (n == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(n)) != 1)
            return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
        return {};
    return HexOf(digest, size);
}

} // namespace

ErrorCode DatabaseManager::SetupService(const std::string& serviceID, const std::string& password)
{
    if (m_serviceInformation.serviceID != "None") {
        CLOG_ERROR(DbTag, "Already has a service.");
        return ErrorCode::InvalidRequest;
    }
    ServiceInformation service = m_serviceInformation;
    service.serviceID = serviceID;

    UserGroup group;
    group.userGroupID = NewUuid();
    group.name = "administrator";
    group.isAdminGroup = true;
    group.playback = group.exportVideo = group.ptzControl = group.deviceControl = true;
    group.captureLocalRecording = group.audio = group.mic = group.accessAllResource = true;

    User user;
    user.userID = serviceID;
    user.loginID = "admin";
    user.password = password;
    user.userGroupID = group.userGroupID;
    user.userType = 0;
    user.ldapUser = false;

    ManagementDatabase& db = *m_managementDatabase;
    const ErrorCode result = GuardedWrite(
        "SetupService() is failed",
        [&] {
            db.GetServiceTable().Save(service);
            db.GetUserGroupTable().Save(group);
            db.GetUserTable().Save(user);
        },
        {});
    if (result != ErrorCode::Success)
        return result;
    m_serviceInformation = service;
    m_userGroups.emplace(group.userGroupID, group);
    m_users.emplace(user.userID, user);
    return ErrorCode::Success;
}

ErrorCode DatabaseManager::BackupService(const std::string& folder, bool includeDeviceCredential,
                                         std::string& backupPath)
{
    CLOG_DEBUG(DbTag, "DatabaseManager::BackupService:{} ", folder);
    const QDateTime now = m_options.localNow ? m_options.localNow() : QDateTime::currentDateTime();
    const QString fileName = QStringLiteral("CorvaneViewer_") + now.toString(QStringLiteral("yyyyMMdd")) +
                             QStringLiteral("_") + now.toString(QStringLiteral("hhmmss")) + QStringLiteral(".mbk");
    CLOG_INFO(DbTag, "DatabaseManager::BackupService:{} ", fileName.toStdString());
    const QString target = QString::fromStdString(folder) + QStringLiteral("/") + fileName;

    // A consistent copy taken in memory through SQLite's own backup, the
    // credentials cleared there when they stay out; the live file and the
    // chosen folder see nothing but the finished backup file.
    std::optional<QByteArray> clearedPassword;
    if (!includeDeviceCredential)
        clearedPassword = AesCipher().Encrypt(QString());
    QByteArray database;
    const bool ok = !m_databasePath.isEmpty() && DatabaseSnapshot::Take(DbFile(m_databasePath), clearedPassword, database) &&
                    ServiceBackupFile::Write(database, target);
    const ErrorCode result = ok ? ErrorCode::Success : ErrorCode::BackupServiceError;
    backupPath = ok ? target.toStdString() : std::string();
    CLOG_INFO(DbTag, "DatabaseManager::BackupService result:{} ", static_cast<int>(result));
    return result;
}

ErrorCode DatabaseManager::RestoreService(const std::string& backupPath)
{
    const QString source = QString::fromStdString(backupPath);
    ErrorCode result = ErrorCode::RestoreServiceError;
    if (!m_databasePath.isEmpty()) {
        QTemporaryDir checked(m_databasePath + QStringLiteral("/Restore-XXXXXX"));
        std::string digest;
        if (checked.isValid() && UnCompressDatabase(source, checked.path(), m_options.maxRestoreBytes, &digest) &&
            CheckDatabaseFile(checked.path())) {
            // The check opened the file read-only; its main file is the whole
            // database, so companions the check may have left are dropped.
            QFile::remove(DbFile(checked.path()) + QStringLiteral("-shm"));
            QFile::remove(DbFile(checked.path()) + QStringLiteral("-wal"));
            // Only spares the next start a second check: a digest that is
            // missing or torn just means the copy is checked again there.
            QFile digestFile(checked.path() + QLatin1Char('/') + QLatin1String(CheckedDigestName));
            if (digestFile.open(QIODevice::WriteOnly))
                digestFile.write(QByteArray::fromStdString(digest));
            digestFile.close();
            if (QDir(RestoreFolder()).exists())
                QDir(RestoreFolder()).removeRecursively(); // an earlier restore of this run
            if (QDir().rename(checked.path(), RestoreFolder())) {
                checked.setAutoRemove(false);
                result = ErrorCode::Success;
            }
        }
    }
    if (result == ErrorCode::Success) {
        m_resetPending = true;
        m_restorePrepared = true;
    }
    CLOG_INFO(DbTag, "DatabaseManager::RestoreService:{} {} res={}", backupPath, m_databasePath.toStdString(),
              static_cast<int>(result));
    return result;
}

ErrorCode DatabaseManager::ResetService()
{
    // The latest request wins: a reset drops a restore prepared before it.
    if (m_restorePrepared) {
        QDir(RestoreFolder()).removeRecursively();
        m_restorePrepared = false;
    }
    m_resetPending = true;
    CLOG_DEBUG(DbTag, "DatabaseManager::ResetService End");
    return ErrorCode::Success;
}

bool DatabaseManager::UnCompressDatabase(const QString& backupFile, const QString& targetFolder,
                                         std::uint32_t maxBytes, std::string* sha256)
{
    CLOG_DEBUG(DbTag, "[DatabaseManager] UnCompressDatabase {}", backupFile.toStdString());
    QByteArray database;
    if (!ServiceBackupFile::Read(backupFile, maxBytes, database))
        return false;
    // On disk before the restore is reported prepared: the next start moves
    // this very file in and lets the live one go once it has loaded.
    QSaveFile target(DbFile(targetFolder));
    if (!target.open(QIODevice::WriteOnly) || target.write(database) != database.size() || !target.commit())
        return false;
    if (sha256)
        *sha256 = Sha256Hex(database);
    CLOG_INFO(DbTag, "[DatabaseManager] UnCompressDatabase resultSize:{}", database.size());
    return true;
}

bool DatabaseManager::CheckDatabaseFile(const QString& folder)
{
    const QString path = DbFile(folder);
    if (!QFileInfo(path).isFile())
        return false;
    const QString name = QStringLiteral("MANAGEMENT-CHECK-%1").arg(++g_checkConnections);
    bool ok = false;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        connection.setDatabaseName(path);
        connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (connection.open()) {
            QSqlQuery integrity(connection);
            const bool intact = integrity.exec(QStringLiteral("PRAGMA integrity_check")) && integrity.next() &&
                                integrity.value(0).toString() == QStringLiteral("ok") && !integrity.next();
            bool known = false;
            if (intact) {
                QSqlQuery tables(connection);
                bool hasVersion = false, hasUser = false, hasDevice = false;
                if (tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
                    while (tables.next()) {
                        const QString table = tables.value(0).toString();
                        hasVersion = hasVersion || table == QStringLiteral("T_VER");
                        hasUser = hasUser || table == QStringLiteral("T_USER");
                        hasDevice = hasDevice || table == QStringLiteral("T_DEVICE");
                    }
                }
                if (hasVersion) {
                    QSqlQuery version(connection);
                    bool isNumber = false;
                    const int value = version.exec(QStringLiteral("SELECT VER FROM [T_VER]")) && version.next()
                                          ? version.value(0).toInt(&isNumber)
                                          : -1;
                    known = isNumber && value >= 0 && value <= ManagementDatabase::CurrentVersion;
                } else {
                    // The first schema had no version table.
                    known = hasUser && hasDevice;
                }
            }
            ok = intact && known;
            if (!ok)
                CLOG_ERROR(DbTag, "Not a usable management database: {} (intact={})", path.toStdString(), intact);
        } else {
            CLOG_ERROR(DbTag, "Cannot open {} read-only", path.toStdString());
        }
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        return false;
    // Exactly the schema the program makes, and an administrator.
    std::string why;
    if (!RestoredDatabaseCheck::Check(path, {}, &why)) {
        CLOG_ERROR(DbTag, "Not a management database this program made: {} ({})", path.toStdString(), why);
        return false;
    }
    return true;
}

bool DatabaseManager::IsUnchangedCheckedCopy(const QString& folder)
{
    const QString path = DbFile(folder);
    // A log beside the copy would change what opens; the check saw none.
    if (QFileInfo::exists(path + QStringLiteral("-wal")) || QFileInfo::exists(path + QStringLiteral("-shm")))
        return false;
    QFile digestFile(folder + QLatin1Char('/') + QLatin1String(CheckedDigestName));
    if (!digestFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray expected = digestFile.read(2 * EVP_MAX_MD_SIZE + 1);
    if (expected.size() != 2 * 32)
        return false;
    return Sha256HexOfFile(path) == expected.toStdString();
}

bool DatabaseManager::CopyDBFile(const QString& sourceFolder, const QString& targetFolder, bool removeSource)
{
    CLOG_DEBUG(DbTag, "CopyDBFile Start {} {}", targetFolder.toStdString(), sourceFolder.toStdString());
    const QString source = DbFile(sourceFolder);
    const QString target = DbFile(targetFolder);
    if (!CopyFile(source, target, removeSource))
        return false;
    for (const char* suffix : {"-shm", "-wal"}) {
        const QString companion = source + QString::fromLatin1(suffix);
        if (QFileInfo::exists(companion) && !CopyFile(companion, target + QString::fromLatin1(suffix), removeSource))
            return false;
    }
    CLOG_DEBUG(DbTag, "CopyDBFile End {} {}", source.toStdString(), target.toStdString());
    return true;
}

bool DatabaseManager::CopyFile(const QString& source, const QString& target, bool removeSource)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    if (removeSource)
        return QFile::rename(source, target); // falls back to copy and remove
    return QFile::copy(source, target);
}

bool DatabaseManager::RemoveDbFile(const QString& folder)
{
    CLOG_DEBUG(DbTag, "RemoveDbFile");
    const QString path = DbFile(folder);
    for (const char* suffix : {"", "-shm", "-wal"}) {
        const QString file = path + QString::fromLatin1(suffix);
        if (QFileInfo::exists(file) && !QFile::remove(file))
            return false;
    }
    return true;
}

} // namespace Corvane::Core
