// Service-wide maintenance of DatabaseManager: first-run setup, backup into
// a ".mbk" file (4-byte big-endian size + zlib stream, Qt's qCompress form),
// restore and reset, and the file helpers they use.
//
// Durability rules:
// - A backup stages its copy in a fresh temporary folder it created inside
//   the chosen folder; nothing the operator had is ever deleted.
// - A restore file is accepted only after it uncompressed completely (size
//   announced within bounds), opens read-only, passes PRAGMA
//   integrity_check and carries a schema version this program knows. Only
//   then does the "Restore" folder appear, by renaming the checked folder.
// - Close keeps the live files while a restore is prepared; the next Open
//   moves them aside, moves the restored copy in and brings them back when
//   the copy does not open and load (see DatabaseManager::Open).

#include "DatabaseManager.h"

#include "DatabaseManagerSupport.h"
#include "ManagementDatabase.h"
#include "ServiceTable.h"
#include "UserGroupTable.h"
#include "UserTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <atomic>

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

    bool ok = false;
    {
        // A folder of our own, removed with this object: the chosen folder
        // may already hold a "CorvaneViewer" folder (even the data folder),
        // which must never be emptied.
        QTemporaryDir staging(QString::fromStdString(folder) + QStringLiteral("/CorvaneViewer-XXXXXX"));
        ok = staging.isValid() && CopyDBFile(m_databasePath, staging.path(), false) &&
             m_managementDatabase->OpenCheck(staging.path(), includeDeviceCredential) &&
             CompressDatabase(staging.path(), target);
        if (!staging.isValid())
            CLOG_ERROR(DbTag, "Cannot create a staging folder in {}", folder);
    }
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
        if (checked.isValid() && UnCompressDatabase(source, checked.path(), m_options.maxRestoreBytes) &&
            CheckDatabaseFile(checked.path())) {
            // The check opened the file read-only; its main file is the whole
            // database, so companions the check may have left are dropped.
            QFile::remove(DbFile(checked.path()) + QStringLiteral("-shm"));
            QFile::remove(DbFile(checked.path()) + QStringLiteral("-wal"));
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

bool DatabaseManager::CompressDatabase(const QString& stagingFolder, const QString& backupFile)
{
    CLOG_DEBUG(DbTag, "[DatabaseManager] CompressDatabase{} {}", stagingFolder.toStdString(),
               backupFile.toStdString());
    QFile source(DbFile(stagingFolder));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = source.readAll();
    source.close();
    const QByteArray compressed = qCompress(data, 1);
    if (compressed.isEmpty())
        return false;
    // Written beside the target and renamed over it: a backup that fails
    // half-way never replaces an earlier file of the same name.
    QSaveFile target(backupFile);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // The copy holds the devices' enciphered credentials: readable by this
    // account only, whatever the folder's other files allow.
    if (!target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (target.write(compressed) != compressed.size() || !target.commit())
        return false;
    CLOG_INFO(DbTag, "[DatabaseManager] CompressDatabase= resultSize:{}", compressed.size());
    return true;
}

bool DatabaseManager::UnCompressDatabase(const QString& backupFile, const QString& targetFolder,
                                         std::uint32_t maxBytes)
{
    CLOG_DEBUG(DbTag, "[DatabaseManager] UnCompressDatabase start{}", backupFile.toStdString());
    auto done = [&](bool ok) {
        CLOG_DEBUG(DbTag, "[DatabaseManager] UnCompressDatabase end{}", backupFile.toStdString());
        return ok;
    };
    QFile source(backupFile);
    if (!source.open(QIODevice::ReadOnly))
        return done(false);
    // The announced size decides what qUncompress allocates: bound it, and
    // the compressed size with it, before reading anything else.
    const qint64 fileSize = source.size();
    const QByteArray head = source.peek(4);
    if (head.size() < 4)
        return done(false);
    const std::uint32_t announced = (std::uint32_t(std::uint8_t(head[0])) << 24) |
                                    (std::uint32_t(std::uint8_t(head[1])) << 16) |
                                    (std::uint32_t(std::uint8_t(head[2])) << 8) | std::uint32_t(std::uint8_t(head[3]));
    if (announced == 0 || announced > maxBytes || fileSize > qint64(announced) + announced / 100 + 1024) {
        CLOG_ERROR(DbTag, "[DatabaseManager] Not a backup file of an acceptable size: {}", backupFile.toStdString());
        return done(false);
    }
    const QByteArray data = source.readAll();
    source.close();
    const QByteArray database = qUncompress(data);
    CLOG_INFO(DbTag, "[DatabaseManager] UnCompresed= {}", database.size());
    if (database.isEmpty() || std::uint32_t(database.size()) != announced)
        return done(false);
    QSaveFile target(DbFile(targetFolder));
    if (!target.open(QIODevice::WriteOnly))
        return done(false);
    const qint64 written = target.write(database);
    if (written != database.size() || !target.commit())
        return done(false);
    CLOG_INFO(DbTag, "[DatabaseManager] UnCompressDatabase resultSize:{} / {}", written, database.size());
    return done(true);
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
    return ok;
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
